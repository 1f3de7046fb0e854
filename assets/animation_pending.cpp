// 2D animations are a later subsystem: a ZKA file is reported in the log and not shown.
#include "assets/animation_loader.h"
#include "world/context.h"

namespace qv {
bool loadAnimation(EngineContext& engine, int, const std::string& sjisFileName) {
    engine.log("2D animations are not built yet: %s", sjisFileName.c_str());
    return false;
}
void setAnimationPosition(EngineContext&, int, float, float) {}
}  // namespace qv
