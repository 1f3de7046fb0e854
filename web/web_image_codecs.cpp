/*
 * Hands the encoded bytes straight to the stb decoder; the format argument is ignored and no
 * warning is ever written.
 */
#include "web/web_image_codecs.h"

#include "platform/image/stb_decoder.h"

namespace qv::web {

Result StbImageCodecs::decode(gfx::CodecFormat, const std::uint8_t* data, std::size_t size, gfx::Image& out,
                              std::string*) const {
    return gfx::decodeWithStb(data, size, out);
}

}  // namespace qv::web
