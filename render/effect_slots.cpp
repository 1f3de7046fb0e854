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

bool loadSlot(EngineContext& engine, int slot, EffectSlot& s) {
    gfx::Device* device = engine.device();
    const std::string_view file = kSlotFiles[slot];
    if (!device || file.empty()) return false;
    const std::string path = engine.state().dataFolder + "/" + std::string(file);
    gfx::EffectError error;
    s.effect = gfx::CreateEffectFromFile(*device, path, &error);
    if (!s.effect && error.kind == gfx::EffectFailure::ForeignFormat) {
        const std::string_view builtIn = builtInEffectText(slot);
        if (!builtIn.empty()) {
            gfx::EffectError builtInError;
            s.effect = gfx::CreateEffectFromText(*device, builtIn, path + " (built in)", &builtInError);
            if (s.effect) {
                s.builtIn = true;
                engine.log("%s is not an effect file of this runtime (%s); its built-in effect is used instead",
                           path.c_str(), error.text.c_str());
            } else {
                engine.log("the built-in effect for %s does not build: %s", path.c_str(), builtInError.text.c_str());
                error = builtInError;
            }
        }
    }
    if (s.effect) {
        ++s.loads;
        return true;
    }
    engine.log("effect %s not loaded: %s", path.c_str(), error.text.empty() ? "(no text)" : error.text.c_str());
    showEffectError(engine, error.text.empty() ? path : error.text);
    return false;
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
