// A smooth ball drawn headless in draw modes 2 and 3, with toon shading off and on, against pictures
// kept in the repository. With the ramp System/Toon.JPG loaded both modes are drawn as mode 1, shaded
// by the ramp's bands instead of the light. QV_UPDATE_PICTURES=1 writes the pictures afresh (look at
// them before committing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/object_operations.h"
#include "core/engine.h"
#include "tests/render/reference_pictures.h"
#include "tests/support/temp_folder.h"
#include "tools/commands/render_session.h"
#include "tools/demo/toon_ramp.h"
#include "tools/writers/zkp_writer.h"
#include "world/engine_state.h"
#include "world/model_slot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A ball of radius 1: rings of segments between two poles, corner normals pointing away from the
// centre, one orange group lit and untextured.
void buildSmoothBall(ModelSlot& m, int rings, int segments) {
    const float pi = 3.14159265f;
    auto vertex = [&](Vec3 p) {
        m.positions.push_back(p);
        m.normals.push_back(p);
        m.colours.push_back(Vec4{255, 255, 255, 255});
        m.uvs.push_back(Vec2{0, 0});
    };
    vertex({0, 1, 0});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float theta = pi * float(r) / float(rings), phi = 2 * pi * float(s) / float(segments);
            vertex({std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
        }
    vertex({0, -1, 0});
    const int bottom = static_cast<int>(m.positions.size()) - 1;
    auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    auto triangle = [&](int a, int b, int c) {
        // Clockwise seen from outside, the side that is drawn.
        const Vec3 p = m.positions[a], q = m.positions[b], w = m.positions[c];
        const Vec3 e{q.x - p.x, q.y - p.y, q.z - p.z}, g{w.x - q.x, w.y - q.y, w.z - q.z};
        const Vec3 n{e.y * g.z - e.z * g.y, e.z * g.x - e.x * g.z, e.x * g.y - e.y * g.x};
        if (n.x * (p.x + q.x + w.x) + n.y * (p.y + q.y + w.y) + n.z * (p.z + q.z + w.z) < 0) std::swap(b, c);
        Face f;
        f.cornerCount = 3;
        const int order[3] = {a, b, c};
        for (int k = 0; k < 3; ++k) f.corners[k] = Corner{order[k], order[k], order[k], order[k]};
        f.normal = n;
        m.faces.push_back(f);
    };
    for (int s = 0; s < segments; ++s) {
        triangle(0, at(1, s), at(1, s + 1));
        for (int r = 1; r + 1 < rings; ++r) {
            triangle(at(r, s), at(r + 1, s), at(r + 1, s + 1));
            triangle(at(r, s), at(r + 1, s + 1), at(r, s + 1));
        }
        triangle(bottom, at(rings - 1, s + 1), at(rings - 1, s));
    }
    m.positionCount = m.normalCount = m.colourCount = m.uvCount = static_cast<int>(m.positions.size());
    m.faceCount = static_cast<int>(m.faces.size());
    m.weights.assign(m.positions.size(), VertexWeight{1, 0, 1.0f, 0});
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
    m.groupCount = 1;
    m.groups[0].colour[0] = 235, m.groups[0].colour[1] = 150, m.groups[0].colour[2] = 60, m.groups[0].colour[3] = 255;
}

// A data folder with the ball and, when `ramp`, the bundled toon ramp in its System folder.
fs::path toonFolder(bool ramp) {
    const fs::path dir = test::makeTempFolder(ramp ? "toon-ramp" : "toon-none");
    if (ramp) {
        EXPECT_TRUE(tools::writeToonRamp(dir.string()));
    }
    auto ball = std::make_unique<ModelSlot>();
    buildSmoothBall(*ball, 16, 24);
    EXPECT_TRUE(tools::writeZkpFile(*ball, 2006000, (dir / "ball.zkp").string()));
    return dir;
}

struct Drawn {
    ShadingType type = ShadingType::Expanded;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The ball framed from the front at 160 x 120, drawn in `mode` a few frames after it was chosen.
Drawn drawBall(const fs::path& dir, bool toon, int mode) {
    tools::RenderSessionOptions options;
    options.dataDir = dir.string();
    options.model = (dir / "ball.zkp").string();
    options.frameModel = true;
    options.width = 160, options.height = 120;
    options.toon = toon;
    tools::RenderSession session;
    Drawn d;
    const Result opened = session.open(options);
    if (!opened) {
        ADD_FAILURE() << "no headless OpenGL: " << opened.message;
        return d;
    }
    EXPECT_TRUE(setDrawMode(session.engine(), 0, mode));
    session.engine().state().fade = 1.0f;  // at full brightness from the first frame, no fade-in
    for (int f = 0; f < 3; ++f) EXPECT_TRUE(session.nextFrame()) << f;
    d.type = session.engine().state().modelSlots[0]->shadingType;
    EXPECT_TRUE(session.readFrame(d.width, d.height, d.rgba));
    return d;
}

// Share of pixels more than 24 levels apart in some channel.
double differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1;
    std::size_t off = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 24) {
                ++off;
                break;
            }
    return double(off) / double(a.size() / 4);
}

TEST(ToonPictures, ModesTwoAndThreeAreLitWithoutTheRampAndBandedByItAsModeOne) {
    const fs::path plain = toonFolder(false), ramp = toonFolder(true);
    struct Case {
        const fs::path* dir;
        bool toon;
        int mode;
        ShadingType type;
        const char* picture;
    };
    const Case cases[] = {
        {&ramp, false, 2, ShadingType::Welded, "toon_ball_off"},  // the ramp is there but not asked for
        {&ramp, false, 3, ShadingType::BonePairs, "toon_ball_off"},
        {&ramp, true, 2, ShadingType::GroupBuffers, "toon_ball_on"},
        {&ramp, true, 3, ShadingType::GroupBuffers, "toon_ball_on"},
        {&plain, true, 2, ShadingType::Welded, "toon_ball_off"},  // asked for, no ramp: drawn as without
        {&plain, true, 3, ShadingType::BonePairs, "toon_ball_off"},
    };
    std::vector<std::uint8_t> lit, banded;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " mode " + std::to_string(c.mode) + (c.dir == &ramp ? "" : " no ramp"));
        const Drawn d = drawBall(*c.dir, c.toon, c.mode);
        ASSERT_FALSE(d.rgba.empty());
        EXPECT_EQ(d.type, c.type);
        test::expectPixelsMatchPicture(c.picture, d.width, d.height, d.rgba);
        (c.toon && c.dir == &ramp ? banded : lit) = d.rgba;
    }
    // The ramp's bands replace the light's shading over much of the ball.
    EXPECT_GT(differing(lit, banded), 0.05);
}

}  // namespace
}  // namespace qv
