#include "assets/animation_loader.h"

#include <memory>

#include "assets/texture_cache.h"
#include "assets/zka_reader.h"
#include "platform/fs/path_resolver.h"
#include "platform/fs/sjis.h"
#include "world/context.h"

namespace qv {

namespace {

void show(EngineContext& engine, const std::string& lead, const std::string& sjisPath, const std::string& tail = {}) {
    engine.showMessage(lead + sjisToUtf8(sjisPath) + tail);
}

AnimationSlot* recordAt(const EngineContext& engine, int slot) {
    if (slot < 0 || slot >= kAnimationSlotCount) return nullptr;
    return engine.state().animationSlots[static_cast<std::size_t>(slot)].get();
}

}  // namespace

bool loadAnimation(EngineContext& engine, int slot, const std::string& sjisFileName) {
    if (slot < 0 || slot >= kAnimationSlotCount) {
        engine.notice("2D animation slot %d is outside 0..7: %s is not loaded", slot, sjisToUtf8(sjisFileName).c_str());
        return false;
    }
    if (sjisFileName.empty()) {
        engine.showMessage("ファイル名が指定されていません。");
        return false;
    }
    std::string bytes;
    if (!readContentFile(sjisFileName, bytes)) {
        show(engine, "", sjisFileName, " を開くことができませんでした。");
        return false;
    }
    std::int32_t version = 0;
    if (!readZkaHeader(bytes.data(), bytes.size(), version)) {
        show(engine, "", sjisFileName, " は、ＺＫＡ形式ではありません。");
        return false;
    }

    // From here the slot holds a new record: a refused file leaves it empty and not loaded.
    EngineState& st = engine.state();
    auto& held = st.animationSlots[static_cast<std::size_t>(slot)];
    if (held) held->loaded = 0;
    held = std::make_unique<AnimationSlot>(slot);
    st.animationLoaded[static_cast<std::size_t>(slot)] = 1;
    if (version < kZka2003) {
        show(engine, "ＺＫＡ形式のバージョンが古いので\n読み込むことができません。\n\n", sjisFileName);
        return false;
    }
    if (version > kZka2004050) {
        show(engine, "ＺＫＡ形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n",
             sjisFileName);
        return false;
    }
    if (version == kZka2003 || version == kZka2004 || version == kZka2004050) {
        auto fresh = std::make_unique<AnimationSlot>(slot);
        const Result read = readZkaLayout(bytes.data(), bytes.size(), version, *fresh);
        if (!read) {
            show(engine, "ZKA ファイルが壊れているため読み込めません。\n" + read.message + "\n\n", sjisFileName);
            return false;
        }
        held = std::move(fresh);
    }
    // Versions between two supported ones read nothing: an empty animation that counts as loaded.
    AnimationSlot& a = *held;
    a.loaded = 1;
    a.fileName = sjisFileName;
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
    return true;
}

void clearAnimationsLoaded(EngineContext& engine) {
    for (auto& a : engine.state().animationSlots)
        if (a) a->loaded = 0;
}

bool animationActive(const EngineContext& engine, int slot) {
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
