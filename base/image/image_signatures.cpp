// The PNG and JPEG signatures, apart from their decoders: a program that decodes them through a module
// opened on first use still tells the formats apart without loading libpng or libjpeg.
#include <cstring>

#include "base/image/jpeg_decoder.h"
#include "base/image/png_decoder.h"

namespace qv::gfx {

bool isPng(const std::uint8_t* data, std::size_t size) {
    return size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool isJpeg(const std::uint8_t* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace qv::gfx
