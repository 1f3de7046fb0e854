#pragma once
// ZKV movies as JSON: the stored form (every field as written, so that `pack` gives back the same
// bytes) and what the player makes of a movie at a frame.
#include <nlohmann/json.hpp>
#include <string>

#include "movie/zkv_file.h"

namespace qv {
struct MovieItem;
}

namespace qv::tools {

// The movie as stored. raw = true keeps what the bytes hold exactly (texts that are not clean
// Shift-JIS as hex, lengths of empty texts, floats that are not finite as their bits); raw = false adds
// the kind names and the frame count played and gives every text as UTF-8.
nlohmann::json zkvToJson(const ZkvFile& file, bool raw);
// The stored form back; false with the reason when the JSON does not describe a movie.
bool zkvFromJson(const nlohmann::json& j, ZkvFile& file, std::string& error);

// The item's place at the current frame: currentKey, nextKey, fraction, the interpolated values and
// its motion-frame table's entry at `frame`.
nlohmann::json movieItemStateToJson(const MovieItem& item, int frame);

const char* movieKindName(std::int32_t kind);

}  // namespace qv::tools
