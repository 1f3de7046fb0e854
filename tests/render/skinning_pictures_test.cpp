// One posed model drawn headless with shading types 0 (skinned on the processor), 3 (bone pairs blended
// by the device, the mixed faces on the processor) and 4 (Bone.fx): the three pictures agree.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "anim/device_buffers.h"
#include "anim/skinning.h"
#include "assets/slot_operations.h"
#include "base/math/d3dx_math.h"
#include "platform/gfx/gl_device.h"
#include "render/builtin_effects.h"
#include "render/effect_slots.h"
#include "render/model_drawing.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"
#include "world/engine_state.h"

namespace qv {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 120;

// SetUp makes the device, engine and data folder; strip() fills slot 0, and each draw() then
// renders that same slot with another shading type. The engine gets glDevice as a raw pointer, so
// this fixture keeps ownership.
struct SkinningPictures : ::testing::Test, test::EngineFixture {
    std::unique_ptr<gfx::Device> glDevice;
    std::filesystem::path data;

    void SetUp() override {
        const Result made = gfx::createHeadlessGlDevice(kWidth, kHeight, glDevice);
        ASSERT_NE(glDevice, nullptr) << made.message;
        Platform p = platform({.log = true});
        p.device = glDevice.get();
        p.notices = &log;
        build(p);
        data = test::makeTempFolder("skinning-pictures");
        // The built-in text goes into the test's own folder so that a test can replace it there
        // without touching the repository.
        test::writeFile(data / "System" / "Bone.fx", std::string(builtInEffectText(kEffectSlotBone)));
        engine->state().dataFolder = data.string();
    }
    void TearDown() override {
        // The engine goes first: it uses the device through a raw pointer, and its model runtime
        // still has the strip's texture to release.
        engine.reset();
        glDevice.reset();
    }

    // A strip from x = -4 to 4 over y = -1 .. 1 in eight quads: the left half follows bone 1, the right
    // half bone 2, so the quad from x = -1 to 0 mixes the two. Every position has its own colour.
    ModelSlot& strip() {
        Model3_Init(*engine, 0);
        ModelSlot& m = *engine->state().modelSlots[0];
        // Nine columns of two positions give 18 entries, and the position at (col, row) has index
        // col * 2 + row. The face loop below relies on this order.
        for (int col = 0; col <= 8; ++col)
            for (int row = 0; row < 2; ++row) {
                const float x = float(col - 4), y = row ? 1.0f : -1.0f;
                m.positions.push_back({x, y, 0});
                m.normals.push_back({0, 0, -1});
                m.uvs.push_back({x / 8.0f + 0.5f, float(row)});
                // Red climbs from 0 to 240 along the strip and green differs between the rows, so
                // a corner that takes the wrong entry changes the picture.
                m.colours.push_back({float(col * 30), float(row ? 220 : 60), 128, 255});
                // Columns 0 to 3 go to bone 1. Column 4, at x = 0, already belongs to bone 2,
                // which makes the quad between columns 3 and 4 the mixed one. Each position gives
                // its first bone the whole weight, so the mixing is between corners, not within
                // one.
                const bool left = x < 0;
                m.weights.push_back(VertexWeight{std::uint16_t(left ? 1 : 2), std::uint16_t(left ? 2 : 1), 1.0f, 0});
            }
        m.positionCount = m.normalCount = m.uvCount = m.colourCount = static_cast<int>(m.positions.size());
        for (int col = 0; col < 8; ++col) {
            Face f;
            f.cornerCount = 4;
            // a and b are the lower positions of the quad's left and right columns. For col = 3
            // they are 6 and 8, and the corners run 7, 9, 8, 6: top left, top right, bottom right,
            // bottom left.
            const int a = col * 2, b = (col + 1) * 2;
            const int corners[4] = {a + 1, b + 1, b, a};  // clockwise on screen: front facing
            for (int k = 0; k < 4; ++k) f.corners[k] = Corner{corners[k], corners[k], corners[k], corners[k]};
            f.group = 0;
            f.normal = {0, 0, -1};
            m.faces.push_back(f);
        }
        m.faceCount = static_cast<int>(m.faces.size());
        m.skinnedPositions = m.positions;
        m.smoothNormals = m.normals;
        m.vertexColours = 1;
        m.lighting = 0;
        m.boneCount = 3;
        m.animated = 1;
        // A texture of four colours over the strip, which every type reads through stage 0.
        gfx::Texture* t = glDevice->CreateTexture(2, 2, 1, gfx::Format::A8R8G8B8, false);
        gfx::LockedRect r;
        if (t && t->LockRect(0, r)) {
            // No texel has a channel below 0x80, so the texture tints the strip without blackening
            // any channel.
            const std::uint32_t texels[4] = {0xFFFFFFFFu, 0xFFFFFF80u, 0xFF80FFFFu, 0xFFFF80FFu};
            // Rows are copied one by one because the pitch may be larger than the 8 bytes that two
            // texels take.
            for (int y = 0; y < 2; ++y)
                std::memcpy(static_cast<std::uint8_t*>(r.bits) + y * r.pitch, texels + 2 * y, 8);
            t->UnlockRect(0);
        }
        engine->state().modelRuntimes[0]->textures[1] = t;  // the runtime releases it
        m.groups[0].textureIndex = 1;
        ObjectInit(*engine, 0);
        engine->state().objectTransforms[0]->world = gfx::MatrixTranslation(0, 0.5f, 0);
        return m;
    }

    // Each bone is bound at the middle of its half, x = -2 or 2. With `posed` false the skin
    // matrices equal the bind matrices, which leaves the strip in its rest shape. Otherwise each
    // half turns about its bone before it is moved, since the left factor of the product applies
    // first.
    void pose(bool posed) {
        ModelRuntime& rt = *engine->state().modelRuntimes[0];
        rt.pose.bindMatrices[1] = gfx::MatrixTranslation(-2, 0, 0);
        rt.pose.bindMatrices[2] = gfx::MatrixTranslation(2, 0, 0);
        rt.pose.skinMatrices[1] = posed ? gfx::MatrixMultiply(gfx::MatrixRotationZ(0.4f), gfx::MatrixTranslation(-2, 0.5f, 0))
                                        : rt.pose.bindMatrices[1];
        rt.pose.skinMatrices[2] = posed ? gfx::MatrixMultiply(gfx::MatrixRotationZ(-0.3f), gfx::MatrixTranslation(2, -0.5f, 1))
                                        : rt.pose.bindMatrices[2];
    }

    // Needs strip() to have run. The order matters: the type is set before the buffers are rebuilt
    // for it, and the pose is set before skinModel reads it. Returns the picture as four bytes per
    // pixel.
    std::vector<std::uint8_t> draw(ShadingType type, bool posed = true) {
        ModelSlot& m = *engine->state().modelSlots[0];
        m.shadingType = type;
        m.rebuild = 1;
        rebuildDeviceBuffers(*engine, 0);
        pose(posed);
        skinModel(*engine, 0);
        glDevice->BeginScene();
        // compare() counts every pixel that is not black as lit, so the background must be pure
        // black.
        glDevice->Clear(gfx::ClearTarget | gfx::ClearZBuffer, gfx::argb(255, 0, 0, 0), 1.0f, 0);
        // The eye looks along +z at faces whose normals point to -z. A 0.785 radian field of view
        // shows about 4.1 units up and 5.5 sideways from the centre at distance 10, enough for the
        // strip's 4.
        glDevice->SetTransform(gfx::TransformState::View, gfx::MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}));
        glDevice->SetTransform(gfx::TransformState::Projection,
                             gfx::MatrixPerspectiveFovLH(0.785f, float(kWidth) / float(kHeight), 1.0f, 100.0f));
        drawObjects(*engine);
        glDevice->EndScene();
        glDevice->Present();
        std::uint32_t w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(glDevice->ReadBackBuffer(w, h, rgba));
        return rgba;
    }
};

struct Difference {
    double differing = 0;  // share of pixels more than 24 levels apart in a channel
    double lit = 0;        // share of pixels of `a` that are not the black background
};

// Pictures that are empty or of different sizes count as wholly different with nothing lit.
Difference compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    Difference d;
    if (a.size() != b.size() || a.empty()) return {1, 0};
    std::size_t off = 0, lit = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        // Alpha is ignored, and the channel furthest apart decides. For (200, 100, 50) against
        // (180, 130, 50) the gaps are 20, 30 and 0, so the pixel counts; gaps of 24 in all three
        // channels would not.
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[i + c]) - int(b[i + c])));
        off += worst > 24;
        lit += a[i] + a[i + 1] + a[i + 2] > 0;
    }
    const double n = double(a.size() / 4);
    return {double(off) / n, double(lit) / n};
}

TEST_F(SkinningPictures, ProcessorAndDeviceSkinningDrawTheSamePicture) {
    strip();
    const auto rest = draw(ShadingType::Expanded, false);
    const auto cpu = draw(ShadingType::Expanded);
    const auto pairs = draw(ShadingType::BonePairs);
    const auto effect = draw(ShadingType::EffectSkinned);
    EXPECT_TRUE(messages.shown.empty()) << (messages.shown.empty() ? "" : messages.shown[0]);

    // Without these two checks, blank or unposed pictures would also agree with one another below.
    const Difference posedFromRest = compare(cpu, rest);
    EXPECT_GT(posedFromRest.lit, 0.1) << "the strip is seen";
    EXPECT_GT(posedFromRest.differing, 0.1) << "the pose moves the strip";
    // Edges may fall on other pixels where the two ways round differently; nothing more.
    const Difference byPairs = compare(cpu, pairs), byEffect = compare(cpu, effect);
    // Of 19200 pixels, 0.005 allows fewer than 96 to differ.
    EXPECT_LT(byPairs.differing, 0.005);
    EXPECT_LT(byEffect.differing, 0.005);
    EXPECT_GT(byEffect.lit, 0.1);
}

// Bone.fx in the Direct3D 9 syntax, of our own writing, draws what our own format's Bone.fx draws, and
// an edit of it shows.
TEST_F(SkinningPictures, TheDirect3D9BoneFxDrawsWhatTheBuiltInOneDraws) {
    strip();
    const auto builtIn = draw(ShadingType::EffectSkinned);
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/data/hlsl/Bone.fx", std::ios::binary);
    const std::string hlsl((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(hlsl.empty());
    test::writeFile(data / "System" / "Bone.fx", hlsl);
    // Dropping the loaded effects makes the next draw read the file just written; otherwise the
    // built-in effect could be compared with itself.
    releaseEffects(*engine);
    const auto translated = draw(ShadingType::EffectSkinned);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    const Difference same = compare(builtIn, translated);
    EXPECT_GT(same.lit, 0.1);
    EXPECT_LT(same.differing, 0.01);

    std::string edited = hlsl;
    const std::string from = "return colour * tex2D(Stage0, uv);";
    // The edit depends on this exact line being in the data file, and replace() would throw if
    // find() returned npos.
    ASSERT_NE(edited.find(from), std::string::npos);
    edited.replace(edited.find(from), from.size(), "return colour * tex2D(Stage0, uv) * 0.5;");
    test::writeFile(data / "System" / "Bone.fx", edited);
    releaseEffects(*engine);
    // Halving takes more than 24 levels from any channel above about 48, so the edited strip must
    // differ clearly. This shows that the picture comes from the file in the data folder.
    EXPECT_GT(compare(builtIn, draw(ShadingType::EffectSkinned)).differing, 0.1);
}

}  // namespace
}  // namespace qv
