// 2D animations are a later subsystem: a ZKA file is reported in the log and not shown.
#include "assets/animation_loader.h"
#include "core/engine.h"

namespace qv {
bool loadAnimation(Engine& engine, int, const std::string& sjisFileName) {
    engine.log("2D animations are not built yet: %s", sjisFileName.c_str());
    return false;
}
void setAnimationPosition(Engine&, int, float, float) {}
}  // namespace qv
