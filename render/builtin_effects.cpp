#include "render/builtin_effects.h"

#include "render/effect_slots.h"

namespace qv {

const std::string_view kBoneEffectText = "";

std::string_view builtInEffectText(int slot) {
    switch (slot) {
        case kEffectSlotBone: return kBoneEffectText;
        default: return {};
    }
}

}  // namespace qv
