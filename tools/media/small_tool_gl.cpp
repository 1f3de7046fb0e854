// The small tool never makes a GL device (its commands draw into the recording device or not at all),
// so no texture it sees has a GL name; this stands in for the GL device's answer, which would bring the
// whole GL device and its libraries into the small tool for the inspector's texture list alone.
#include "platform/gfx/gl_device.h"

namespace qv::gfx {

std::uint32_t glTextureName(const Texture*) { return 0; }

}  // namespace qv::gfx
