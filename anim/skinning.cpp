#include "anim/skinning.h"

namespace qv {

// Vertex skinning comes with the renderer; until then the skinned positions stay as loaded.
void skinModels(Engine&) {}

}  // namespace qv
