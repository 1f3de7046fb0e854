#include "tools/media/module_beside_tool.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>

namespace qv::tools {

namespace {

OpenedModule open(const char* fileName, const char* entryName, int version) {
    OpenedModule m;
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        m.why = std::string(fileName) + " cannot be found: the program's own path is unknown";
        return m;
    }
    std::string path(self, static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + fileName;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept open for the run
    if (!handle) {
        const char* error = ::dlerror();
        m.why = "cannot load " + (error ? std::string(error) : path);
        return m;
    }
    using Entry = const int* (*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, entryName));
    const int* table = entry ? entry() : nullptr;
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
