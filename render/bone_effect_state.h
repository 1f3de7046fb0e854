#pragma once
// What shading type 4 keeps between draws: the Bone.fx handles of the loaded effect, the matrix array
// handed to "matWorld" (sized once to the array's bound), the effect time, and what was said once.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gfx/effect.h"
#include "world/model_slot.h"

namespace qv {

struct WeldedVertexSet;

struct BoneEffectState {
    std::uint32_t loadsSeen = 0;  // the slot's load count the handles were looked up for
    bool usable = false;          // technique "BoneRender" and "matWorld" found
    gfx::TechniqueHandle technique;
    gfx::ParameterHandle matWorld, viewProj, fTime, world;
    std::uint32_t bound = 0;  // matrices "matWorld" accepts
    std::vector<Matrix> matrices;
    float boneEffectTime = 0.0f;  // +0.01 at every type-4 draw, never reset: +0.01 at every type-4 draw, never reset
    bool saidNoEffect = false;
    // Per model slot: whether the bones of its welded set fit, for the set it was worked out for.
    struct Fit {
        std::weak_ptr<WeldedVertexSet> set;
        std::int32_t boneCount = -1;
        std::uint32_t bound = 0;
        bool fits = false;
    };
    std::array<Fit, kModelSlotCount> fit{};
};

}  // namespace qv
