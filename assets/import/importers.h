#pragma once
// The readers of foreign model formats. Each fills a model slot with a new full-capacity model and
// returns true when the file was read; a failure is silent (a diagnostic line says why) and leaves
// the new empty model in the slot. Load model by extension calls them and then binds the bones.
#include <string>

namespace qv {
class Engine;

bool importMqo(Engine& engine, int slot, const std::string& path);
bool importLwo(Engine& engine, int slot, const std::string& path);
bool importDxf(Engine& engine, int slot, const std::string& path);
bool importRok(Engine& engine, int slot, const std::string& path);
bool importMx(Engine& engine, int slot, const std::string& path);
bool importX(Engine& engine, int slot, const std::string& path);

}  // namespace qv

namespace qv {
// The same readers over a file's bytes already in memory (`path` names the model); used by the fuzz
// targets and benchmarks.
bool importMqoBytes(Engine& engine, int slot, const std::string& path, std::string bytes);
bool importLwoBytes(Engine& engine, int slot, const std::string& path, std::string bytes);
bool importDxfBytes(Engine& engine, int slot, const std::string& path, std::string bytes);
bool importRokBytes(Engine& engine, int slot, const std::string& path, std::string bytes);
bool importMxBytes(Engine& engine, int slot, const std::string& path, std::string bytes);
}  // namespace qv
