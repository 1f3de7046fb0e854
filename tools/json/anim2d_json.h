#pragma once
// 2D animations and flat figures as JSON, for `quorvane-tool inspect`.
#include <nlohmann/json.hpp>

namespace qv {
struct AnimationSlot;
struct FlatModelSlot;
}

namespace qv::tools {

// Everything the record holds from its file (names as UTF-8).
nlohmann::json animationToJson(const AnimationSlot& animation);
// The animation's images: name, pivot, size and whether a texture was made.
nlohmann::json animationImagesToJson(const AnimationSlot& animation);
// Every layer's current key, values and world matrix (after evaluation and composition).
nlohmann::json layerStatesToJson(const AnimationSlot& animation);

nlohmann::json flatModelToJson(const FlatModelSlot& figure);
// Every bone's values, bind and animated matrices, and the deformed positions (after evaluation).
nlohmann::json flatPoseToJson(const FlatModelSlot& figure);

}  // namespace qv::tools
