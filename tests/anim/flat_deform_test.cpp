// The figures' deformation eight positions at a time against one at a time, and figures shared among
// threads against one thread: the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "anim/flat_deform.h"
#include "anim/flat_model_playback.h"
#include "anim/skinning.h"
#include "core/engine.h"
#include "world/engine_state.h"
#include "world/flat_model_slot.h"

namespace qv {
namespace {

bool sameBits(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vec2)) == 0);
}

TEST(FlatDeform, EightAtATimeGivesTheBitsOfOneByOne) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-300.0f, 300.0f);
    std::vector<FlatBoneSkin> skins(kFlatBoneCapacity + 1);
    for (int b = 0; b < kFlatBoneCapacity; ++b)
        skins[b] = FlatBoneSkin{value(random), value(random), value(random) / 100, value(random) / 100, value(random) / 100,
                                value(random) / 100, value(random), value(random)};
    // Weights on both sides of the blend's bounds, and ones no blend takes; bones past the usable
    // ones and past the capacity take the identity bone.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float weights[] = {0.0f, 1.0f, 0.5f, -0.0f, 1e-30f, 0.99999994f, 1.0000001f, -2.0f, 3.0f, nan, inf, -inf, 0.3f};
    const std::uint16_t bones[] = {0, 1, 63, 99, 100, 127, 128, 65535};
    for (int usable : {0, 1, 100, kFlatBoneCapacity}) {
        for (std::size_t count : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{203}}) {
            std::vector<Vec2> rest(count);
            std::vector<FlatVertexWeight> w(count);
            for (std::size_t v = 0; v < count; ++v) {
                rest[v] = Vec2{value(random), value(random)};
                w[v] = FlatVertexWeight{bones[random() % std::size(bones)], bones[random() % std::size(bones)],
                                        weights[random() % std::size(weights)], 0};
            }
            std::vector<Vec2> wide(count, Vec2{-1, -1}), single(count, Vec2{-2, -2});
            deformFlatPositions(skins.data(), usable, rest.data(), w.data(), wide.data(), count);
            deformFlatPositionsOneByOne(skins.data(), usable, rest.data(), w.data(), single.data(), count);
            EXPECT_TRUE(sameBits(wide, single)) << usable << " usable bones, " << count << " positions";
        }
    }
}

// 32 figures of moving bones: evaluated by the pass with its helper threads and with this thread alone.
TEST(FlatDeform, FiguresSharedAmongThreadsMoveAsOnOneThread) {
    auto positionsAfter = [](int threads) {
        Engine engine{Platform{}};
        setSkinningThreads(engine, threads);
        for (int s = 0; s < kZkbSlotCount; ++s) {
            auto f = std::make_unique<FlatModelSlot>();
            f->motions[0].length = 90;
            f->bones.assign(40, FlatBone{});
            for (int b = 0; b < 40; ++b) {
                f->bones[b].parent = b == 0 ? 0 : (b - 1) / 2;
                f->bones[b].rest = FlatBoneRest{3.0f + s, 1.0f, 7.0f * (b % 4), 1, 1};
                f->bones[b].keyLists.resize(1);
                for (int k = 0; k < 4; ++k)
                    f->bones[b].keyLists[0].push_back(FlatBoneKey{k * 20, 0.5f * k, 0, std::sin(0.3f * (k + b + s)) * 40, 1, 1});
            }
            for (int v = 0; v < 1000; ++v) {
                f->positions.push_back(Vec2{static_cast<float>(v % 40), static_cast<float>(v / 40)});
                f->weights.push_back(FlatVertexWeight{static_cast<std::uint16_t>(v % 40),
                                                      static_cast<std::uint16_t>((v * 3) % 45), v % 4 == 0 ? 1.0f : 0.7f, 0});
            }
            f->skinnedPositions = f->positions;
            f->currentFrame = 13 + s;
            f->loaded = 1;
            engine.state().zkbSlots[s] = std::move(f);
            engine.state().zkbLoaded[s] = 1;
        }
        evaluateFlatModels(engine);
        std::vector<Vec2> all;
        int moved = 0;
        for (auto& f : engine.state().zkbSlots) {
            all.insert(all.end(), f->skinnedPositions.begin(), f->skinnedPositions.end());
            for (std::size_t v = 0; v < f->positions.size(); ++v)
                moved += f->skinnedPositions[v].x != f->positions[v].x || f->skinnedPositions[v].y != f->positions[v].y;
        }
        // The bones moved the figures: with every position at rest the comparison would show nothing.
        EXPECT_GT(moved, kZkbSlotCount * 500);
        return all;
    };
    const std::vector<Vec2> shared = positionsAfter(4), alone = positionsAfter(1);
    ASSERT_EQ(shared.size(), std::size_t{kZkbSlotCount} * 1000);
    EXPECT_TRUE(sameBits(shared, alone));
}

// The keys are searched once a frame: by the evaluation for an active figure, by the advance for one
// that is held but not active. Either way they are those of the frame the figure stands on.
TEST(FlatDeform, EveryHeldFigureHasTheKeysOfItsFrameAfterAPass) {
    Engine engine{Platform{}};
    for (int s : {0, 1}) {
        auto f = std::make_unique<FlatModelSlot>();
        f->motions[0].length = 90;
        f->bones.assign(3, FlatBone{});
        for (FlatBone& b : f->bones) {
            b.keyLists.resize(1);
            for (int k = 0; k < 5; ++k) b.keyLists[0].push_back(FlatBoneKey{k * 7, 1.0f * k, 0, 0, 1, 1});
        }
        engine.state().zkbSlots[s] = std::move(f);
        engine.state().zkbLoaded[s] = s == 0 ? 1 : 0;
    }
    for (int pass = 0; pass < 17; ++pass) {
        advanceFlatModels(engine);
        evaluateFlatModels(engine);
    }
    for (int s : {0, 1}) {
        const FlatModelSlot& f = *engine.state().zkbSlots[s];
        ASSERT_EQ(f.currentFrame, 17);
        for (const FlatBone& b : f.bones) {
            EXPECT_EQ(b.currentKey, 2) << "slot " << s;  // keys at 14 and 21
            EXPECT_FLOAT_EQ(b.fraction, 3.0f / 7.0f) << "slot " << s;
        }
    }
}

}  // namespace
}  // namespace qv
