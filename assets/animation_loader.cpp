/*
 * Loads a 2D animation file into one of the engine's slots, and lets callers query, step and place
 * what a slot holds. A load goes through header, new record, version check, layout, images and
 * pivots, and that order decides what a failure leaves behind. Two separate states are kept per
 * slot: the record's own loaded field, and the engine's animationLoaded entry, which
 * animationActive reads. The setters reach the record through recordAt and do nothing when the
 * slot is out of range or empty.
 */
#include "assets/animation_loader.h"

#include <memory>

#include "assets/format_file.h"
#include "assets/texture_cache.h"
#include "assets/zka_reader.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "world/context.h"
#include "world/animation_slot.h"
#include "world/engine_state.h"

namespace qv {

namespace {

AnimationSlot* recordAt(const EngineContext& engine, int slot) {
    if (slot < 0 || slot >= kAnimationSlotCount) return nullptr;
    return engine.state().animationSlots[static_cast<std::size_t>(slot)].get();
}

}  // namespace

Result loadAnimationFile(EngineContext& engine, int slot, const std::string& sjisFileName) {
    if (slot < 0 || slot >= kAnimationSlotCount) {
        engine.notice("2D animation slot %d is outside 0..7: %s is not loaded", slot, sjisToUtf8(sjisFileName).c_str());
        return Result::failure(FailureKind::TooLarge, "2D animation slot " + std::to_string(slot) + " is outside 0..7");
    }
    std::string bytes;
    std::int32_t version = 0;
    // A failed read returns before the slot is touched, so an animation already held there stays.
    if (Result r = readFormatFile(engine, sjisFileName, "ＺＫＡ", readZkaHeader, bytes, version); !r) return r;

    // From here the slot holds a new record: a refused file leaves it empty and not loaded.
    EngineState& st = engine.state();
    auto& held = st.animationSlots[static_cast<std::size_t>(slot)];
    if (held) held->loaded = 0;
    held = std::make_unique<AnimationSlot>(slot);
    st.animationLoaded[static_cast<std::size_t>(slot)] = 1;
    if (Result r = checkFormatVersion(engine, "ＺＫＡ", sjisFileName, version, kZka2003, kZka2004050); !r) return r;
    if (version == kZka2003 || version == kZka2004 || version == kZka2004050) {
        // The layout is read into a separate record, so a broken file cannot leave half-read data
        // in the slot: the empty record made above stays there.
        auto fresh = std::make_unique<AnimationSlot>(slot);
        const Result read = readZkaLayout(bytes.data(), bytes.size(), version, *fresh);
        if (!read) {
            showWithFileName(engine, "ZKA ファイルが壊れているため読み込めません。\n" + read.message + "\n\n", sjisFileName);
            return read;
        }
        held = std::move(fresh);
    }
    // Versions between two supported ones read nothing: an empty animation that counts as loaded.
    AnimationSlot& a = *held;
    a.loaded = 1;
    a.fileName = sjisFileName;
    // The outcome of an image load is not looked at, so one failing image does not fail the
    // animation.
    for (int i = 0; i < a.imageCount(); ++i) {
        const std::string name = a.images[static_cast<std::size_t>(i)].name;
        loadAnimationImage(engine, slot, i, name);
    }
    // Files before 2004050 keep no usable pivots: each image turns about its centre.
    if (a.version <= kZka2004) {
        for (AnimationImage& image : a.images) {
            image.pivotX = image.width / 2;
            image.pivotY = image.height / 2;
        }
    }
    engine.resetClock();
    return Result::success();
}

void clearAnimationsLoaded(EngineContext& engine) {
    for (auto& a : engine.state().animationSlots)
        if (a) a->loaded = 0;
}

bool animationActive(const EngineContext& engine, int slot) {
    // The record test must come first: slot 8 gives null, and the && stops before the flag array
    // is indexed.
    return recordAt(engine, slot) && engine.state().animationLoaded[static_cast<std::size_t>(slot)] == 1;
}

void setAnimationFrame(EngineContext& engine, int slot, int frame) {
    if (AnimationSlot* a = recordAt(engine, slot)) a->currentFrame = frame;
}

void setAnimationPosition(EngineContext& engine, int slot, float x, float y) {
    if (AnimationSlot* a = recordAt(engine, slot)) {
        a->screenX = x;
        a->screenY = y;
    }
}

}  // namespace qv
