// quorvane-tool render frames a model by its bounding box, so a model authored far from the origin and
// at another scale is seen; --camera engine keeps the runtime's own camera; --sheet shows every view.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/math/d3dx_math.h"
#include "platform/gfx/png_file.h"
#include "tests/support/temp_folder.h"
#include "tools/commands/model_framing.h"
#include "world/model_slot.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A DXF drawing of a box of 3DFACEs from `low` to `high`.
std::string boxDrawing(Vec3 low, Vec3 high) {
    // The low three bits of a corner number pick the high side in x, y and z. Corner 5 (binary
    // 101) is (high.x, low.y, high.z).
    auto corner = [&](int bits) {
        return Vec3{bits & 1 ? high.x : low.x, bits & 2 ? high.y : low.y, bits & 4 ? high.z : low.z};
    };
    // The rows are the low-z, high-z, low-y, high-y, low-x and high-x sides. Neighbours within a
    // row differ in one bit, so each step follows an edge of the box; a row such as 0, 1, 2, 3
    // would cross itself and leave part of the side uncovered.
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    std::string out = "  0\nSECTION\n  2\nENTITIES\n";
    for (const auto& face : faces) {
        out += "  0\n3DFACE\n  8\n0\n";
        // DXF gives the four corners of a 3DFACE by group codes: 10 to 13 for x, 20 to 23 for y,
        // 30 to 33 for z. The last digit is k, so corner 2 is written under 12, 22 and 32.
        for (int k = 0; k < 4; ++k) {
            const Vec3 p = corner(face[k]);
            out += " 1" + std::to_string(k) + "\n" + std::to_string(p.x) + "\n";
            out += " 2" + std::to_string(k) + "\n" + std::to_string(p.y) + "\n";
            out += " 3" + std::to_string(k) + "\n" + std::to_string(p.z) + "\n";
        }
    }
    return out + "  0\nENDSEC\n  0\nEOF\n";
}

int runTool(const std::string& args) {
    const std::string command = std::string(QV_BIN_DIR) + "/quorvane-tool " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // The value from system() is a wait status and has to be unpacked. A tool ended by a signal
    // gives -1, which matches none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The share of pixels that are not the grey background.
double shareNotBackground(const std::vector<std::uint8_t>& rgba) {
    std::size_t off = 0;
    // A pixel counts when one of its colours is more than 6 away from 128, so (128, 128, 135)
    // counts and (122, 128, 134) does not. Alpha is ignored.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (std::abs(rgba[i] - 128) > 6 || std::abs(rgba[i + 1] - 128) > 6 || std::abs(rgba[i + 2] - 128) > 6) ++off;
    // An empty picture gives 0 instead of a division by zero. That 0 would satisfy a check for an
    // empty view, but picture() has by then failed the test over the unread file.
    return rgba.empty() ? 0 : double(off) / double(rgba.size() / 4);
}

std::vector<std::uint8_t> picture(const fs::path& path, std::uint32_t& w, std::uint32_t& h) {
    std::vector<std::uint8_t> rgba;
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
    // After a failed read the caller goes on with whatever rgba holds.
    EXPECT_TRUE(gfx::readPng(path.string(), w, h, rgba)) << path;
    return rgba;
}

TEST(FramedRender, AModelFarFromTheOriginIsSeenFromEveryView) {
    const fs::path dir = test::makeTempFolder("framed-render");
    // The box measures 400 by 100 by 50 and lies tens of thousands of units from the origin, so it
    // is seen only if the camera is placed by the model's own bounds.
    test::writeFile(dir / "far.dxf", boxDrawing({20000, -8000, 30000}, {20400, -7900, 30050}));
    const std::string model = "'" + (dir / "far.dxf").string() + "'";

    // With 40 frames and one picture every 40, the picture to read is the one of frame 40. ASSERT
    // stops the test here if the tool failed, since there would be nothing to measure.
    ASSERT_EQ(runTool("render " + model + " --frames 40 --every 40 --out '" + (dir / "front").string() + "'"), 0);
    std::uint32_t w = 0, h = 0;
    const auto front = picture(dir / "front" / "frame_00040.png", w, h);
    EXPECT_GT(shareNotBackground(front), 0.05) << "the framed model is not seen";

    // The runtime's own camera looks at the origin from (0, 0, -37.5): the model is off-screen.
    ASSERT_EQ(runTool("render " + model + " --camera engine --frames 40 --every 40 --out '" +
                      (dir / "engine").string() + "'"), 0);
    EXPECT_LT(shareNotBackground(picture(dir / "engine" / "frame_00040.png", w, h)), 0.001);

    // Six views of 160x120 in three columns and two rows make the 480x240 checked below.
    ASSERT_EQ(runTool("render " + model + " --sheet --size 160x120 --out '" + (dir / "sheet").string() + "'"), 0);
    const auto sheet = picture(dir / "sheet" / "sheet.png", w, h);
    // The size must hold before the loop runs: the tile offsets are worked out for this layout and
    // would reach past the end of a smaller picture.
    ASSERT_EQ(w, 480u);
    ASSERT_EQ(h, 240u);
    EXPECT_FALSE(fs::exists(dir / "sheet" / "frame_00060.png"));
    for (int tile = 0; tile < 6; ++tile) {
        std::vector<std::uint8_t> part;
        for (std::uint32_t y = 0; y < 120; ++y) {
            // The byte where row y of the tile starts. Tile 4 is in row 1, column 1, so its first
            // line starts at (120 * 480 + 160) * 4 = 231040.
            const std::size_t start = ((std::size_t(tile / 3) * 120 + y) * w + std::size_t(tile % 3) * 160) * 4;
            part.insert(part.end(), sheet.begin() + start, sheet.begin() + start + 160 * 4);
        }
        // The tiles are taken left to right, then down, in the order of framingViews(), which is
        // how a blank one gets its name in the message.
        EXPECT_GT(shareNotBackground(part), 0.03) << tools::framingViews()[tile] << " view is blank";
    }
}

TEST(FramedRender, BadViewsAndRefusedModelsExitWithTheirStatus) {
    const fs::path dir = test::makeTempFolder("framed-render-bad");
    test::writeFile(dir / "box.dxf", boxDrawing({0, 0, 0}, {1, 1, 1}));
    // This drawing is well formed but its ENTITIES section is empty, so there is no face to make a
    // model from.
    test::writeFile(dir / "refused.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    const std::string out = " --frames 2 --out '" + (dir / "out").string() + "'";
    // Status 2 is for a command line that cannot be carried out, status 1 for a file that was
    // refused. Here the box itself is good, so the view's name is the only thing to object to.
    EXPECT_EQ(runTool("render '" + (dir / "box.dxf").string() + "' --view under" + out), 2);
    EXPECT_EQ(runTool("render '" + (dir / "box.dxf").string() + "' --camera other" + out), 2);
    EXPECT_EQ(runTool("render --sheet" + out), 2);  // a sheet shows a model
    EXPECT_EQ(runTool("render '" + (dir / "refused.dxf").string() + "'" + out), 1);
}

// --toon shades the model by the ramp of the data folder beside the program, the bundled Data/.
TEST(FramedRender, ToonShadesTheModelWithTheBundledRamp) {
    const fs::path dir = test::makeTempFolder("framed-render-toon");
    const std::string model = "'" + std::string(QV_BIN_DIR) + "/Data/Demo/ball.zkp'";
    const std::string frames = " --frames 40 --every 40 --size 320x240 --out '";
    // Both runs use the same model, frames and size and differ only in --toon, so a difference
    // between the pictures comes from the shading.
    ASSERT_EQ(runTool("render " + model + frames + (dir / "lit").string() + "'"), 0);
    ASSERT_EQ(runTool("render " + model + " --toon" + frames + (dir / "toon").string() + "'"), 0);
    std::uint32_t w = 0, h = 0;
    const auto lit = picture(dir / "lit" / "frame_00040.png", w, h);
    const auto toon = picture(dir / "toon" / "frame_00040.png", w, h);
    // The loop below indexes both pictures by the length of the first, so the sizes must agree
    // before it starts.
    ASSERT_EQ(lit.size(), toon.size());
    EXPECT_GT(shareNotBackground(toon), 0.05) << "the toon-shaded model is not seen";
    std::size_t differing = 0;
    for (std::size_t i = 0; i + 3 < lit.size(); i += 4)
        differing += std::abs(lit[i] - toon[i]) > 24 || std::abs(lit[i + 1] - toon[i + 1]) > 24 ||
                     std::abs(lit[i + 2] - toon[i + 2]) > 24;
    // At 320x240 there are 76800 pixels, so more than 1536 of them must differ by over 24 in some
    // colour. Small rounding differences do not reach that.
    EXPECT_GT(double(differing) / double(lit.size() / 4), 0.02) << "the ramp changes nothing";
}

// Every corner of the box projects inside the picture, in front of the near plane and before the far.
TEST(ModelFraming, EveryViewHoldsTheWholeBox) {
    ModelSlot model;
    // The box is 10 by 60 by 400, so its outline changes greatly from view to view, and a distance
    // that suits one side would not suit another.
    const Vec3 low{-3000, 120, 5000}, high{-2990, 180, 5400};
    for (int c = 0; c < 8; ++c)
        model.positions.push_back({c & 1 ? high.x : low.x, c & 2 ? high.y : low.y, c & 4 ? high.z : low.z});
    // The slot holds its count apart from the vector, so a model filled by hand has to set both.
    model.positionCount = 8;
    const float aspect = 4.0f / 3.0f;
    for (const std::string& view : tools::framingViews()) {
        tools::Framing f;
        ASSERT_TRUE(tools::frameModel(model, view, aspect, f)) << view;
        // Vectors are rows here, as in D3DX, so the view matrix stands on the left and is applied
        // first.
        const Matrix viewProjection = gfx::MatrixMultiply(gfx::MatrixLookAtLH(f.eye, f.target, f.up),
                                                          gfx::MatrixPerspectiveFovLH(f.fovY, aspect, f.nearPlane, f.farPlane));
        float widest = 0;
        for (const Vec3& p : model.positions) {
            const Vec4 clip = gfx::Vec4Transform({p.x, p.y, p.z, 1}, viewProjection);
            // With this projection w is the depth in front of the eye. It must be positive before
            // the division, or a corner behind the eye would be mirrored and could pass for one
            // inside the picture.
            ASSERT_GT(clip.w, 0) << view;
            const float x = clip.x / clip.w, y = clip.y / clip.w, z = clip.z / clip.w;
            EXPECT_LE(std::fabs(x), 1.0f) << view;
            EXPECT_LE(std::fabs(y), 1.0f) << view;
            // Direct3D depth runs from 0 at the near plane to 1 at the far plane, not from -1 as
            // in OpenGL.
            EXPECT_GT(z, 0.0f) << view;
            EXPECT_LT(z, 1.0f) << view;
            widest = std::max({widest, std::fabs(x), std::fabs(y)});
        }
        // The limits above would also hold for a camera much too far away. This one asks that some
        // corner gets more than halfway from the centre to an edge.
        EXPECT_GT(widest, 0.5f) << view << ": the box should fill the picture";
    }
    tools::Framing f;
    // The same model was framed in the loop, so the unknown view name is what is refused here.
    EXPECT_FALSE(tools::frameModel(model, "under", aspect, f));
    // A model without positions has no bounding box to frame.
    EXPECT_FALSE(tools::frameModel(ModelSlot{}, "front", aspect, f));
}

}  // namespace
}  // namespace qv
