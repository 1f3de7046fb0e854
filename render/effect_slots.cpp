/*
 * Loads each shared effect on first use and hands out the same object until the next release.
 * effectOf does the loading, driven by the slot's reload flag; effectSlot only exposes the record,
 * whose load count tells users when their handles are out of date. releaseEffects empties the
 * slots and arms the flags again.
 */
#include "render/effect_slots.h"

#include <string>

#include "base/gfx/effect.h"
#include "render/builtin_effects.h"
#include "render/renderer_state.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

namespace {

// File patterns under the data folder, as the content addresses them.
constexpr std::string_view kSlotFiles[kEffectSlotCount] = {
    "System\\HLSL_2D.fx", "System/HLSL_3D.fx", "System/Bone.fx", "", "BumpGround/BumpGround.fx",
};

void showEffectError(EngineContext& engine, const std::string& text) {
    // The effect's own box: caption "ERROR", no owner window.
    if (engine.platform().messages) engine.platform().messages->show(text, "ERROR");
    engine.resetClock();
}

// A slot that fails to load stays empty; its failure has been shown.
void loadSlot(EngineContext& engine, int slot, EffectSlot& s) {
    gfx::Device* device = engine.device();
    const std::string_view file = kSlotFiles[slot];
    // effectOf has already cleared the reload flag, so a call made without a device leaves the
    // slot empty until the next releaseEffects.
    if (!device || file.empty()) return;
    const std::string path = engine.state().dataFolder + "/" + std::string(file);
    Result result = gfx::CreateEffectFromFile(*device, path, gfx::EffectSources{engine.platform().shaders}, s.effect);
    // Only a foreign format falls back to the built-in text; a file in the right format with
    // errors in it goes on to the error box.
    if (!s.effect && result.kind == gfx::kForeignEffectFormat) {
        const std::string_view builtIn = builtInEffectText(slot);
        if (!builtIn.empty()) {
            Result builtInResult = gfx::CreateEffectFromText(*device, builtIn, path + " (built in)", s.effect);
            if (s.effect) {
                s.builtIn = true;
                engine.log("%s is not an effect file of this runtime (%s); its built-in effect is used instead",
                           path.c_str(), result.message.c_str());
            } else {
                engine.log("the built-in effect for %s does not build: %s", path.c_str(), builtInResult.message.c_str());
                // The box below then shows why the built-in text failed, not that the file's
                // format was foreign.
                result = std::move(builtInResult);
            }
        }
    }
    if (s.effect) {
        ++s.loads;
        return;
    }
    // A file that could not be read has no text of its own: its message is the path.
    const bool unread = result.kind == FailureKind::NotFound || result.kind == FailureKind::Unreadable;
    engine.log("effect %s not loaded: %s", path.c_str(), unread ? "(no text)" : result.message.c_str());
    showEffectError(engine, result.message);
}

}  // namespace

EffectSlots::~EffectSlots() {
    for (EffectSlot& s : slots)
        if (s.effect) s.effect->Release();
}

gfx::Effect* effectOf(EngineContext& engine, int slot) {
    if (slot < 0 || slot >= kEffectSlotCount) return nullptr;
    EffectSlot& s = rendererState(engine).effects.slots[slot];
    if (s.reload) {
        // Cleared before the attempt, so a broken file is tried, and its error box shown, once per
        // release and not on every use.
        s.reload = false;
        loadSlot(engine, slot, s);
    }
    return s.effect;
}

const EffectSlot* effectSlot(EngineContext& engine, int slot) {
    if (slot < 0 || slot >= kEffectSlotCount) return nullptr;
    return &rendererState(engine).effects.slots[slot];
}

void releaseEffects(EngineContext& engine) {
    // The load count is left alone: were it reset, the next load could repeat a number that users
    // have stored, and they would keep handles into the released effect.
    for (EffectSlot& s : rendererState(engine).effects.slots) {
        if (s.effect) s.effect->Release();
        s.effect = nullptr;
        s.builtIn = false;
        s.reload = true;
    }
}

std::string_view effectSlotFile(int slot) {
    return slot >= 0 && slot < kEffectSlotCount ? kSlotFiles[slot] : std::string_view{};
}

}  // namespace qv
