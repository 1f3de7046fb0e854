/*
 * Calls the slot operations directly, without a script program, and checks the records they leave
 * in the engine state. Models and objects live in tables of 256 and 512 slots, each with a
 * companion record at the same index: a runtime for a model, a transform for an object.
 * Model3_Init and ObjectInit fill a slot with defaults, and the other operations return false for
 * an index outside the table or an empty slot. Tests therefore initialise a slot first, and often
 * set a field away from its default so that a reset or a refusal can be told apart from no change.
 */
#include <gtest/gtest.h>

#include "assets/object_operations.h"
#include "assets/slot_operations.h"
#include "world/sjis_literals.h"
#include "base/gfx/resources.h"
#include "tests/script/script_fixture.h"
#include "world/model_slot.h"

namespace qv {
namespace {

using test::ScriptEngine;

// A device object that counts its releases and goes with the last one, as device objects do.
class CountedResource final : public gfx::Resource {
public:
    // Objects of this class must come from new, because Release deletes them. The counter belongs
    // to the test and must outlive the object.
    explicit CountedResource(int& releases) : releases_(releases) {}
    void AddRef() override {}
    void Release() override {
        // The count goes up before the delete, since the member cannot be used afterwards.
        ++releases_;
        delete this;
    }

private:
    int& releases_;
};

TEST(ModelSlots, ANewModelHasEveryDefault) {
    ScriptEngine e;
    // Slot 9 is used so that slotIndex cannot match by being left at zero.
    ASSERT_NE(Model3_Init(e.engine, 9), nullptr);
    const ModelSlot& m = *e.engine.state().modelSlots[9];
    EXPECT_EQ(m.version, 2006000);
    EXPECT_EQ(m.fileName, sjis::kNewModelFile);
    EXPECT_EQ(m.slotIndex, 9);
    EXPECT_EQ(m.textureCount, 1);
    EXPECT_EQ(m.textures[0].inUse, 0);
    EXPECT_EQ(m.groupCount, 1);
    EXPECT_EQ(m.groups[0].name, "\x83\x4F\x83\x8B\x81\x5B\x83\x76 0");  // グループ 0
    EXPECT_EQ(m.groups[0].displayMode, DisplayMode::Smooth);
    EXPECT_EQ(m.groups[0].colour[0], 200.0f);
    EXPECT_EQ(m.groups[0].colour[3], 255.0f);
    EXPECT_EQ(m.groups[0].specularColour[2], 64);
    EXPECT_EQ(m.motionCount, 1);
    // Only motion 0 is defined in a new model; the entries after it exist but stay undefined and
    // unnamed.
    EXPECT_EQ(m.motions[0].defined, 1);
    EXPECT_EQ(m.motions[0].name, sjis::kMotionName);
    EXPECT_EQ(m.motions[0].length, 60);
    EXPECT_EQ(m.motions[1].defined, 0);
    EXPECT_TRUE(m.motions[1].name.empty());
    EXPECT_EQ(m.boneCount, 2);
    EXPECT_EQ(m.bones[0].name, sjis::kRootBoneName);
    EXPECT_EQ(m.bones[1].name, sjis::kBoneName);
    EXPECT_EQ(m.bones[1].parent, 0);
    // A rest rotation with w = 1 and a scale of 1 leave the bone as it is, where zeros would
    // collapse it.
    EXPECT_EQ(m.boneRests[1].rotation.w, 1.0f);
    EXPECT_EQ(m.boneRests[1].scale.y, 1.0f);
    EXPECT_EQ(m.fillMode, FillStyle::Solid);
    for (float c : m.modelColour) EXPECT_EQ(c, 255.0f);
    EXPECT_EQ(m.lighting, 1);
    EXPECT_EQ(m.shown, 1);
    EXPECT_EQ(m.subdivisionLevel, 4);
    EXPECT_EQ(m.displacementScale, 1.0f);
    EXPECT_EQ(m.shadowHeightOffset, -0.01f);
    EXPECT_EQ(m.shadowDirection.y, 1.0f);
    EXPECT_EQ(m.simplePassInflation, 1.0f);
    EXPECT_EQ(m.shadingType, ShadingType::Expanded);
    EXPECT_EQ(m.rebuild, 0);
    EXPECT_EQ(m.animated, 0);
    EXPECT_EQ(m.faceCount, 0);
    EXPECT_TRUE(m.positions.empty());  // a model that holds nothing costs nothing
    EXPECT_NE(e.engine.state().modelRuntimes[9], nullptr);
}

TEST(ObjectSlots, ANewObjectDrawsItsOwnModelFromTheOrigin) {
    ScriptEngine e;
    ObjectSlot* o = ObjectInit(e.engine, 7);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->objectIndex, 7);
    EXPECT_EQ(o->modelIndex, 7);
    EXPECT_EQ(o->shown, 1);
    EXPECT_EQ(o->position.x, 0.0f);
    EXPECT_EQ(o->orientation.w, 1.0f);
    EXPECT_EQ(o->scale.z, 1.0f);
    const ObjectTransform& t = *e.engine.state().objectTransforms[7];
    EXPECT_EQ(t.useQuaternion, 0);
    // The world matrix starts as all zeros and not as the identity, so it holds no placement until
    // it is computed.
    for (float v : t.world.m) EXPECT_EQ(v, 0.0f);
}

TEST(Slots, IndicesPastTheTablesAreRefusedWithTheirMessages) {
    ScriptEngine e;
    EXPECT_EQ(Model3_Init(e.engine, 256), nullptr);
    EXPECT_EQ(ObjectInit(e.engine, 512), nullptr);
    ASSERT_EQ(e.messages.shown.size(), 2u);
    EXPECT_EQ(e.messages.shown[0], "Model3_Init(256) 最大数を超えました。");
    EXPECT_EQ(e.messages.shown[1], "ObjectInit(512) 最大数を超えました。");
    // A refused index must not end up in some other slot either. The calls below take the last
    // valid numbers, 255 and 511, and must add no message.
    for (const auto& m : e.engine.state().modelSlots) EXPECT_EQ(m, nullptr);
    EXPECT_NE(Model3_Init(e.engine, 255), nullptr);
    EXPECT_NE(ObjectInit(e.engine, 511), nullptr);
    EXPECT_EQ(e.messages.shown.size(), 2u);
}

TEST(Slots, ReinitialisingAnOccupiedSlotReleasesTheOldRecords) {
    ScriptEngine e;
    ModelRuntime* first = Model3_Init(e.engine, 4);
    ASSERT_NE(first, nullptr);
    int releases = 0;
    // The runtime takes over this resource: initialising the slot again must release it exactly
    // once. Lighting and the file name are changed as well, to show that the defaults come back.
    first->extra = new CountedResource(releases);
    e.engine.state().modelSlots[4]->lighting = 0;
    e.engine.state().modelSlots[4]->fileName = "old.zkp";

    ASSERT_NE(Model3_Init(e.engine, 4), nullptr);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(e.engine.state().modelSlots[4]->lighting, 1);
    EXPECT_EQ(e.engine.state().modelSlots[4]->fileName, sjis::kNewModelFile);
    // The runtime is read from the table again, because the pointer in first may not outlive the
    // second Model3_Init.
    EXPECT_EQ(e.engine.state().modelRuntimes[4]->extra, nullptr);

    ObjectInit(e.engine, 4)->position = {1, 2, 3};
    ObjectInit(e.engine, 4);
    EXPECT_EQ(e.engine.state().objectSlots[4]->position.x, 0.0f);
}

// copyModel takes the source slot first and then the destination. It has to check the source
// before it touches the destination, or a failed copy would wipe the model that is already there.
TEST(Slots, CopyFromAnEmptySlotLeavesTheDestinationUntouched) {
    ScriptEngine e;
    Model3_Init(e.engine, 1);
    e.engine.state().modelSlots[1]->fileName = "keep.zkp";
    EXPECT_FALSE(copyModel(e.engine, 5, 1));
    EXPECT_EQ(e.engine.state().modelSlots[1]->fileName, "keep.zkp");
    EXPECT_FALSE(copyModel(e.engine, 1, 256));
    EXPECT_FALSE(copyModel(e.engine, -1, 1));
    // A failed copy does not create the missing source either.
    EXPECT_EQ(e.engine.state().modelSlots[5], nullptr);
}

TEST(Slots, CopyCreatesTheDestinationAndCarriesTheModel) {
    ScriptEngine e;
    Model3_Init(e.engine, 1);
    ModelSlot& s = *e.engine.state().modelSlots[1];
    s.fileName = "figure.zkp";
    s.motionCount = 2;
    s.motions[1].defined = 1;
    s.motions[1].name = "walk";
    s.motions[1].length = 30;
    s.groups[0].colour[0] = 10;
    // The flag is set after slot 1 has been made, so the slot that the copy creates is the one
    // that uses it up.
    e.engine.state().fullCapacityNext = true;
    ASSERT_TRUE(copyModel(e.engine, 1, 2));
    const ModelSlot& d = *e.engine.state().modelSlots[2];
    EXPECT_EQ(d.fileName, "figure.zkp");
    // The index is that of the destination and is not carried over from slot 1.
    EXPECT_EQ(d.slotIndex, 2);
    EXPECT_EQ(d.motionCount, 2);
    EXPECT_EQ(d.motions[1].name, "walk");
    EXPECT_EQ(d.motions[1].length, 30);
    EXPECT_EQ(d.groups[0].colour[0], 10.0f);
    EXPECT_TRUE(d.fullCapacity);
    EXPECT_FALSE(e.engine.state().fullCapacityNext);  // one-shot
    EXPECT_NE(e.engine.state().modelRuntimes[2], nullptr);
}

TEST(Slots, ReleaseAllEmptiesEveryModelSlot) {
    ScriptEngine e;
    // The two ends of the table and one slot in the middle are filled, so a loop that stops short
    // at either end would be noticed.
    for (int i : {0, 100, 255}) Model3_Init(e.engine, i);
    releaseAllModels(e.engine);
    for (int i = 0; i < kModelSlotCount; ++i) {
        EXPECT_EQ(e.engine.state().modelSlots[i], nullptr);
        EXPECT_EQ(e.engine.state().modelRuntimes[i], nullptr);
    }
}

TEST(SelectMotion, RefusesMotionsOutsideTheModelAndKeepsTheFrameOnReselection) {
    ScriptEngine e;
    EXPECT_FALSE(selectMotion(e.engine, 0, 0));  // empty slot
    Model3_Init(e.engine, 0);
    ModelSlot& m = *e.engine.state().modelSlots[0];
    m.motionCount = 3;
    // With three motions the valid numbers are 0 to 2, so 3 is the first one refused. A refusal
    // must leave the animated flag and the current motion as they were.
    for (int bad : {3, -1, 100}) {
        EXPECT_FALSE(selectMotion(e.engine, 0, bad)) << bad;
        EXPECT_EQ(m.animated, 0) << bad;
        EXPECT_EQ(m.currentMotion, 0) << bad;
    }
    EXPECT_FALSE(selectMotion(e.engine, 256, 0));

    // Both fields are set away from zero so that the restart by a newly chosen motion can be seen.
    m.currentFrame = 12;
    m.motionFinished = 1;
    ASSERT_TRUE(selectMotion(e.engine, 0, 2));
    EXPECT_EQ(m.currentMotion, 2);
    EXPECT_EQ(m.currentFrame, 0);
    EXPECT_EQ(m.motionFinished, 0);
    EXPECT_EQ(m.animated, 1);

    m.currentFrame = 17;
    m.motionFinished = 1;
    m.animated = 0;
    ASSERT_TRUE(selectMotion(e.engine, 0, 2));  // the playing motion: only the animated flag is set
    EXPECT_EQ(m.currentFrame, 17);
    EXPECT_EQ(m.motionFinished, 1);
    EXPECT_EQ(m.animated, 1);
}

// The shader level is looked at first: at 0 the stored mode is 0 whatever was asked. Otherwise
// only mode 2 depends on the face count, so 3199 faces keep it at 2 and 3200 turn it into 3.
TEST(SetDrawMode, TheModeFollowsTheDeviceAndTheModelSize) {
    struct Case {
        int shaderLevel;
        int faces;
        int requested;
        int stored;
    };
    const Case cases[] = {
        {0, 0, 2, 0},    {0, 5000, 3, 0}, {0, 0, 6, 0},    // no shaders: always 0
        {5, 3199, 2, 2}, {5, 3200, 2, 3}, {1, 9000, 2, 3}, // mode 2 is too heavy from 3200 faces on
        {5, 5000, 3, 3}, {5, 5000, 4, 4}, {3, 0, 7, 7},
        // values that name no shading type are kept as they are; only the device turns them into 0
        {5, 0, 8, 8},    {5, 9000, -1, -1}, {1, 0, 100, 100}, {0, 0, 9, 0},
    };
    for (const Case& c : cases) {
        ScriptEngine e;
        e.engine.state().shaderLevel = c.shaderLevel;
        Model3_Init(e.engine, 3);
        ModelSlot& m = *e.engine.state().modelSlots[3];
        m.faceCount = c.faces;
        ASSERT_TRUE(setDrawMode(e.engine, 3, c.requested));
        // The raw number is compared because some requests match no named shading type.
        EXPECT_EQ(storedValue(m.shadingType), c.stored) << c.shaderLevel << " " << c.faces << " " << c.requested;
        // The rebuild flag is set even when the stored mode is 0.
        EXPECT_EQ(m.rebuild, 1);
    }
    // A fresh engine has nothing in slot 3, so the call is refused there just as it is for slot
    // -1.
    ScriptEngine e;
    EXPECT_FALSE(setDrawMode(e.engine, 3, 2));
    EXPECT_FALSE(setDrawMode(e.engine, -1, 2));
}

TEST(SetDrawMode, AModeThatNamesNoShadingTypeReplacesTheTypeSilently) {
    for (int requested : {8, -1, 100}) {
        SCOPED_TRACE(requested);
        ScriptEngine e;
        e.engine.state().shaderLevel = 5;
        Model3_Init(e.engine, 2);
        ModelSlot& m = *e.engine.state().modelSlots[2];
        // A known type is stored first, so the check shows that the unnamed number replaced it and
        // was not ignored.
        m.shadingType = ShadingType::Welded;
        ASSERT_TRUE(setDrawMode(e.engine, 2, requested));
        EXPECT_EQ(storedValue(m.shadingType), requested);
        EXPECT_EQ(m.rebuild, 1);
        EXPECT_TRUE(e.notices.lines.empty());  // the draw says what it leaves out, once
    }
}

TEST(SetDrawMode, TheToonImageTurnsModesTwoAndThreeIntoOne) {
    struct Case {
        int shaderLevel;
        int faces;
        int requested;
        int stored;
    };
    // The toon image outweighs the face count: mode 2 with 4000 faces gives 1 here and not 3. It
    // does not outweigh the device, since shader level 0 still gives 0, and modes 4 and 9 pass
    // through unchanged.
    const Case cases[] = {{5, 0, 2, 1}, {5, 4000, 2, 1}, {5, 0, 3, 1}, {5, 0, 4, 4}, {0, 0, 2, 0}, {5, 0, 9, 9}};
    for (const Case& c : cases) {
        ScriptEngine e;
        e.engine.state().toon.available = 1;
        e.engine.state().shaderLevel = c.shaderLevel;
        Model3_Init(e.engine, 0);
        e.engine.state().modelSlots[0]->faceCount = c.faces;
        ASSERT_TRUE(setDrawMode(e.engine, 0, c.requested));
        EXPECT_EQ(storedValue(e.engine.state().modelSlots[0]->shadingType), c.stored) << c.requested;
    }
}

TEST(ObjectSetters, RotationAndQuaternionChooseTheTransformsSource) {
    ScriptEngine e;
    EXPECT_FALSE(setObjectRotation(e.engine, 0, 1, 2, 3));
    // 511 is a valid number whose slot is empty, while 512 lies outside the table; both are
    // refused in the same way.
    EXPECT_FALSE(setObjectQuaternion(e.engine, 511, 0, 0, 0, 1));
    EXPECT_FALSE(setObjectScale(e.engine, 512, 1, 1, 1));
    ObjectInit(e.engine, 0);
    ASSERT_TRUE(setObjectQuaternion(e.engine, 0, 0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(e.engine.state().objectTransforms[0]->useQuaternion, 1);
    EXPECT_EQ(e.engine.state().objectSlots[0]->orientation.x, 0.5f);
    ASSERT_TRUE(setObjectRotation(e.engine, 0, 90, 0, 0));
    // The last setter called decides which rotation the transform uses, through this flag alone;
    // the other value stays stored.
    EXPECT_EQ(e.engine.state().objectTransforms[0]->useQuaternion, 0);
    EXPECT_EQ(e.engine.state().objectSlots[0]->rotation.x, 90.0f);
    EXPECT_EQ(e.engine.state().objectSlots[0]->orientation.x, 0.5f);  // kept for a later switch back
}

}  // namespace
}  // namespace qv
