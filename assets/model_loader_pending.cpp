// Until model loading lands.
#include "assets/model_loader.h"
#include "core/engine.h"

namespace qv {
bool loadModelByExtension(Engine& engine, int, const std::string& sjisFileName) {
    engine.log("model loading is not built yet: %s", sjisFileName.c_str());
    return false;
}
}  // namespace qv
