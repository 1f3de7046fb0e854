#pragma once
#include <string>

namespace qv {
class Engine;
// Loads a model file into a model slot by its extension (ZKP and the imported formats).
bool loadModelByExtension(Engine& engine, int slot, const std::string& sjisFileName);
}  // namespace qv
