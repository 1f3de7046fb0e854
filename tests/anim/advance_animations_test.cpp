/*
 * Checks what a single advanceAnimations pass does to 3D models and objects, using an engine with
 * a default Platform. Scene builds one animated model and one object; a test then sets the clock
 * step or object fields, runs the pass and reads back frames, poses and world matrices. Expected
 * frames are the step length modulo the 25-frame motion.
 */
#include "anim/advance_animations.h"

#include <gtest/gtest.h>

#include "base/math/matrix_ops.h"
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "tests/anim/model_fixture.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using test::boneKey;
using test::setBone;
using test::setBoneKeys;

void expectPoint(const Vec3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

// Model 0 with a root and one bone that moves from (0,0,0) to (0,0,10) over a 25-frame motion,
// placed by object 0.
struct Scene {
    Engine engine{Platform{}};
    ModelSlot* model = nullptr;
    ModelRuntime* runtime = nullptr;

    Scene() {
        runtime = Model3_Init(engine, 0);
        // Borrowed from the engine's slot, which Model3_Init has to fill first.
        model = engine.state().modelSlots[0].get();
        model->motions[0].length = 25;
        setBone(*model, 1, 0, {0, 2, 0});
        setBoneKeys(*model, 0, 0, {boneKey(0)});
        // The last key is at 20, not at the motion's end, so frame 10 lies exactly half way
        // between the keys.
        setBoneKeys(*model, 1, 0, {boneKey(0), boneKey(20, {0, 0, 10})});
        ObjectInit(engine, 0);
    }
    EngineState& state() { return engine.state(); }
    ObjectSlot& object() { return *state().objectSlots[0]; }
    const Matrix& world() { return state().objectTransforms[0]->world; }
};

TEST(AdvanceAnimations, OneSecondPassPlaysAndPosesTheModel) {
    Scene s;
    s.state().clock.stepLength = 60;
    advanceAnimations(s.engine);
    // 60 steps are two full rounds of 25 and 10 more; passing the end also sets motionFinished.
    EXPECT_EQ(s.model->currentFrame, 10);
    EXPECT_EQ(s.model->motionFinished, 1);
    // the pose is that of frame 10: half way, and a Catmull-Rom of two keys is a smoothstep
    expectPoint(jointPosition(s.runtime->pose, 1), 0, 2, 0);
    // Smoothstep at one half is 3 * 0.25 - 2 * 0.125 = 0.5, so the bone has moved 5 of its 10
    // units.
    expectPoint(jointPosition(s.runtime->pose.skinMatrices[1]), 0, 2, 10 * 0.5f);
    EXPECT_EQ(s.model->bones[1].pose.currentKey, 0);
}

TEST(AdvanceAnimations, ObjectWorldFromEulerAnglesOrQuaternion) {
    Scene s;
    s.object().rotation = {90, 0, 0};  // ay
    s.object().position = {0, 0, 5};
    advanceAnimations(s.engine);
    // The first angle turns about y in degrees: +z goes to +x, then the position adds 5 to z.
    expectPoint(transformPoint({0, 0, 1}, s.world()), 1, 0, 5);

    s.state().objectTransforms[0]->useQuaternion = 1;
    s.object().orientation = {0, 0, 3, 3};  // normalised before use: a quarter turn about z
    s.object().scale = {2, 2, 2};
    advanceAnimations(s.engine);
    // Scaling gives (2, 0, 0), the quarter turn takes +x to -y, and the position is added last.
    // The Euler angles are still set but no longer count.
    expectPoint(transformPoint({1, 0, 0}, s.world()), 0, -2, 5);
}

TEST(AdvanceAnimations, NothingMovesWhileAVideoPlays) {
    Scene s;
    s.state().isVideo = true;
    s.state().clock.stepLength = 30;
    s.object().position = {1, 2, 3};
    advanceAnimations(s.engine);
    EXPECT_EQ(s.model->currentFrame, 0);
    EXPECT_EQ(s.model->playbackValue, 0);
    EXPECT_EQ(s.world().m[15], 0);  // never computed
    s.state().isVideo = false;
    advanceAnimations(s.engine);
    // 5 is 30 modulo 25; had the blocked pass been made up for, 60 steps would have given 10.
    EXPECT_EQ(s.model->currentFrame, 5);
    expectPoint(transformPoint({0, 0, 0}, s.world()), 1, 2, 3);
}

TEST(AdvanceAnimations, EveryOccupiedSlotAdvancesAndASlotWithoutRuntimeIsNotPosed) {
    Scene s;
    Model3_Init(s.engine, 255);
    ModelSlot& last = *s.state().modelSlots[255];
    setBone(last, 1, 0, {3, 0, 0});
    // The model slot stays occupied, so its frame must still advance while posing is skipped.
    s.state().modelRuntimes[255].reset();
    s.state().clock.stepLength = 2;
    advanceAnimations(s.engine);
    EXPECT_EQ(s.model->currentFrame, 2);
    EXPECT_EQ(last.currentFrame, 2);
    // A default runtime is enough: the next pass fills in its pose.
    s.state().modelRuntimes[255] = std::make_unique<ModelRuntime>();
    advanceAnimations(s.engine);
    expectPoint(jointPosition(s.state().modelRuntimes[255]->pose, 1), 3, 0, 0);
}

}  // namespace
}  // namespace qv
