#pragma once
// `pack`: the bytes of the file a stored-form JSON describes, by the format it names ("format": "zka" or
// "zkb"; a JSON without one is a ZKV movie, as inspect MOVIE.zkv --raw prints it).
#include <nlohmann/json.hpp>
#include <string>

#include "base/result.h"

namespace qv::tools {

Result packStoredJson(const nlohmann::json& j, std::string& bytes);

}  // namespace qv::tools
