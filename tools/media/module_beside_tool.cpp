/*
 * Loads a shared object that lies with the program and returns the table its entry function gives,
 * or the reason there is none. The inner open does the work and fills either table or why;
 * openModuleBesideTool adds the message on stderr.
 */
#include "tools/media/module_beside_tool.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>

#include "base/fs/program_layout.h"

namespace qv::tools {

namespace {

OpenedModule open(const char* fileName, const char* entryName, int version) {
    OpenedModule m;
    const std::string self = ownProgramPath();
    if (self.empty()) {
        m.why = std::string(fileName) + " cannot be found: the program's own path is unknown";
        return m;
    }
    const std::string path = programFile(self, fileName, InstalledPlace::Helpers);
    // RTLD_NOW makes an unresolved symbol fail here, with a reason, instead of at a later call
    // through the table.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept open for the run
    if (!handle) {
        const char* error = ::dlerror();
        m.why = "cannot load " + (error ? std::string(error) : path);
        return m;
    }
    using Entry = const int* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, entryName));
    const int* table = entry ? entry() : nullptr;
    // A missing entry, a null table and a wrong version end alike. Only the leading int is read
    // here, since the rest of the layout is known only once the version matches.
    if (!table || *table != version) {
        m.why = path + " is not the module this program was built with";
        return m;
    }
    m.table = table;
    return m;
}

}  // namespace

OpenedModule openModuleBesideTool(const char* fileName, const char* entryName, int version) {
    OpenedModule m = open(fileName, entryName, version);
    // Said under the program's own name: the runtime and the small tool both open modules.
    if (!m.table) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, m.why.c_str());
    return m;
}

}  // namespace qv::tools
