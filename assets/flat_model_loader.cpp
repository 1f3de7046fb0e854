/*
 * Loads flat bone figures into the engine's slots, releases them, and passes on the motion, frame
 * and placement that callers set. A load does its checks and reads the whole layout before the
 * slot changes, then marks the slot active, loads the textures in use and requests a rebuild. The
 * figure record and the engine's zkbLoaded entry are set and cleared together, and flatModelActive
 * needs both. Accessors go through recordAt, so an out-of-range or empty slot gives false or 0,
 * and setters ignore it.
 */
#include "assets/flat_model_loader.h"

#include <memory>

#include "assets/format_file.h"
#include "assets/texture_cache.h"
#include "assets/zkb_reader.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "world/context.h"
#include "world/flat_model_slot.h"
#include "world/engine_state.h"

namespace qv {

namespace {

// The slot keeps ownership: the pointer is good only until the slot is loaded again or released,
// so callers here fetch it anew on each call.
FlatModelSlot* recordAt(const EngineContext& engine, int slot) {
    if (slot < 0 || slot >= kZkbSlotCount) return nullptr;
    return engine.state().zkbSlots[static_cast<std::size_t>(slot)].get();
}

}  // namespace

Result loadFlatModelFile(EngineContext& engine, int slot, const std::string& sjisFileName) {
    if (slot < 0 || slot >= kZkbSlotCount) {
        engine.notice("flat figure slot %d is outside 0..31: %s is not loaded", slot, sjisToUtf8(sjisFileName).c_str());
        return Result::failure(FailureKind::TooLarge, "flat figure slot " + std::to_string(slot) + " is outside 0..31");
    }
    std::string bytes;
    std::int32_t version = 0;
    if (Result r = readFormatFile(engine, sjisFileName, "ＺＫＢ", readZkbHeader, bytes, version); !r) return r;
    // Unlike the animation loader, the version is checked before the slot is touched, so a refused
    // file leaves the earlier figure in place and active.
    if (Result r = checkFormatVersion(engine, "ＺＫＢ", sjisFileName, version, kZkb2004, kZkb2004020); !r) return r;
    EngineState& st = engine.state();
    auto& held = st.zkbSlots[static_cast<std::size_t>(slot)];
    if (version == kZkb2004 || version == kZkb2004020) {
        // Read whole before it replaces anything: a broken file leaves the slot as it was.
        auto fresh = std::make_unique<FlatModelSlot>();
        const Result read = readZkbLayout(bytes.data(), bytes.size(), *fresh);
        if (!read) {
            showWithFileName(engine, "ZKB ファイルが壊れているため読み込めません。\n" + read.message + "\n\n", sjisFileName);
            return read;
        }
        fresh->loaded = 1;
        held = std::move(fresh);
    } else if (!held) {
        // A version between the two supported ones reads nothing and keeps what the slot holds.
        return Result::failure(FailureKind::Unsupported,
                               "version " + std::to_string(version) + " lies between the known ones; nothing is read");
    }
    FlatModelSlot& f = *held;
    st.zkbLoaded[static_cast<std::size_t>(slot)] = 1;
    f.fileName = sjisFileName;
    f.fillMode = 2;
    for (int t = 0; t < static_cast<int>(f.textures.size()); ++t) {
        // Entries not marked in use are passed over, but t still counts them, so the index handed
        // on matches the entry's place in the table.
        if (f.textures[static_cast<std::size_t>(t)].inUse != 1) continue;
        const std::string name = f.textures[static_cast<std::size_t>(t)].fileName;
        loadFlatModelTexture(engine, slot, t, name);
    }
    f.rebuild = 1;
    engine.resetClock();
    return Result::success();
}

void releaseFlatModels(EngineContext& engine) {
    EngineState& st = engine.state();
    for (int i = 0; i < kZkbSlotCount; ++i) {
        st.zkbSlots[static_cast<std::size_t>(i)].reset();
        st.zkbLoaded[static_cast<std::size_t>(i)] = 0;
    }
}

bool flatModelActive(const EngineContext& engine, int slot) {
    return recordAt(engine, slot) && engine.state().zkbLoaded[static_cast<std::size_t>(slot)] == 1;
}

int flatModelMotionLength(const EngineContext& engine, int slot, int motion) {
    const FlatModelSlot* f = recordAt(engine, slot);
    // The index is held against both the stated count and the motions really present: with
    // motionCount 5 and 3 motions, motion 4 returns 0 instead of reading past the end.
    if (!f || motion < 0 || motion >= f->motionCount || motion >= static_cast<int>(f->motions.size())) return 0;
    return f->motions[static_cast<std::size_t>(motion)].length;
}

void setFlatModelMotion(EngineContext& engine, int slot, int motion) {
    FlatModelSlot* f = recordAt(engine, slot);
    // An index outside 0..motionCount-1 leaves the current motion as it was. The current frame is
    // not reset by a change of motion; setFlatModelFrame sets it separately.
    if (f && motion >= 0 && motion < f->motionCount) f->currentMotion = motion;
}

void setFlatModelFrame(EngineContext& engine, int slot, int frame) {
    if (FlatModelSlot* f = recordAt(engine, slot)) f->currentFrame = frame;
}

void setFlatModelPlacement(EngineContext& engine, int slot, float x, float y, float angle, float scaleX, float scaleY) {
    if (FlatModelSlot* f = recordAt(engine, slot)) {
        f->displayX = x;
        f->displayY = y;
        f->displayAngle = angle;
        f->displayScaleX = scaleX;
        f->displayScaleY = scaleY;
    }
}

}  // namespace qv
