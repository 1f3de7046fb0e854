#include "render/device_objects.h"

#include "render/text_font.h"

namespace qv {

void releaseRendererDeviceObjects(EngineContext& engine) { releaseTextFont(engine); }

}  // namespace qv
