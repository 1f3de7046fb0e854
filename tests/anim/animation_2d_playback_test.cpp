// 2D animation playback: the layer key search, evaluation and matrices, and the frame advance.
#include <gtest/gtest.h>

#include <memory>

#include "anim/advance_animations.h"
#include "anim/animation_slot_playback.h"
#include "assets/animation_loader.h"
#include "core/engine.h"
#include "tests/support/anim2d_content.h"
#include "base/math/matrix_ops.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using test::zkaKey;

AnimationKey redKey(int frame, int red) {
    AnimationKey k = zkaKey(frame);
    k.red = red;
    return k;
}

// A record with one image and the given layers; evaluated at `frame` of motion 0.
struct Animation {
    AnimationSlot a;
    Animation() {
        test::addImage(a, "i.png");
        test::startLayers(a);
    }
    const LayerState& at(int frame, int layer = 1) {
        a.currentFrame = frame;
        searchLayerKeys(a);
        evaluateLayers(a);
        return a.layers[static_cast<std::size_t>(layer)].state;
    }
};

TEST(LayerEvaluation, TwoKeysInterpolateAndWrapBackToTheFirst) {
    // Keys at 0 and 30 of a 60-frame motion, x from 0 to 100.
    Animation s;
    test::addLayer(s.a, 0, {zkaKey(0, 0), zkaKey(30, 100)});
    EXPECT_FLOAT_EQ(s.at(0).x, 0);
    EXPECT_FLOAT_EQ(s.at(15).x, 50);
    EXPECT_FLOAT_EQ(s.at(30).x, 100);
    // Frame 45 is half way along the wrap segment from key 1 back to key 0.
    s.at(45);
    EXPECT_EQ(s.a.layers[1].currentKey, 1);
    EXPECT_FLOAT_EQ(s.a.layers[1].fraction, 0.5f);
    EXPECT_FLOAT_EQ(s.at(45).x, 50);
    const float at40 = s.at(40).x, at50 = s.at(50).x;
    EXPECT_GT(at50, 0);
    EXPECT_LT(at50, at40);
}

TEST(LayerEvaluation, ColoursBetweenKeysAreLimitedButASingleKeyIsKept) {
    Animation s;
    test::addLayer(s.a, 0, {redKey(0, 0), redKey(10, 255), redKey(20, 255), redKey(30, 0)});
    s.a.motions[0].length = 40;
    // About 287 half way between the two 255 keys before limiting.
    EXPECT_EQ(s.at(15).red, 255);
    const int rising = s.at(5).red;
    EXPECT_GT(rising, 0);
    EXPECT_LT(rising, 255);

    Animation one;
    test::addLayer(one.a, 0, {redKey(0, 300)});
    EXPECT_EQ(one.at(7).red, 300);
    Animation below;
    AnimationKey k = redKey(20, -90);
    test::addLayer(below.a, 0, {redKey(0, 0), k});
    for (int f = 0; f < 60; ++f) EXPECT_GE(below.at(f).red, 0) << f;
}

TEST(LayerEvaluation, VisibilityAndImageSwitchAtTheKeyWithoutInterpolation) {
    Animation s;
    test::addLayer(s.a, 0, {zkaKey(0, 0, 0, 0, 3, 0), zkaKey(10, 0, 0, 0, 5, 1)});
    EXPECT_EQ(s.at(9).visible, 0);
    EXPECT_EQ(s.at(9).image, 3);
    EXPECT_EQ(s.at(10).visible, 1);
    EXPECT_EQ(s.at(10).image, 5);
}

TEST(LayerEvaluation, ALayerWithoutKeysIsHiddenAtItsDefaults) {
    Animation s;
    AnimationLayer& layer = test::addLayer(s.a, 0, {zkaKey(0, 40)});
    layer.keyLists[0].clear();
    const LayerState& st = s.at(3);
    EXPECT_EQ(st.visible, 0);
    EXPECT_EQ(st.x, 0);
    EXPECT_EQ(st.scaleX, 1);
    EXPECT_EQ(st.alpha, 255);
}

TEST(LayerMatrices, AChildTurnsWithItsParentWhateverTheLayerOrder) {
    // Layer 1 hangs from layer 2, which is translated by (10, 20) and turned by 90 degrees.
    Animation s;
    test::addLayer(s.a, 2, {zkaKey(0, 5, 0)});
    test::addLayer(s.a, 0, {zkaKey(0, 10, 20, 90)});
    s.at(0);
    composeLayerMatrices(s.a);
    const Vec3 origin = transformPoint(Vec3{}, s.a.layers[1].world);
    EXPECT_NEAR(origin.x, 10, 1e-4);
    EXPECT_NEAR(origin.y, 25, 1e-4);
    // The root layer and a slot without images place nothing.
    EXPECT_EQ(transformPoint(Vec3{3, 4, 0}, s.a.layers[0].world).x, 3);
    s.a.images.clear();
    composeLayerMatrices(s.a);
    EXPECT_EQ(transformPoint(Vec3{3, 4, 0}, s.a.layers[1].world).x, 3);
}

TEST(LayerMatrices, AParentCycleEndsAndAParentPastTheLayersIsTheRoot) {
    Animation s;
    test::addLayer(s.a, 2, {zkaKey(0, 1)});
    test::addLayer(s.a, 1, {zkaKey(0, 2)});
    test::addLayer(s.a, 3, {zkaKey(0, 4)});  // its own parent
    s.at(0);
    composeLayerMatrices(s.a);  // returns: the walk is bounded by the layer count
    for (int i = 1; i <= 3; ++i) {
        const Vec3 p = transformPoint(Vec3{}, s.a.layers[static_cast<std::size_t>(i)].world);
        EXPECT_TRUE(p.x == p.x && p.x > 0) << i;
    }
    s.a.layers[1].parent = 7;
    composeLayerMatrices(s.a);
    EXPECT_FLOAT_EQ(transformPoint(Vec3{}, s.a.layers[1].world).x, 1);
}

struct Playing : ::testing::Test {
    Engine engine{Platform{}};
    AnimationSlot& put(int slot, int active) {
        auto& held = engine.state().animationSlots[static_cast<std::size_t>(slot)];
        held = std::make_unique<AnimationSlot>(slot);
        test::startLayers(*held);
        test::addLayer(*held, 0, {zkaKey(0, 0), zkaKey(30, 90)});
        engine.state().animationLoaded[static_cast<std::size_t>(slot)] = active;
        return *held;
    }
};

TEST_F(Playing, ActiveSlotsAdvanceOneFramePerPassAndWrapAtTheLength) {
    AnimationSlot& on = put(0, 1);
    AnimationSlot& off = put(1, 0);
    on.motions[0].length = 3;
    for (int pass = 0; pass < 2; ++pass) advanceAnimations(engine);
    EXPECT_EQ(on.currentFrame, 2);
    EXPECT_EQ(off.currentFrame, 0);  // not active: neither advanced nor evaluated
    EXPECT_EQ(off.layers[1].state.visible, 0);
    advanceAnimations(engine);
    EXPECT_EQ(on.currentFrame, 0);
    EXPECT_EQ(on.layers[1].state.visible, 1);
}

TEST_F(Playing, TheMovieSetsTheFrameAndThePosition) {
    AnimationSlot& on = put(3, 1);
    setAnimationFrame(engine, 3, 14);
    setAnimationPosition(engine, 3, 320, 240);
    advanceAnimations(engine);
    EXPECT_EQ(on.currentFrame, 15);
    EXPECT_FLOAT_EQ(on.layers[1].state.x, 45);
    EXPECT_EQ(on.screenX, 320);
    EXPECT_EQ(on.screenY, 240);
    EXPECT_TRUE(animationActive(engine, 3));
    clearAnimationsLoaded(engine);
    EXPECT_EQ(on.loaded, 0);
    EXPECT_TRUE(animationActive(engine, 3));  // still played, no longer drawn
}

}  // namespace
}  // namespace qv
