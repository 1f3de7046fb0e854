#pragma once
// The runtime's own effect texts, one per effect slot that has one (see effect_slots.h).
#include <string_view>

namespace qv {

// System/Bone.fx: technique "BoneRender" over the shading-type-4 vertex layout.
extern const std::string_view kBoneEffectText;

}  // namespace qv
