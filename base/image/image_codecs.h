#pragma once
// The picture formats decoded through a third-party library (libpng, libjpeg-turbo, stb_image) reach
// the engine as a service the program supplies; a program without it still reads the formats the room
// decodes itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/image/image.h"
#include "base/result.h"

namespace qv::gfx {

enum class CodecFormat { Png, Jpeg, Pnm, Gif, Radiance, Photoshop };

// "PNG", "JPEG", ...: the name a failure starts with.
const char* codecFormatName(CodecFormat format);

class ImageCodecs {
public:
    virtual ~ImageCodecs() = default;
    // Decodes a whole file whose signature showed `format` (a PNM header already checked). `out` is
    // empty and *warning clear on entry; a file decoded only in part succeeds and says so in *warning.
    virtual Result decode(CodecFormat format, const std::uint8_t* data, std::size_t size, Image& out,
                          std::string* warning) const = 0;
};

}  // namespace qv::gfx
