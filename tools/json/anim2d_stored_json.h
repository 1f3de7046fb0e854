#pragma once
// 2D animations (ZKA) and flat figures (ZKB) in the stored form: every field as the file holds it, so
// that `pack` gives back the same bytes (`inspect FILE --raw`). The form names its format ("zka" or
// "zkb") so one pack command serves every format.
#include <nlohmann/json.hpp>
#include <string>

#include "assets/zka_reader.h"
#include "assets/zkb_reader.h"

namespace qv {
struct AnimationSlot;
struct FlatModelSlot;
}

namespace qv::tools {

// The record and what the reader kept, as read by readZka / readZkb (the version is the kept one).
nlohmann::json zkaToStoredJson(const AnimationSlot& animation, const ZkaStoredExtras& kept);
nlohmann::json zkbToStoredJson(const FlatModelSlot& figure, const ZkbStoredExtras& kept);

// The file's bytes that the stored form describes; false with the reason when it describes no file
// the engine reads (the written bytes are checked by the reader).
bool zkaFromStoredJson(const nlohmann::json& j, std::string& bytes, std::string& error);
bool zkbFromStoredJson(const nlohmann::json& j, std::string& bytes, std::string& error);

}  // namespace qv::tools
