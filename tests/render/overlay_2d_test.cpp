// The flat figures and the 2D animations on the RecordingDevice: what is drawn, where and in which order.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "anim/advance_animations.h"
#include "anim/animation_slot_playback.h"
#include "base/gfx/resources.h"
#include "render/animation_drawing.h"
#include "render/flat_model_drawing.h"
#include "render/render_frame.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"
#include "tests/support/anim2d_content.h"

namespace qv {
namespace {

using gfx::CallRecord;
using test::zkaKey;

// Rebuilds overlay vertices from the raw bytes of recorded draw calls, so the tests can compare
// positions, texture coordinates and colours exactly. Tests fill animation or figure slots by
// hand, draw them, and read the DrawPrimitiveUP calls in recorded order. Animation layers must be
// evaluated before they are drawn, by evaluate for one slot or by advanceAnimations for the
// engine; figures are drawn straight from their slot data. Expected coordinates are whole numbers
// because corners are truncated after all offsets are added.
std::vector<OverlayVertex> verticesOf(const CallRecord& r) {
    std::vector<OverlayVertex> v(r.data.size() / sizeof(OverlayVertex));
    std::memcpy(v.data(), r.data.data(), v.size() * sizeof(OverlayVertex));
    return v;
}

struct Overlay2D : testing::RenderFixture {
    // The 8 x 8 size does not affect the quads, whose corners come from the width and height
    // stored in the image.
    gfx::Texture* texture() { return device.CreateTexture(8, 8, 1, gfx::Format::A8R8G8B8, false); }

    // An animation in `slot` with one W x H image of pivot (px, py), active and loaded, at (sx, sy).
    AnimationSlot& animation(int slot, int w, int h, int px, int py, float sx = 0, float sy = 0) {
        auto& held = st().animationSlots[static_cast<std::size_t>(slot)];
        // Replaces whatever the slot held, so a reference from an earlier call for the same slot
        // is dangling afterwards.
        held = std::make_unique<AnimationSlot>(slot);
        AnimationImage& image = test::addImage(*held, "i.png", px, py);
        image.width = w, image.height = h;
        image.texture = texture();
        test::startLayers(*held);
        held->loaded = 1;
        held->screenX = sx, held->screenY = sy;
        // Both this flag and the slot's own loaded field must be set; clearing either one stops
        // the drawing.
        st().animationLoaded[static_cast<std::size_t>(slot)] = 1;
        return *held;
    }
    // Prepares one slot without advancing the engine: the key search runs first, then the layers
    // are evaluated from it.
    void evaluate(AnimationSlot& a) {
        searchLayerKeys(a);
        evaluateLayers(a);
    }
    std::vector<const CallRecord*> draws() { return device.named("DrawPrimitiveUP"); }
    void drawAnimationsOnly() {
        device.clearCalls();
        drawAnimations(*engine);
    }
};

TEST_F(Overlay2D, AQuadPutsThePivotOnTheLayerOriginAtTheScreenPosition) {
    AnimationSlot& a = animation(0, 40, 30, 10, 5, 320, 240);
    // Fractions that show truncation happens last: the left edge is 320 + 3.7 - 10 = 313.7, drawn
    // at 313, and the top is 240 - 2.2 - 5 = 232.8, drawn at 232.
    AnimationKey k = zkaKey(0, 3.7f, -2.2f);
    k.red = 10, k.green = 20, k.blue = 30, k.alpha = 128;
    test::addLayer(a, 0, {k});
    evaluate(a);
    drawAnimationsOnly();
    ASSERT_EQ(draws().size(), 1u);
    const CallRecord& fan = *draws()[0];
    EXPECT_EQ(fan.u(0), static_cast<std::uint32_t>(gfx::PrimitiveType::TriangleFan));
    EXPECT_EQ(fan.state->textures[0], a.images[0].texture);
    const auto v = verticesOf(fan);
    ASSERT_EQ(v.size(), 4u);
    // Corners (-px, -py), (W - px, -py), (W - px, H - py), (-px, H - py), moved and truncated.
    const float expected[4][2] = {{313, 232}, {353, 232}, {353, 262}, {313, 262}};
    const float uv[4][2] = {{0.01f, 0.01f}, {0.99f, 0.01f}, {0.99f, 0.99f}, {0.01f, 0.99f}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(v[c].x, expected[c][0]) << c;
        EXPECT_EQ(v[c].y, expected[c][1]) << c;
        EXPECT_EQ(v[c].u, uv[c][0]);
        EXPECT_EQ(v[c].v, uv[c][1]);
        // The key's colour packed as alpha, red, green, blue: 128, 10, 20, 30 are 80, 0A, 14, 1E
        // in hexadecimal.
        EXPECT_EQ(v[c].diffuse, 0x800A141Eu);
    }
}

TEST_F(Overlay2D, AQuarterTurnPutsTheUpperRightCornerBelowTheOrigin) {
    // Angle 90, scale 1: the corner (W - px, -py) ends at (py, W - px) from the layer's origin.
    AnimationSlot& a = animation(0, 40, 30, 10, 6);
    test::addLayer(a, 0, {zkaKey(0, 100, 100, 90)});
    evaluate(a);
    drawAnimationsOnly();
    ASSERT_EQ(draws().size(), 1u);
    const auto v = verticesOf(*draws()[0]);
    // The tolerance of 1 allows for truncation: a rotated value a hair under 106 is drawn at 105.
    EXPECT_NEAR(v[1].x, 100 + 6, 1.0);
    EXPECT_NEAR(v[1].y, 100 + 30, 1.0);
}

TEST_F(Overlay2D, PivotsPlaceTheImageCornerOrItsCentreOnTheOrigin) {
    AnimationSlot& corner = animation(0, 20, 10, 0, 0);
    test::addLayer(corner, 0, {zkaKey(0, 50, 60)});
    evaluate(corner);
    AnimationSlot& centre = animation(1, 20, 10, 10, 5);
    test::addLayer(centre, 0, {zkaKey(0, 50, 60)});
    evaluate(centre);
    drawAnimationsOnly();
    ASSERT_EQ(draws().size(), 2u);
    const auto a = verticesOf(*draws()[0]), b = verticesOf(*draws()[1]);
    EXPECT_EQ(a[0].x, 50);
    EXPECT_EQ(a[0].y, 60);
    // The pivot is half of the 20 x 10 image, so it spans 40 to 60 across and 55 to 65 down around
    // the origin (50, 60).
    EXPECT_EQ(b[0].x, 40);
    EXPECT_EQ(b[2].y, 65);
}

TEST_F(Overlay2D, LayersInIndexOrderAndOnlyWhatCanBeShown) {
    AnimationSlot& a = animation(0, 8, 8, 0, 0);
    test::addImage(a, "none.png").width = 8;  // image 1 has no texture
    // Each layer gets its own x, so the first corner of a recorded quad tells which layer it came
    // from.
    test::addLayer(a, 0, {zkaKey(0, 10)});
    test::addLayer(a, 0, {zkaKey(0, 20, 0, 0, 1)});     // its image has no texture
    test::addLayer(a, 0, {zkaKey(0, 30, 0, 0, 0, 0)});  // hidden
    test::addLayer(a, 0, {zkaKey(0, 40)});
    evaluate(a);
    drawAnimationsOnly();
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(verticesOf(*draws()[0])[0].x, 10);
    EXPECT_EQ(verticesOf(*draws()[1])[0].x, 40);

    // A slot that is not loaded, not active, or has only its root layer draws nothing.
    a.loaded = 0;
    drawAnimationsOnly();
    EXPECT_TRUE(draws().empty());
    // Loaded again before the other flag is cleared, so each check has a single reason for drawing
    // nothing.
    a.loaded = 1;
    st().animationLoaded[0] = 0;
    drawAnimationsOnly();
    EXPECT_TRUE(draws().empty());
    // Slot 0 stays inactive from the step above, so any quad recorded now could come only from
    // this slot.
    AnimationSlot& single = animation(2, 8, 8, 0, 0);
    single.layerCount = 1;
    single.layers.resize(1);
    evaluate(single);
    drawAnimationsOnly();
    EXPECT_TRUE(draws().empty());
}

// A figure in `slot`: a square of side 10 at (x, y), drawn in group 0 with a texture.
FlatModelSlot& figure(testing::RenderFixture& fx, int slot, float x) {
    auto& held = fx.st().zkbSlots[static_cast<std::size_t>(slot)];
    held = std::make_unique<FlatModelSlot>();
    FlatModelSlot& f = *held;
    test::setBones(f, {{0, 0, 0, 0}});
    // The fractional sides, 10.6 and 10.9, make truncated corners differ from rounded ones.
    for (Vec2 p : {Vec2{x, 0}, Vec2{x + 10.6f, 0}, Vec2{x + 10.6f, 10}, Vec2{x, 10.9f}}) test::addVertex(f, p.x, p.y);
    f.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    f.colours = {{255, 128, 0, 255}};
    FlatFace face;
    face.visible = 1;
    face.cornerCount = 4;
    // Each corner holds a vertex index, a colour index and a texture coordinate index; the middle
    // one stays 0 because the figure has a single colour.
    face.corners = {FlatCorner{0, 0, 0}, FlatCorner{1, 0, 1}, FlatCorner{2, 0, 2}, FlatCorner{3, 0, 3}};
    f.faces = {face};
    f.textures.resize(1);
    f.textures[0].inUse = 1;
    f.textures[0].texture = fx.device.CreateTexture(4, 4, 1, gfx::Format::A8R8G8B8, false);
    f.groups.resize(1);
    f.groups[0].displayMode = 4;
    f.groups[0].colour[0] = 200, f.groups[0].colour[1] = 100, f.groups[0].colour[2] = 50, f.groups[0].colour[3] = 255;
    fx.st().zkbLoaded[static_cast<std::size_t>(slot)] = 1;
    return f;
}

TEST_F(Overlay2D, FigureFacesAreFansAtTheSkinnedPositionsPlusTheOffset) {
    FlatModelSlot& f = figure(*this, 0, 0);
    // The offset is added before truncation: 100.5 + 10.6 = 111.1 gives 111, whereas truncating
    // each part first would give 110.
    f.displayX = 100.5f, f.displayY = 50;
    // Halves green alone: the group's 100 becomes 100 * 127.5 / 255 = 50, which is the 32 in the
    // green byte below.
    f.modelColour[1] = 127.5f;
    device.clearCalls();
    drawFlatModels(*engine);
    ASSERT_EQ(draws().size(), 2u);
    EXPECT_EQ(draws()[0]->state->textures[0], f.textures[0].texture);
    const auto t0 = verticesOf(*draws()[0]), t1 = verticesOf(*draws()[1]);
    // Triangles (0, 1, 2) and (0, 2, 3), each corner truncated.
    EXPECT_EQ(t0[1].x, 111);
    EXPECT_EQ(t1[1].x, 111);
    EXPECT_EQ(t1[1].y, 60);
    EXPECT_EQ(t1[2].x, 100);
    EXPECT_EQ(t1[2].y, 60);
    EXPECT_EQ(t1[2].u, 0);
    EXPECT_EQ(t1[2].v, 1);
    // The group colour times the model colour / 255 (vertex colours off).
    EXPECT_EQ(t0[0].diffuse, 0xFFC83232u);
    f.vertexColours = 1;
    device.clearCalls();
    drawFlatModels(*engine);
    // The vertex colour replaces the group colour but is still scaled by the model colour: red is
    // 255 and not the group's 200, and green is 128 * 127.5 / 255 = 64, or 40 in hexadecimal.
    EXPECT_EQ(verticesOf(*draws()[0])[0].diffuse, 0xFFFF4000u);
}

TEST_F(Overlay2D, HiddenFacesGroupsOfModeZeroAndInactiveSlotsAreNotDrawn) {
    FlatModelSlot& f = figure(*this, 0, 0);
    // Each added face is a copy of the good one with one property spoiled: hidden, too few
    // corners, or a group that is not displayed. The two draws counted below are therefore the two
    // triangles of face 0.
    f.faces.push_back(f.faces[0]);
    f.faces[1].visible = 0;
    f.faces.push_back(f.faces[0]);
    f.faces[2].cornerCount = 2;
    f.faces.push_back(f.faces[0]);
    f.faces[3].group = 1;
    f.groups.resize(2);  // group 1 in display mode 0
    device.clearCalls();
    drawFlatModels(*engine);
    EXPECT_EQ(draws().size(), 2u);
    st().zkbLoaded[0] = 0;
    device.clearCalls();
    drawFlatModels(*engine);
    EXPECT_TRUE(draws().empty());
}

TEST_F(Overlay2D, TheFrameDrawsFiguresBeforeAnimationsEachInSlotOrder) {
    st().renderFade = 1.0f;
    figure(*this, 5, 300);
    // Slots are filled in descending order, here and for the animations, so drawing in order of
    // creation would fail the checks.
    figure(*this, 2, 200);
    AnimationSlot& a = animation(1, 8, 8, 0, 0);
    test::addLayer(a, 0, {zkaKey(0, 400)});
    AnimationSlot& b = animation(0, 8, 8, 0, 0);
    test::addLayer(b, 0, {zkaKey(0, 500)});
    // Evaluates the layers of both animations; it has to run before renderFrame, which takes the
    // place of the separate draw functions here.
    advanceAnimations(*engine);
    device.clearCalls();
    renderFrame(*engine);
    std::vector<float> firstX;
    for (const CallRecord* r : draws()) firstX.push_back(verticesOf(*r)[0].x);
    // Two figures of two triangles each, then two animation quads. Indices 0 and 2 are thus the
    // first triangles of figure slots 2 and 5, and 4 and 5 are animation slots 0 and 1.
    ASSERT_EQ(firstX.size(), 6u);
    EXPECT_EQ(firstX[0], 200);
    EXPECT_EQ(firstX[2], 300);
    EXPECT_EQ(firstX[4], 500);
    EXPECT_EQ(firstX[5], 400);
    // The overlay samples without filtering.
    EXPECT_EQ(draws()[0]->state->samplerState(0, gfx::SamplerState::MinFilter), gfx::FilterNone);
}

}  // namespace
}  // namespace qv
