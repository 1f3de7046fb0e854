#pragma once
// `pack`: the bytes of the file a stored-form JSON describes, by the format it names ("format": "zka" or
// "zkb"; a JSON without one is a ZKV movie, as inspect MOVIE.zkv --raw prints it).
#include <nlohmann/json.hpp>
#include <string>

namespace qv::tools {

bool packStoredJson(const nlohmann::json& j, std::string& bytes, std::string& error);

}  // namespace qv::tools
