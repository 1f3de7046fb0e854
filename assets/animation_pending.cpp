// 2D animations and flat bone figures are not built yet: a file that names one is refused with a
// notice the user sees, and nothing is drawn.
#include "assets/animation_loader.h"
#include "assets/flat_model_loader.h"
#include "platform/fs/sjis.h"
#include "world/context.h"

namespace qv {
bool loadAnimation(EngineContext& engine, int, const std::string& sjisFileName) {
    engine.notice("2D animations (ZKA) are not built yet: %s is not shown", sjisToUtf8(sjisFileName).c_str());
    return false;
}
void clearAnimationsLoaded(EngineContext&) {}
bool animationActive(const EngineContext&, int) { return false; }
void setAnimationFrame(EngineContext&, int, int) {}
void setAnimationPosition(EngineContext&, int, float, float) {}

bool loadFlatModel(EngineContext& engine, int, const std::string& sjisFileName) {
    engine.notice("flat bone figures (ZKB) are not built yet: %s is not shown", sjisToUtf8(sjisFileName).c_str());
    return false;
}
void releaseFlatModels(EngineContext&) {}
bool flatModelActive(const EngineContext&, int) { return false; }
int flatModelMotionLength(const EngineContext&, int, int) { return 0; }
void setFlatModelMotion(EngineContext&, int, int) {}
void setFlatModelFrame(EngineContext&, int, int) {}
void setFlatModelPlacement(EngineContext&, int, float, float, float, float, float) {}
}  // namespace qv
