// Pose evaluation of 16 models of 128 bones with 20 motions each, as one frame of the animation pass
// needs it. The baseline is the bare matrix work of the same frame: one product per bone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "base/math/matrix_ops.h"
#include "anim/motion_evaluation.h"
#include "assets/slot_operations.h"
#include "core/engine.h"
#include "world/engine_state.h"

namespace {

constexpr int kModels = 16;
constexpr int kBones = 128;
constexpr int kMotions = 20;
constexpr int kKeysPerMotion = 8;
constexpr int kMotionLength = 64;

void buildModel(qv::Engine& engine, int slot) {
    qv::Model3_Init(engine, slot);
    qv::ModelSlot& m = *engine.state().modelSlots[slot];
    m.boneCount = kBones;
    m.motionCount = kMotions;
    m.boneKeyCapacity = kMotions;
    for (int motion = 0; motion < kMotions; ++motion) {
        m.motions[motion].defined = 1;
        m.motions[motion].length = kMotionLength;
    }
    for (int b = 0; b < kBones; ++b) {
        m.bones[b].parent = b == 0 ? 0 : (b - 1) / 2;
        m.boneRests[b].position = qv::Vec3{0.1f * (b % 7), 1.0f, 0.05f * (b % 3)};
        m.bones[b].keyTables.resize(kMotions);
        for (int motion = 0; motion < kMotions; ++motion) {
            qv::BoneKeyTable& t = m.bones[b].keyTables[motion];
            t.keys.resize(kKeysPerMotion);  // sized from the file, as the loader does
            t.keyCount = kKeysPerMotion;
            for (int k = 0; k < kKeysPerMotion; ++k) {
                const float a = 0.3f * static_cast<float>(k + b + motion);
                qv::BoneKey& key = t.keys[k];
                key.frame = k * (kMotionLength / kKeysPerMotion);
                key.position = b == 0 ? qv::Vec3{} : qv::Vec3{0.01f * k, 0, 0};
                key.rotation = qv::quaternionNormalize(qv::Quat{std::sin(a), 0.2f, std::cos(a), 1.0f});
                key.scale = qv::Vec3{1, 1, 1};
            }
        }
    }
    m.currentMotion = slot % kMotions;
}

struct Scene {
    qv::Engine engine{qv::Platform{}};
    Scene() {
        for (int i = 0; i < kModels; ++i) buildModel(engine, i);
        qv::buildBindMatrices(engine);
    }
    void nextFrame() {
        for (int i = 0; i < kModels; ++i) {
            qv::ModelSlot& m = *engine.state().modelSlots[i];
            m.currentFrame = (m.currentFrame + 1) % kMotionLength;
        }
    }
};

void BM_EvaluatePose(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.nextFrame();
        qv::evaluatePose(scene.engine);
        benchmark::ClobberMemory();
    }
    state.counters["bones/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kModels * kBones,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvaluatePose);

// Both model steps of the pass that run every frame: bind matrices, then the pose.
void BM_BindAndPose(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        scene.nextFrame();
        qv::buildBindMatrices(scene.engine);
        qv::evaluatePose(scene.engine);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BindAndPose);

// Baseline: one matrix product per bone of every model, written where the pose goes.
void BM_BaselineMatrixPerBone(benchmark::State& state) {
    Scene scene;
    qv::Matrix turn = qv::matrixRotationYDegrees(1);
    for (auto _ : state) {
        for (int i = 0; i < kModels; ++i) {
            qv::PoseWorkingSet& set = scene.engine.state().modelRuntimes[i]->pose;
            for (int b = 0; b < kBones; ++b) set.skinMatrices[b] = qv::matrixMultiply(set.bindMatrices[b], turn);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineMatrixPerBone);

}  // namespace
