/*
 * Plays the 2D animation slots: frames are earned at the clock's rate, the frame reached gives
 * each layer a key and a fraction, and these are interpolated into layer values that finally
 * become world matrices. Each stage reads what the one before left in the layer, so the order is
 * advance, evaluate, compose. evaluateAnimationSlots searches the keys again itself, so it does
 * not depend on a whole frame having been earned in this pass.
 */
#include "anim/animation_slot_playback.h"

#include <algorithm>
#include <cmath>

#include "anim/advance_frames.h"
#include "anim/planar_matrix.h"
#include "anim/model_pools.h"
#include "world/catmull_rom.h"
#include "world/context.h"
#include "world/animation_slot.h"
#include "world/engine_state.h"
#include "world/truncate_to_int.h"
#include "world/key_search.h"
#include "base/math/matrix_ops.h"

namespace qv {

namespace {

LayerState stateOfKey(const AnimationKey& k) {
    return LayerState{k.flag, k.x, k.y, k.angle, k.scaleX, k.scaleY, k.image, k.red, k.green, k.blue, k.alpha};
}

// A colour channel between keys: truncated toward zero, then kept within 0..255.
std::int32_t channel(float value) { return std::clamp(truncateToInt(value), 0, 255); }

// A slot marked active but without a record is skipped and the walk goes on, unlike in the
// engine-wide composeLayerMatrices, which stops there.
template <class Each>
void forActiveSlots(EngineContext& engine, Each&& each) {
    EngineState& st = engine.state();
    for (int s = 0; s < kAnimationSlotCount; ++s)
        if (st.animationLoaded[static_cast<std::size_t>(s)] == 1 && st.animationSlots[static_cast<std::size_t>(s)])
            each(*st.animationSlots[static_cast<std::size_t>(s)]);
}

}  // namespace

void searchLayerKeys(AnimationSlot& a) {
    const std::int32_t length = a.motionLength(a.currentMotion);
    for (int i = 0; i < static_cast<int>(a.layers.size()); ++i) {
        AnimationLayer& layer = a.layers[static_cast<std::size_t>(i)];
        const auto& keys = a.keyList(i, a.currentMotion);
        keySearch(keys.data(), static_cast<int>(keys.size()), a.currentFrame, length, layer.currentKey, layer.fraction);
    }
}

void evaluateLayers(AnimationSlot& a) {
    for (int i = 0; i < static_cast<int>(a.layers.size()); ++i) {
        AnimationLayer& layer = a.layers[static_cast<std::size_t>(i)];
        const auto& keys = a.keyList(i, a.currentMotion);
        const int n = static_cast<int>(keys.size());
        if (n == 0) {
            // Without keys in this motion the layer falls back to default values instead of
            // holding those of the motion played before.
            layer.state = LayerState{};
            continue;
        }
        // The index is held inside this motion's list: key 7 of a list of 5 is read as key 4.
        const int k = std::clamp(static_cast<int>(layer.currentKey), 0, n - 1);
        if (n == 1) {
            layer.state = stateOfKey(keys[static_cast<std::size_t>(k)]);  // colours kept as they are
            continue;
        }
        // The curve runs from k1 at fraction 0 to k2 at fraction 1; k0 and k3 only shape its slope
        // at the ends.
        const KeyNeighbours nb = keyNeighbours(k, n);
        const AnimationKey &k0 = keys[static_cast<std::size_t>(nb.previous)], &k1 = keys[static_cast<std::size_t>(nb.current)],
                           &k2 = keys[static_cast<std::size_t>(nb.next)], &k3 = keys[static_cast<std::size_t>(nb.afterNext)];
        const float t = layer.fraction;
        const auto curve = [&](auto member) {
            return catmullRom(static_cast<float>(k0.*member), static_cast<float>(k1.*member), static_cast<float>(k2.*member),
                              static_cast<float>(k3.*member), t);
        };
        LayerState& s = layer.state;
        s.visible = k1.flag;  // visibility and the image switch at the key, without interpolation
        s.image = k1.image;
        s.x = curve(&AnimationKey::x);
        s.y = curve(&AnimationKey::y);
        s.angle = curve(&AnimationKey::angle);
        s.scaleX = curve(&AnimationKey::scaleX);
        s.scaleY = curve(&AnimationKey::scaleY);
        // A Catmull-Rom curve can overshoot its keys: 262.7 is cut to 262 and held at 255, -3.5
        // becomes -3 and then 0.
        s.red = channel(curve(&AnimationKey::red));
        s.green = channel(curve(&AnimationKey::green));
        s.blue = channel(curve(&AnimationKey::blue));
        s.alpha = channel(curve(&AnimationKey::alpha));
    }
}

void composeLayerMatrices(AnimationSlot& a) {
    const int count = static_cast<int>(a.layers.size());
    const bool noImages = a.images.empty();
    for (int i = 0; i < count; ++i) {
        AnimationLayer& layer = a.layers[static_cast<std::size_t>(i)];
        const LayerState& s = layer.state;
        // eulerWorldMatrix((x, y, 0), 0, 0, -angle, (scale x, scale y, 0)), written out.
        layer.local = i == 0 || noImages ? Matrix::identity() : planarMatrix(s.x, s.y, s.angle, s.scaleX, s.scaleY, 0);
    }
    // A second pass, because a parent may have a higher index than its child and the local
    // matrices must all be ready first.
    for (int i = 0; i < count; ++i) {
        AnimationLayer& layer = a.layers[static_cast<std::size_t>(i)];
        Matrix world = layer.local;
        int parent = layer.parent;
        // Layer 0 ends the climb, and nothing is lost since its local matrix is the identity. Of 3
        // layers where 1 and 2 name each other as parent, the climb stops after 3 multiplications.
        for (int steps = 0; parent > 0 && parent < count && steps < count; ++steps) {
            const AnimationLayer& up = a.layers[static_cast<std::size_t>(parent)];
            world = matrixMultiply(world, up.local);
            parent = up.parent;
        }
        layer.world = world;
    }
}

void advanceAnimationSlots(EngineContext& engine) {
    const float rate = engine.state().clock.rate;  // frames per pass: 1 but at another playback rate
    forActiveSlots(engine, [rate](AnimationSlot& a) {
        // At a rate of 0.5 the accumulator reaches 1 every second pass and one frame is played.
        // The empty wrap handler means the motion simply loops.
        advanceFrames(a.currentFrame, a.accumulator, a.motionLength(a.currentMotion), rate, [&a] { searchLayerKeys(a); },
                      [] {});
    });
}

void evaluateAnimationSlots(EngineContext& engine) {
    forActiveSlots(engine, [](AnimationSlot& a) {
        searchLayerKeys(a);
        evaluateLayers(a);
    });
}

void composeLayerMatrices(EngineContext& engine) {
    EngineState& st = engine.state();
    for (int s = 0; s < kAnimationSlotCount; ++s) {
        if (st.animationLoaded[static_cast<std::size_t>(s)] != 1) continue;
        AnimationSlot* a = st.animationSlots[static_cast<std::size_t>(s)].get();
        if (!a) break;  // the walk ends at an active slot without a record
        composeLayerMatrices(*a);
    }
}

}  // namespace qv
