#pragma once
// The readers of foreign model formats. Each fills a model slot with a new full-capacity model through
// the one import road (import::runImport) and returns true when the file was read; a failure shows no
// message box, logs why and leaves the new empty model in the slot. Load model by extension calls
// them and then binds the bones.
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv {
class EngineContext;
namespace import {
struct ImportFormat;
}

// The import steps of a foreign format by file extension (dxf, lwo, mqo, mx, rok, x in any letter
// case); null for any other.
const import::ImportFormat* importFormatFor(std::string_view extension);

bool importMqo(EngineContext& engine, int slot, const std::string& path);
bool importLwo(EngineContext& engine, int slot, const std::string& path);
bool importDxf(EngineContext& engine, int slot, const std::string& path);
bool importRok(EngineContext& engine, int slot, const std::string& path);
bool importMx(EngineContext& engine, int slot, const std::string& path);
bool importX(EngineContext& engine, int slot, const std::string& path);

}  // namespace qv

namespace qv {
// The same readers over a file's bytes already in memory (`path` names the model), saying why a file
// was refused; used by the fuzz targets and benchmarks.
Result importMqoBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes);
Result importLwoBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes);
Result importDxfBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes);
Result importRokBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes);
Result importMxBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes);
Result importXBytes(EngineContext& engine, int slot, const std::string& path, std::string bytes);
}  // namespace qv
