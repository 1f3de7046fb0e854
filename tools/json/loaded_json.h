#pragma once
// Records as the engine holds them once a file is loaded (`inspect --loaded`): the defaults a file
// leaves in place are shown too, where the stored forms show only what the file gave.
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/json/json_stream.h"

namespace qv {
struct AnimationSlot;
struct EngineState;
}

namespace qv::tools {

// The movie world after loading: header, state, loaded flag, and every item in play (the fresh movie's
// items when the file gave none) with its key record size and every key in use. Each model or flat
// figure item's motion-frame table (a frame count long) is left as a marker of `arrays`, for
// writeJsonWithArrays: the state must outlive the writing.
nlohmann::json loadedMovieToJson(const EngineState& state, std::vector<StreamedArray>& arrays);

// The animation record of a slot: every layer's key list for every motion, the default single key
// where the file gave none; `active` is the slot's active flag.
nlohmann::json loadedAnimationToJson(const AnimationSlot& animation, bool active);

}  // namespace qv::tools
