#include "anim/motion_evaluation.h"

#include <gtest/gtest.h>

#include "base/math/matrix_ops.h"
#include "tests/anim/model_fixture.h"

namespace qv {
namespace {

using test::boneKey;
using test::setBone;
using test::setBoneKeys;

constexpr float kTol = 1e-5f;
constexpr Quat kQuarterZ{0, 0, 0.7071068f, 0.7071068f};

void expectPoint(const Vec3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
    EXPECT_NEAR(p.z, z, kTol);
}

struct Rig {
    ModelSlot model;
    PoseWorkingSet set;
    void evaluate() {
        buildBindMatrices(model, set);
        evaluateModelPose(model, set);
    }
    const BonePoseState& pose(int bone) const { return model.bones[bone].pose; }
};

TEST(BindMatrices, SumRestOffsetsAlongLowerParents) {
    Rig r;
    r.model.boneCount = 6;
    setBone(r.model, 0, 0, {9, 9, 9});  // the root ignores its rest position
    setBone(r.model, 1, 0, {0, 1, 0});
    setBone(r.model, 2, 1, {0, 2, 0});
    setBone(r.model, 3, 4, {1, 0, 0});  // parent index above its own: its own offset only
    setBone(r.model, 4, 1, {5, 5, 5});
    setBone(r.model, 5, 5, {0, 0, 7});  // its own parent
    for (int pass = 0; pass < 2; ++pass) {  // rebuilt every pass without growing
        buildBindMatrices(r.model, r.set);
        expectPoint(jointPosition(r.set, 0), 0, 0, 0);
        expectPoint(jointPosition(r.set, 1), 0, 1, 0);
        expectPoint(jointPosition(r.set, 2), 0, 3, 0);
        expectPoint(jointPosition(r.set, 3), 1, 0, 0);
        expectPoint(jointPosition(r.set, 4), 5, 6, 5);
        expectPoint(jointPosition(r.set, 5), 0, 0, 7);
    }
    // the whole matrix is a translation: the rest rotation does not enter
    EXPECT_EQ(r.set.bindMatrices[2].at(0, 0), 1);
    EXPECT_EQ(r.set.bindMatrices[2].at(0, 1), 0);
}

TEST(BindMatrices, RestRotationAndOutOfRangeParentsAreIgnored) {
    Rig r;
    r.model.boneCount = 3;
    setBone(r.model, 1, -1, {1, 2, 3});
    r.model.boneRests[1].rotation = kQuarterZ;
    setBone(r.model, 2, 1000, {4, 0, 0});
    buildBindMatrices(r.model, r.set);
    expectPoint(transformPoint({1, 0, 0}, r.set.bindMatrices[1]), 2, 2, 3);
    expectPoint(jointPosition(r.set, 2), 4, 0, 0);
}

// A chain root -> 1 -> 2 with rest offsets (0,1,0) each.
Rig chain() {
    Rig r;
    r.model.boneCount = 3;
    setBone(r.model, 1, 0, {0, 1, 0});
    setBone(r.model, 2, 1, {0, 1, 0});
    for (int b = 0; b < 3; ++b) setBoneKeys(r.model, b, 0, {boneKey(0)});
    return r;
}

TEST(BonePose, ParentRotationTurnsChildAroundParentJoint) {
    Rig r = chain();
    setBoneKeys(r.model, 1, 0, {boneKey(0, {}, kQuarterZ)});
    r.evaluate();
    // bone 1's own rotation does not move it
    expectPoint(r.pose(1).position, 0, 1, 0);
    // the rest offset (0,1,0) turned by bone 1's rotation is (1,0,0), from bone 1's joint
    expectPoint(r.pose(2).position, 1, 1, 0);
    expectPoint(jointPosition(r.set.skinMatrices[2]), 1, 1, 0);
    // bone 1's skinning matrix carries its rotation
    expectPoint(transformPoint({1, 0, 0}, r.set.skinMatrices[1]), 0, 0, 0);
}

TEST(BonePose, KeyedPositionIsAModelSpaceOffset) {
    Rig r = chain();
    setBoneKeys(r.model, 1, 0, {boneKey(0, {}, kQuarterZ)});
    setBoneKeys(r.model, 2, 0, {boneKey(0, {0, 0, 3}, {}, {2, 2, 2})});
    r.evaluate();
    expectPoint(r.pose(2).keyOffset, 0, 0, 3);
    expectPoint(r.pose(2).position, 1, 1, 3);
    // scale x rotation x translation: (1,0,0) relative to the joint scaled by 2
    expectPoint(transformPoint({1, 0, 0}, r.set.skinMatrices[2]), 3, 1, 3);
}

TEST(BonePose, RootStaysAtItsKeyOffsetWithIdentitySkinning) {
    Rig r = chain();
    setBoneKeys(r.model, 0, 0, {boneKey(0, {1, 0, 0}, kQuarterZ)});
    for (int pass = 0; pass < 3; ++pass) {
        r.evaluate();
        expectPoint(r.pose(0).position, 1, 0, 0);  // no growth from pass to pass
        // the child is turned around the root's joint and follows it
        expectPoint(r.pose(1).position, 2, 0, 0);
    }
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.set.skinMatrices[0].m[i], Matrix{}.m[i]);
}

TEST(BonePose, HigherParentIsReadAsLeftByThePreviousPass) {
    Rig r;
    r.model.boneCount = 3;
    setBone(r.model, 1, 2, {1, 0, 0});
    setBone(r.model, 2, 0, {0, 5, 0});
    for (int b = 0; b < 3; ++b) setBoneKeys(r.model, b, 0, {boneKey(0)});
    r.evaluate();
    // rest offset (1,0,0) - (0,5,0) from bone 2's joint before this pass (the origin)
    expectPoint(r.pose(1).position, 1, -5, 0);
    r.evaluate();
    expectPoint(r.pose(1).position, 1, 0, 0);
}

TEST(BonePose, QuaternionKeysInterpolateComponentWise) {
    Rig r;
    r.model.boneCount = 2;
    setBone(r.model, 1, 0, {0, 0, 0});
    setBoneKeys(r.model, 1, 0, {boneKey(0), boneKey(10, {}, kQuarterZ)});
    r.model.motions[0].length = 20;
    r.model.currentFrame = 5;
    r.evaluate();
    EXPECT_EQ(r.pose(1).currentKey, 0);
    EXPECT_FLOAT_EQ(r.pose(1).fraction, 0.5f);
    // component-wise (0, 0, 0.3535534, 0.8535534), then normalised
    const Quat q = r.pose(1).rotation;
    EXPECT_NEAR(q.x, 0, 1e-6f);
    EXPECT_NEAR(q.y, 0, 1e-6f);
    EXPECT_NEAR(q.z, 0.3826834f, 1e-6f);
    EXPECT_NEAR(q.w, 0.9238795f, 1e-6f);
    // frame 15 is in the wrap segment, half way from key 1 back to key 0
    r.model.currentFrame = 15;
    r.evaluate();
    EXPECT_EQ(r.pose(1).currentKey, 1);
    EXPECT_NEAR(r.pose(1).rotation.z, 0.3826834f, 1e-6f);
}

TEST(BonePose, SingleKeyGivesItsValuesAtEveryFrame) {
    Rig r = chain();
    setBoneKeys(r.model, 2, 0, {boneKey(30, {1, 2, 3}, {0, 0, 0, 2}, {2, 3, 4})});
    for (int frame : {0, 7, 59}) {
        r.model.currentFrame = frame;
        r.evaluate();
        expectPoint(r.pose(2).keyOffset, 1, 2, 3);
        expectPoint(r.pose(2).scale, 2, 3, 4);
        EXPECT_FLOAT_EQ(r.pose(2).rotation.w, 1);
    }
}

TEST(BonePose, EmptyKeyListResetsPoseButKeepsKeyOffset) {
    Rig r = chain();
    setBoneKeys(r.model, 2, 0, {boneKey(0, {4, 4, 4})});
    r.evaluate();
    setBoneKeys(r.model, 2, 0, {});
    r.model.bones[2].pose.rotation = kQuarterZ;
    r.evaluate();
    expectPoint(r.pose(2).position, 0, 0, 0);
    EXPECT_FLOAT_EQ(r.pose(2).rotation.w, 1);
    expectPoint(r.pose(2).scale, 1, 1, 1);
    expectPoint(r.pose(2).keyOffset, 4, 4, 4);
}

TEST(BonePose, BoneWithoutKeyTableKeepsItsPose) {
    Rig r = chain();
    r.model.bones[2].keyTables.clear();
    r.model.bones[2].pose.position = {7, 8, 9};
    r.evaluate();
    expectPoint(r.pose(2).position, 7, 8, 9);
    expectPoint(jointPosition(r.set.skinMatrices[2]), 7, 8, 9);
    // the same for a motion the bone has no entry for
    r.model.currentMotion = 3;
    r.model.bones[1].pose.position = {1, 1, 1};
    r.evaluate();
    expectPoint(r.pose(1).position, 1, 1, 1);
}

TEST(BonePose, CountsPastWhatIsHeldAreNotRead) {
    Rig r = chain();
    r.model.boneCount = 100000;
    r.model.bones[1].keyTables[0].keyCount = 50;  // one key held
    r.model.bones[2].keyTables[0].keyCount = -3;
    r.model.currentMotion = -1;
    r.evaluate();
    r.model.currentMotion = 0;
    r.evaluate();
    expectPoint(r.pose(1).position, 0, 1, 0);
    expectPoint(r.pose(2).position, 0, 0, 0);  // no usable keys
}

TEST(ModelKeySearch, RefreshesGroupTracks) {
    ModelSlot model;
    model.motions[0].length = 40;
    GroupTrack* track = model.motions[0].ensureTrack(3);
    track->keys[0].frame = 0;
    track->keys[1].frame = 20;
    track->keyCount = 2;
    model.currentFrame = 30;
    modelKeySearch(model);
    EXPECT_EQ(track->currentKey, 1);
    EXPECT_FLOAT_EQ(track->fraction, 0.5f);
    track->keyCount = 1000;  // past the 16 keys a track holds
    model.currentFrame = 5;
    modelKeySearch(model);
    EXPECT_EQ(track->currentKey, 15);  // later keys still at frame 0
}

}  // namespace
}  // namespace qv
