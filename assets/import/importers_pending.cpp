// The importers that have not landed yet: each says so and reads nothing.
#include "assets/import/importers.h"
#include "core/engine.h"

namespace qv {

namespace {
bool pending(Engine& engine, const std::string& path) {
    engine.log("import of %s is not built yet", path.c_str());
    return false;
}
}  // namespace

bool importMqo(Engine& engine, int, const std::string& path) { return pending(engine, path); }
bool importLwo(Engine& engine, int, const std::string& path) { return pending(engine, path); }
bool importDxf(Engine& engine, int, const std::string& path) { return pending(engine, path); }
bool importRok(Engine& engine, int, const std::string& path) { return pending(engine, path); }
bool importMx(Engine& engine, int, const std::string& path) { return pending(engine, path); }
bool importX(Engine& engine, int, const std::string& path) { return pending(engine, path); }

}  // namespace qv
