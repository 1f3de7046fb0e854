#pragma once
// The effect slots every effect user of the renderer shares: five (reload flag, effect) pairs, each
// loaded from its file under the data folder on its first use after a release, and released with the
// device's other objects when the device is lost or reset.
#include <array>
#include <cstdint>
#include <string_view>

namespace qv {

class EngineContext;
namespace gfx {
class Effect;
}

enum EffectSlotIndex : int {
    kEffectSlot2D = 0,          // System\HLSL_2D.fx: the 2D effect pass
    kEffectSlot3D = 1,          // System/HLSL_3D.fx: the 3D effect pipeline
    kEffectSlotBone = 2,        // System/Bone.fx: shading type 4
    kEffectSlotUnused = 3,      // no file
    kEffectSlotBumpGround = 4,  // BumpGround/BumpGround.fx: shading type 6
};
constexpr int kEffectSlotCount = 5;

struct EffectSlot {
    bool reload = true;            // load on the next use
    gfx::Effect* effect = nullptr;  // null while empty (not loaded yet, or the load failed)
    bool builtIn = false;          // the effect is the runtime's own, the file being in another format
    std::uint32_t loads = 0;       // successful loads so far: users that keep handles compare it
};

struct EffectSlots {
    std::array<EffectSlot, kEffectSlotCount> slots{};
    EffectSlots() = default;
    EffectSlots(const EffectSlots&) = delete;
    EffectSlots& operator=(const EffectSlots&) = delete;
    ~EffectSlots();  // releases what is still loaded
};

// The effect of `slot`, loaded first when its reload flag is set. A file in our effect format is built;
// a file in another format (an HLSL file from old content) gives the slot's built-in effect, said in
// the verbose log; any other failure shows the "ERROR" box (the compilation errors, else the path)
// and leaves the slot empty until the next release. Null when the slot is empty or out of range.
gfx::Effect* effectOf(EngineContext& engine, int slot);
// The slot record itself (null out of range), for users that keep handles looked up in its effect.
const EffectSlot* effectSlot(EngineContext& engine, int slot);

// Releases every loaded effect and sets every reload flag (at initialisation, device loss and reset).
void releaseEffects(EngineContext& engine);

// The file of a slot under the data folder, as the content names it ("System/Bone.fx"); empty for none.
std::string_view effectSlotFile(int slot);
// The runtime's own text for a slot, used when the slot's file is in another format, and shipped as
// the System folder's file; empty when the slot has none yet.
std::string_view builtInEffectText(int slot);

}  // namespace qv
