/*
 * Routes an image to the decoder of the library that handles its format and returns that decoder's
 * result unchanged. The caller's `format` is trusted here; the bytes are not examined to confirm
 * it.
 */
#include "platform/image/library_codecs.h"

#include "platform/image/jpeg_decoder.h"
#include "platform/image/png_decoder.h"
#include "platform/image/stb_decoder.h"

namespace qv::gfx {

Result LibraryImageCodecs::decode(CodecFormat format, const std::uint8_t* data, std::size_t size, Image& out,
                                  std::string* warning) const {
    switch (format) {
        case CodecFormat::Png: return decodePng(data, size, out);
        // Only this decoder takes `warning`; the other cases leave the string as it came.
        case CodecFormat::Jpeg: return decodeJpeg(data, size, out, warning);
        case CodecFormat::Pnm:
        case CodecFormat::Gif:
        case CodecFormat::Radiance:
        case CodecFormat::Photoshop: return decodeWithStb(data, size, out);
    }
    return Result::failure(FailureKind::Unsupported, "no codec for this format");
}

}  // namespace qv::gfx
