// The importers that have not landed yet: each says so and reads nothing.
#include "assets/import/importers.h"
#include "core/engine.h"

namespace qv {

bool importX(Engine& engine, int, const std::string& path) {
    engine.log("import of %s is not built yet", path.c_str());
    return false;
}

}  // namespace qv
