#pragma once
// The small tool's modules (shared objects of ours that hold what links a heavy system library) lie in
// the executable's own folder (installed: PREFIX/lib/quorvane): found by its own path, never by a search
// path or the environment, and opened the first time a command needs one.
#include <string>
#include <utility>

namespace qv::tools {

struct OpenedModule {
    const void* table = nullptr;  // what the module's entry returned, checked for its version
    std::string why;              // why there is none
};

// Opens `fileName` beside the executable (kept open for the run) and calls its entry `entryName`,
// whose table starts with an int version that must equal `version`. A failure is said once on stderr
// as well as returned, so a command that only counts a failed decode still shows the cause.
OpenedModule openModuleBesideTool(const char* fileName, const char* entryName, int version);

// The same with the table as the module's own type.
template <typename Table>
struct TypedModule {
    const Table* table = nullptr;
    std::string why;
};
template <typename Table>
TypedModule<Table> openTypedModuleBesideTool(const char* fileName, const char* entryName, int version) {
    OpenedModule m = openModuleBesideTool(fileName, entryName, version);
    return {static_cast<const Table*>(m.table), std::move(m.why)};
}

}  // namespace qv::tools
