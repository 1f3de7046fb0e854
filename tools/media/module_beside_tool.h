#pragma once
// The small tool's modules (shared objects of ours that hold what links a heavy system library) lie in
// the executable's own folder: found by its own path, never by a search path or the environment, and
// opened the first time a command needs one.
#include <string>

namespace qv::media {

struct OpenedModule {
    const void* table = nullptr;  // what the module's entry returned, checked for its version
    std::string why;              // why there is none
};

// Opens `fileName` beside the executable (kept open for the run) and calls its entry `entryName`,
// whose table starts with an int version that must equal `version`. A failure is said once on stderr
// as well as returned, so a command that only counts a failed decode still shows the cause.
OpenedModule openModuleBesideTool(const char* fileName, const char* entryName, int version);

}  // namespace qv::media
