#pragma once
// JSON pictures of the script store and of the records a program changes.
#include <nlohmann/json.hpp>

#include "script/script_store.h"

namespace qv {
struct EngineState;
}

namespace qv::tools {

// A real as JSON: a number when finite, else "inf", "-inf" or "nan".
nlohmann::json realJson(float value);
// A Shift-JIS text as UTF-8.
std::string textJson(const char* sjis);

nlohmann::json storeJson(const ScriptStore& store);
nlohmann::json runtimeJson(const ScriptStore& store);
nlohmann::json objectJson(const EngineState& st, int index);
nlohmann::json modelJson(const EngineState& st, int index);

}  // namespace qv::tools
