// One frame of the 2D kinds as the animation pass runs it: 8 ZKA slots of 8 layers advanced, evaluated
// and composed, and 32 ZKB figures of 128 bones and 2,000 vertices advanced, evaluated and deformed.
// The baseline is a plain pass over the same data that reads each key and each vertex once.
#include <benchmark/benchmark.h>

#include "bench/support/counting_new.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "anim/animation_slot_playback.h"
#include "anim/flat_model_playback.h"
#include "core/engine.h"
#include "world/engine_state.h"
#include "world/animation_slot.h"
#include "world/flat_model_slot.h"

namespace {

// Two builders write synthetic layers, bones and vertices straight into the engine state, and
// Scene runs them over both slot tables as it is constructed. Each benchmark makes its own Scene
// before its timed loop, so building is not measured. The frame benchmark advances both kinds
// before it evaluates them and composes the layer matrices last, on an engine that keeps its state
// from one iteration to the next. The baseline calls none of these passes and walks the same
// containers directly.
constexpr int kLayers = 8;
constexpr int kLayerKeys = 8;
constexpr int kBones = 128;
constexpr int kBoneKeys = 8;
constexpr int kVertices = 2000;
constexpr int kLength = 120;

void buildAnimation(qv::EngineState& st, int slot) {
    auto a = std::make_unique<qv::AnimationSlot>(slot);
    a->images.resize(2);
    a->motions[0].length = kLength;
    a->layers.assign(kLayers, qv::AnimationLayer{});
    a->layerCount = kLayers;
    for (int l = 1; l < kLayers; ++l) {
        qv::AnimationLayer& layer = a->layers[l];
        layer.defined = 1;
        // Halving keeps a parent's index below its child's: layer 7 hangs from 3, 3 from 1, and 1
        // from layer 0, which the loop leaves at its defaults.
        layer.parent = l / 2;
        layer.keyLists.resize(1);
        for (int k = 0; k < kLayerKeys; ++k) {
            qv::AnimationKey key;
            // Keys fall 120 / 8 = 15 frames apart, at 0, 15 and so on to 105, so the last 15
            // frames of the motion have no later key.
            key.frame = k * (kLength / kLayerKeys);
            key.x = 3.0f * k, key.y = 2.0f * l, key.angle = 10.0f * k;
            key.red = 30 * k;
            layer.keyLists[0].push_back(key);
        }
    }
    a->loaded = 1;
    st.animationSlots[slot] = std::move(a);
    st.animationLoaded[slot] = 1;
}

void buildFigure(qv::EngineState& st, int slot) {
    auto f = std::make_unique<qv::FlatModelSlot>();
    f->motions[0].length = kLength;
    f->bones.assign(kBones, qv::FlatBone{});
    for (int b = 0; b < kBones; ++b) {
        qv::FlatBone& bone = f->bones[b];
        // A binary tree with bone 0 as its own parent: bone 127 reaches the root in seven steps,
        // through 63, 31, 15, 7, 3 and 1.
        bone.parent = b == 0 ? 0 : (b - 1) / 2;
        bone.rest = qv::FlatBoneRest{4.0f, 1.0f, 2.0f * (b % 5), 1, 1};
        bone.keyLists.resize(1);
        for (int k = 0; k < kBoneKeys; ++k)
            bone.keyLists[0].push_back(qv::FlatBoneKey{k * (kLength / kBoneKeys), 0.1f * k, 0, std::sin(0.7f * (k + b)) * 20, 1, 1});
    }
    for (int v = 0; v < kVertices; ++v) {
        f->positions.push_back(qv::Vec2{static_cast<float>(v % 50), static_cast<float>(v / 50)});
        // Vertex 100 names bones 100 and 700 % 128 = 60 with weight 0.6; every third vertex gets
        // weight 1.
        f->weights.push_back(qv::FlatVertexWeight{static_cast<std::uint16_t>(v % kBones),
                                                  static_cast<std::uint16_t>((v * 7) % kBones), v % 3 == 0 ? 1.0f : 0.6f, 0});
    }
    // Gives the output array its full size, which the baseline needs because it writes by index.
    f->skinnedPositions = f->positions;
    f->loaded = 1;
    st.zkbSlots[slot] = std::move(f);
    st.zkbLoaded[slot] = 1;
}

struct Scene {
    qv::Engine engine{qv::Platform{}};
    Scene() {
        for (int s = 0; s < qv::kAnimationSlotCount; ++s) buildAnimation(engine.state(), s);
        for (int s = 0; s < qv::kZkbSlotCount; ++s) buildFigure(engine.state(), s);
    }
};

void BM_Anim2dFrame(benchmark::State& state) {
    Scene scene;
    // Read after the scene is built, so that only allocations from here on are divided among the
    // frames.
    const long before = qv::bench::allocationCount.load();
    for (auto _ : state) {
        qv::advanceAnimationSlots(scene.engine);
        qv::advanceFlatModels(scene.engine);
        qv::evaluateAnimationSlots(scene.engine);
        qv::evaluateFlatModels(scene.engine);
        qv::composeLayerMatrices(scene.engine);
        benchmark::ClobberMemory();
    }
    state.counters["allocations/frame"] =
        static_cast<double>(qv::bench::allocationCount.load() - before) / static_cast<double>(std::max<long>(1, state.iterations()));
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * qv::kZkbSlotCount * kVertices,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Anim2dFrame);

// Baseline: every key of the playing motion read once, every vertex read and written once.
void BM_BaselineReadKeysAndVertices(benchmark::State& state) {
    Scene scene;
    qv::EngineState& st = scene.engine.state();
    for (auto _ : state) {
        float sum = 0;
        for (auto& a : st.animationSlots)
            for (const qv::AnimationLayer& layer : a->layers)
                for (const auto& list : layer.keyLists)
                    for (const qv::AnimationKey& k : list) sum += k.x + k.y + k.angle + k.scaleX + k.scaleY + k.red;
        for (auto& f : st.zkbSlots) {
            // Index 0 exists because buildFigure gives each bone one key list.
            for (const qv::FlatBone& bone : f->bones)
                for (const qv::FlatBoneKey& k : bone.keyLists[0]) sum += k.x + k.y + k.angle + k.scaleX + k.scaleY;
            // The tiny share of sum ties the written vertices to the key reads, so the compiler
            // cannot drop those; reading positions and writing skinnedPositions keeps the input
            // unchanged between iterations.
            for (std::size_t v = 0; v < f->positions.size(); ++v)
                f->skinnedPositions[v] = qv::Vec2{f->positions[v].x + sum * 1e-9f, f->positions[v].y};
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BaselineReadKeysAndVertices);

}  // namespace

