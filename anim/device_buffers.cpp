#include "anim/device_buffers.h"

namespace qv {

// Device buffers come with the renderer; until then every model draws from its arrays and keeps
// its rebuild flag.
bool rebuildDeviceBuffers(Engine&, int) { return false; }

}  // namespace qv
