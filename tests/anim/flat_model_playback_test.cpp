// ZKB playback: bone evaluation, the bind and animated matrices and the deformed mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "anim/advance_animations.h"
#include "anim/flat_model_playback.h"
#include "core/engine.h"
#include "tests/support/anim2d_content.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using test::zkbKey;

void expectAt(const Vec2& p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

TEST(FlatPose, NeutralKeysAndRestPoseLeaveEveryPositionWhereItIs) {
    FlatModelSlot f;
    test::setBones(f, {{0, 0, 0, 0}, {0, 10, 0, 0}, {1, 5, 5, 0}});
    f.bones[1].keyLists[0] = {zkbKey(0), zkbKey(20)};
    f.bones[2].keyLists[0] = {zkbKey(0)};
    test::addVertex(f, 1, 2, 0);
    test::addVertex(f, 12, 3, 1);
    test::addVertex(f, 20, 9, 2, 1, 0.3f);
    for (int frame : {0, 7, 33}) {
        f.currentFrame = frame;
        evaluateFlatModel(f);
        for (std::size_t v = 0; v < f.positions.size(); ++v) expectAt(f.skinnedPositions[v], f.positions[v].x, f.positions[v].y);
    }
}

TEST(FlatPose, ARestAngleAndAKeyedAngleTurnTheOppositeWays) {
    // A parent at the origin turned by 30 at rest, or by a key of 30; its child's joint lies at (10, 0).
    FlatModelSlot rest;
    test::setBones(rest, {{0, 0, 0, 0}, {0, 0, 0, 30}, {1, 10, 0, 0}});
    evaluateFlatModel(rest);
    FlatModelSlot keyed;
    test::setBones(keyed, {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
    keyed.bones[1].keyLists[0] = {zkbKey(0, 0, 0, 30)};
    evaluateFlatModel(keyed);
    const Matrix& bind = rest.bones[2].bind;
    const Matrix& animated = keyed.bones[2].animated;
    const float c = std::cos(30.0f * 3.14159265f / 180), s = std::sin(30.0f * 3.14159265f / 180);
    EXPECT_NEAR(bind.m[12], 10 * c, 1e-4);
    EXPECT_NEAR(bind.m[13], -10 * s, 1e-4);
    EXPECT_NEAR(animated.m[12], 10 * c, 1e-4);
    EXPECT_NEAR(animated.m[13], 10 * s, 1e-4);
}

// The bind matrices are kept between frames: a rest pose or parent changed after a frame gives the
// matrices a figure evaluated from the start with those values has, bit for bit.
TEST(FlatPose, ARestPoseOrParentChangedBetweenFramesRemakesTheBindMatrices) {
    FlatModelSlot f;
    test::setBones(f, {{0, 0, 0, 0}, {0, 3, 1, 20}, {1, 10, 0, 15}, {2, 4, 4, -30}});
    test::addVertex(f, 12, 3, 2, 3, 0.4f);
    evaluateFlatModel(f);
    f.bones[1].rest.angle = 50;  // the parent of every other bone
    f.bones[3].parent = 1;
    f.currentFrame = 5;
    evaluateFlatModel(f);
    FlatModelSlot fresh;
    test::setBones(fresh, {{0, 0, 0, 0}, {0, 3, 1, 50}, {1, 10, 0, 15}, {1, 4, 4, -30}});
    test::addVertex(fresh, 12, 3, 2, 3, 0.4f);
    fresh.currentFrame = 5;
    evaluateFlatModel(fresh);
    for (std::size_t b = 0; b < f.bones.size(); ++b)
        for (int e = 0; e < 16; ++e) EXPECT_EQ(f.bones[b].bind.m[e], fresh.bones[b].bind.m[e]) << b << " " << e;
    EXPECT_EQ(f.skinnedPositions[0].x, fresh.skinnedPositions[0].x);
    EXPECT_EQ(f.skinnedPositions[0].y, fresh.skinnedPositions[0].y);
    EXPECT_NE(fresh.bones[2].bind.m[12], 10.0f);  // the parent's rest angle moved the joint
}

TEST(FlatPose, WeightsBlendTwoBonesOnlyInsideTheOpenInterval) {
    // Bone 1 moves by (10, 0), bone 2 by (0, 20).
    FlatModelSlot f;
    test::setBones(f, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.bones[1].keyLists[0] = {zkbKey(0, 10, 0)};
    f.bones[2].keyLists[0] = {zkbKey(0, 0, 20)};
    test::addVertex(f, 1, 1, 1, 2, 0.5f);
    test::addVertex(f, 1, 1, 1, 2, 0.0f);
    test::addVertex(f, 1, 1, 1, 2, 1.0f);
    test::addVertex(f, 1, 1, 1, 2, 1.5f);
    test::addVertex(f, 1, 1, 1, 2, 0.25f);
    evaluateFlatModel(f);
    expectAt(f.skinnedPositions[0], 6, 11);
    expectAt(f.skinnedPositions[1], 11, 1);  // 0, 1 and 1.5 use the primary bone alone
    expectAt(f.skinnedPositions[2], 11, 1);
    expectAt(f.skinnedPositions[3], 11, 1);
    expectAt(f.skinnedPositions[4], 1 + 10 * 0.25f, 1 + 20 * 0.75f);
}

TEST(FlatPose, ABoneIndexPastTheBonesIsTheIdentityBone) {
    FlatModelSlot f;
    test::setBones(f, {{0, 0, 0, 0}, {0, 4, 4, 45}});
    f.bones[1].keyLists[0] = {zkbKey(0, 10, 10, 10)};
    test::addVertex(f, 7, 8, 2);      // bone index equal to the bone count
    test::addVertex(f, 7, 8, 60000);  // far past it
    test::addVertex(f, 7, 8, 1, 2, 0.5f);
    evaluateFlatModel(f);
    expectAt(f.skinnedPositions[0], 7, 8);
    expectAt(f.skinnedPositions[1], 7, 8);
    EXPECT_NE(f.skinnedPositions[2].x, 7.0f);
}

TEST(FlatPose, ABoneWhoseParentIsNotBelowItIsARoot) {
    FlatModelSlot f;
    test::setBones(f, {{0, 0, 0, 0}, {2, 0, 0, 0}, {0, 3, 0, 0}, {3, 0, 0, 0}});
    f.bones[2].keyLists[0] = {zkbKey(0, 100, 0)};
    f.bones[1].keyLists[0] = {zkbKey(0, 1, 0)};
    f.bones[3].keyLists[0] = {zkbKey(0, 0, 1)};
    evaluateFlatModel(f);
    EXPECT_NEAR(f.bones[1].animated.m[12], 1, 1e-5);  // parent 2 is above it: not composed
    EXPECT_NEAR(f.bones[3].animated.m[13], 1, 1e-5);  // its own parent
}

TEST(FlatPose, KeysInterpolateWithTheWrapSegment) {
    FlatModelSlot f;
    test::setBones(f, {{0, 0, 0, 0}, {0, 0, 0, 0}}, 40);
    f.bones[1].keyLists[0] = {zkbKey(0, 0), zkbKey(20, 100)};
    test::addVertex(f, 0, 0, 1);
    f.currentFrame = 10;
    evaluateFlatModel(f);
    expectAt(f.skinnedPositions[0], 50, 0);
    f.currentFrame = 30;
    evaluateFlatModel(f);
    expectAt(f.skinnedPositions[0], 50, 0);
}

TEST(FlatPlayback, EveryHeldRecordAdvancesButOnlyActiveOnesAreEvaluated) {
    Engine engine{Platform{}};
    EngineState& st = engine.state();
    for (int s : {0, 1}) {
        st.zkbSlots[s] = std::make_unique<FlatModelSlot>();
        test::setBones(*st.zkbSlots[s], {{0, 0, 0, 0}, {0, 0, 0, 0}}, 2);
        st.zkbSlots[s]->bones[1].keyLists[0] = {zkbKey(0, 5)};
        test::addVertex(*st.zkbSlots[s], 1, 1, 1);
    }
    st.zkbLoaded[0] = 1;
    advanceAnimations(engine);
    EXPECT_EQ(st.zkbSlots[0]->currentFrame, 1);
    EXPECT_EQ(st.zkbSlots[1]->currentFrame, 1);
    expectAt(st.zkbSlots[0]->skinnedPositions[0], 6, 1);
    expectAt(st.zkbSlots[1]->skinnedPositions[0], 1, 1);  // left as it was
    advanceAnimations(engine);
    EXPECT_EQ(st.zkbSlots[1]->currentFrame, 0);
}

}  // namespace
}  // namespace qv
