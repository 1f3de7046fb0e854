/*
 * Runs whole frames and single overlay draws against a device that records its calls, then checks
 * the recorded calls, vertex bytes and state snapshots. A test sets fields of the engine state,
 * calls renderFrame or one drawing function, and picks the draw it wants by call name; tests that
 * count or search calls after earlier work clear the record first. The fade overlay, pictures and
 * text all go through DrawPrimitiveUP, so a test about text sets the fade to 1, which leaves the
 * overlay out. The engine is built twice, because the font has to be in the platform before the
 * engine under test is made.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/overlay_primitives.h"
#include "render/picture_items.h"
#include "render/render_frame.h"
#include "render/renderer_state.h"
#include "render/text_font.h"
#include "world/text_queue.h"
#include "render/vertex_formats.h"
#include "tests/render/fake_font.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using gfx::CallRecord;
using gfx::RenderState;

// The record holds the vertices as plain bytes, so they are copied out with memcpy rather than
// read through a cast pointer. The vertex count follows from the byte count, which lets a test
// check how many vertices a draw carried.
std::vector<OverlayVertex> overlayVertices(const CallRecord& r) {
    std::vector<OverlayVertex> v(r.data.size() / sizeof(OverlayVertex));
    std::memcpy(v.data(), r.data.data(), v.size() * sizeof(OverlayVertex));
    return v;
}

// The base constructor has already built an engine by the time this body runs. Its platform is
// copied, given the fake font, and used for a second build, which is the engine the tests see.
struct RenderFrameTest : testing::RenderFixture {
    FakeFont font;
    RenderFrameTest() {
        Platform p = engine->platform();
        p.font = &font;
        build(p);
    }
};

// The overlay is black with an alpha that falls as the fade rises. Fractions end up on the higher
// value: 0.5 leaves 127.5 and gives 128, 0.999 leaves 0.255 and still gives 1. Fades outside 0 to
// 1 act like the nearer end, so -1 is fully black and 2 draws nothing.
TEST_F(RenderFrameTest, FadeOverlayAlpha) {
    struct Case {
        float fade;
        int alpha;  // 0: no overlay
    };
    const Case cases[] = {{0.0f, 255}, {-1.0f, 255}, {0.5f, 128}, {0.999f, 1}, {1.0f, 0}, {2.0f, 0}};
    for (const Case& c : cases) {
        st().renderFade = c.fade;
        device.clearCalls();
        renderFrame(*engine);
        const CallRecord* fan = nullptr;
        // The first argument of the draw is the primitive type. The overlay is found by being a
        // triangle fan, so other draws in the frame do not disturb the search.
        for (const CallRecord* r : device.named("DrawPrimitiveUP"))
            if (r->u(0) == static_cast<std::uint32_t>(gfx::PrimitiveType::TriangleFan)) fan = r;
        if (c.alpha == 0) {
            EXPECT_EQ(fan, nullptr) << c.fade;
            continue;
        }
        ASSERT_NE(fan, nullptr) << c.fade;
        const auto v = overlayVertices(*fan);
        ASSERT_EQ(v.size(), 4u);
        // The alpha sits in the top byte and the colour bytes are zero, so alpha 128 is
        // 0x80000000.
        EXPECT_EQ(v[0].diffuse, static_cast<std::uint32_t>(c.alpha) << 24) << c.fade;
        EXPECT_EQ(v[2].x, 640.0f);
        EXPECT_EQ(v[2].y, 480.0f);
        EXPECT_EQ(v[1].u, 0.99f);
        EXPECT_EQ(fan->state->textures[0], nullptr);
        EXPECT_EQ(fan->state->renderState(RenderState::SrcBlend), gfx::BlendSrcAlpha);
    }
}

// The red value 0x112 is wider than a byte on purpose: the clear colour must carry 0x12 and not
// let the extra bit spill into alpha, giving 0xFF123456.
TEST_F(RenderFrameTest, FrameOrderClearLightSceneAndDefaults) {
    st().clearColour = {0x112, 0x34, 0x56};
    st().lightPosition = Vec3{1, 2, 3};
    st().renderFade = 1.0f;
    renderFrame(*engine);
    const CallRecord* clear = device.last("Clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->u(0), gfx::ClearTarget | gfx::ClearZBuffer);
    EXPECT_EQ(clear->u(1), 0xFF123456u);
    EXPECT_EQ(clear->f(2), 1.0f);
    const auto names = device.names();
    // Gives the position of the first call of that name, so the comparisons below are about first
    // occurrences in the frame.
    const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at("Clear"), at("SetLight"));
    EXPECT_LT(at("LightEnable"), at("BeginScene"));
    EXPECT_EQ(names.back(), "EndScene");
    gfx::Light light;
    // The light set by the frame lives in device slot 1, so both its values and its enable flag
    // are read from there.
    ASSERT_TRUE(device.GetLight(1, light));
    EXPECT_EQ(light.position[2], 3.0f);
    EXPECT_EQ(light.range, 65000.0f);
    EXPECT_TRUE(device.GetLightEnable(1));
    EXPECT_EQ(device.GetMaterial().power, 20.0f);
    // The overlay samples unfiltered; the alpha test discards texels of alpha 0.
    EXPECT_EQ(device.state().samplerState(0, gfx::SamplerState::MinFilter), gfx::FilterNone);
    EXPECT_EQ(device.state().renderState(RenderState::AlphaRef), 1u);
    EXPECT_EQ(device.state().renderState(RenderState::AlphaFunc), gfx::CmpGreaterEqual);
    EXPECT_EQ(device.state().samplerState(0, gfx::SamplerState::AddressU), gfx::AddressWrap);
}

// Two ways for a frame to return 0. When BeginScene fails there must be no draw and no matching
// EndScene; while a video is shown the device must not be touched at all, not even cleared.
TEST_F(RenderFrameTest, FailedBeginSceneAndVideoSkipTheFrame) {
    device.failBeginScene(true);
    EXPECT_EQ(renderFrame(*engine), 0);
    EXPECT_EQ(device.count("EndScene"), 0u);
    EXPECT_EQ(device.count("DrawPrimitiveUP"), 0u);
    device.failBeginScene(false);
    device.clearCalls();
    st().isVideo = true;
    EXPECT_EQ(renderFrame(*engine), 0);
    EXPECT_TRUE(device.calls().empty());
}

// Overlay points are given in a 640 x 480 space and scaled to the screen: at 1280 x 960 the corner
// (640, 480) lands on (1280, 960). DestBlend is set to One first, so finding BlendInvSrcAlpha
// afterwards shows that the quad set it and left it.
TEST_F(RenderFrameTest, QuadLeavesInverseSourceAlphaAndScalesDesignSpace) {
    device.ResetSize(1280, 960);
    st().screenWidth = 1280;
    st().screenHeight = 960;
    createTextFont(*engine, 1.0f);
    device.SetRenderState(RenderState::DestBlend, gfx::BlendOne);
    const OverlayPoint quad[4] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
    drawOverlayQuad(*engine, quad);
    EXPECT_EQ(device.state().renderState(RenderState::DestBlend), gfx::BlendInvSrcAlpha);
    const auto v = overlayVertices(*device.last("DrawPrimitiveUP"));
    EXPECT_EQ(v[2].x, 1280.0f);
    EXPECT_EQ(v[2].y, 960.0f);
    EXPECT_EQ(v[0].rhw, 1.0f);
}

// Colour channels are limited to 0..255 and cut to whole numbers: 300 becomes FF, -5 becomes 00
// and 12.9 becomes 0C. The sizes 10 and 5 are half extents, so with scale 2 the corners lie 20 to
// each side of the position, and the cut to whole pixels comes after the position is added.
TEST_F(RenderFrameTest, PictureColourIsClampedAndCornersTruncated) {
    PictureValues values;
    values.positionX = 100.7f;
    values.positionY = 50;
    values.scaleX = 2;
    values.r = 300;
    values.g = -5;
    values.b = 12.9f;
    values.a = 255;
    drawPicture(*engine, values, 10, 5, nullptr);
    const auto v = overlayVertices(*device.last("DrawPrimitiveUP"));
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].diffuse, 0xFFFF000Cu);
    EXPECT_EQ(v[0].x, 80.0f);   // trunc(-20 + 100.7)
    EXPECT_EQ(v[1].x, 120.0f);  // trunc(20 + 100.7)
    EXPECT_EQ(v[2].y, 55.0f);
    EXPECT_EQ(v[0].u, 0.01f);

    // The corner (10, -5) turns to (5, 10); added to (100.7, 50) and truncated it is (105, 60).
    values.rotationZ = 90;  // (w, -h) turns to (h, w)
    values.scaleX = 1;
    drawPicture(*engine, values, 10, 5, nullptr);
    const auto r = overlayVertices(*device.last("DrawPrimitiveUP"));
    EXPECT_EQ(r[1].x, 105.0f);
    EXPECT_EQ(r[1].y, 60.0f);
}

// A font is made when the scale differs from the one in use, not once per distinct scale. Going 1,
// 2, 1 therefore makes heights 16, 32 and 16 again, and the last one is still in use when the next
// frame starts.
TEST_F(RenderFrameTest, ThreeScalesMakeThreeFontsInTheFirstFrame) {
    st().textSettings.scale = 1.0f;
    PrintText(*engine, 0, 0, "a");
    st().textSettings.scale = 2.0f;
    PrintText(*engine, 0, 20, "b");
    st().textSettings.scale = 1.0f;
    PrintText(*engine, 0, 40, "c");
    renderFrame(*engine);
    EXPECT_EQ(font.heights, (std::vector<int>{16, 32, 16}));
    EXPECT_EQ(st().textQueue.count, 0);
    // Next frame: the font is there at scale 1 already.
    PrintText(*engine, 0, 0, "a");
    renderFrame(*engine);
    EXPECT_EQ(font.heights.size(), 3u);
}

// Both the position and the font height follow the screen: (320, 240) doubles to pixel (640, 480),
// and the height of 16 doubles to 32. One character is two triangles, hence six vertices.
TEST_F(RenderFrameTest, TextPlacementOnALargerBackBuffer) {
    device.ResetSize(1280, 960);
    st().screenWidth = 1280;
    st().screenHeight = 960;
    st().textSettings.colour[0] = 0x1FF;
    PrintText(*engine, 320, 240, "%s", "A");
    st().renderFade = 1.0f;
    renderFrame(*engine);
    ASSERT_FALSE(font.heights.empty());
    EXPECT_EQ(font.heights.back(), 32);
    const CallRecord* text = device.last("DrawPrimitiveUP");
    ASSERT_NE(text, nullptr);
    const auto v = overlayVertices(*text);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].x, 639.5f);  // pixel 640, texel edges half a pixel before the centre
    EXPECT_EQ(v[0].y, 479.5f);
    EXPECT_EQ(v[2].x - v[0].x, 16.0f);
    EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(text->state->textures[0], rendererState(*engine).atlas.texture);
    // The text pass leaves the states as it found them.
    EXPECT_EQ(device.state().textures[0], nullptr);
    EXPECT_EQ(device.state().renderState(RenderState::ZEnable), gfx::ZbTrue);
}

// Once 127 lines are queued, further ones are dropped and the earlier ones stay, so the last line
// kept is number 126.
TEST_F(RenderFrameTest, QueueKeeps127LinesAndCutsAtCharacterBoundaries) {
    for (int i = 0; i < 200; ++i) PrintText(*engine, 0, i, "line %d", i);
    EXPECT_EQ(st().textQueue.count, 127);
    EXPECT_EQ(st().textQueue.lines[126]->text.view(), "line 126");
    // Emptied by hand because no frame is rendered here; the next lines then land at indices 0, 1
    // and 2.
    st().textQueue.count = 0;

    // 300 bytes of a two-byte character: 127 characters fit in 255 bytes; half of one never does.
    std::string wide;
    for (int i = 0; i < 150; ++i) wide += "\x82\xa0";
    PrintText(*engine, 0, 0, "%s", wide.c_str());
    EXPECT_EQ(st().textQueue.lines[0]->text.size(), 254u);
    PrintText(*engine, 0, 0, "x%s%s%s", wide.c_str(), wide.c_str(), wide.c_str());  // 901 bytes formatted
    // One byte for the x plus 127 whole characters of two bytes is exactly 255, so here the limit
    // is reached without splitting a character.
    EXPECT_EQ(st().textQueue.lines[1]->text.size(), 255u);
    // A format from the script is printed by the caller as data ("%s"), never interpreted twice.
    PrintText(*engine, 0, 0, "%s", "100%d");
    EXPECT_EQ(st().textQueue.lines[2]->text.view(), "100%d");
}

// Without a font the text pass must still empty the queue, or lines would pile up from frame to
// frame until it is full. With the fade at 1 no overlay is drawn either, so any DrawPrimitiveUP
// would have to be text.
TEST_F(RenderFrameTest, NoFontMeansNoTextButTheQueueEmpties) {
    Platform p = engine->platform();
    p.font = nullptr;
    build(p);
    PrintText(*engine, 0, 0, "a");
    st().renderFade = 1.0f;
    device.clearCalls();
    renderFrame(*engine);
    EXPECT_EQ(device.count("DrawPrimitiveUP"), 0u);
    EXPECT_EQ(st().textQueue.count, 0);
}

}  // namespace
}  // namespace qv
