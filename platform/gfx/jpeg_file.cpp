/*
 * Compresses RGBA rows to a JPEG in memory: stb_image_write hands over its output in pieces, and
 * the callback appends them to the caller's string.
 */
#include "platform/gfx/jpeg_file.h"

#include <algorithm>

#include <stb_image_write.h>

namespace qv::gfx {

namespace {

void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

}  // namespace

bool encodeJpeg(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba, int quality,
                std::string& jpeg) {
    jpeg.clear();
    // A JPEG header holds each side in 16 bits, hence the 0xFFFF limit.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || rgba.size() < std::size_t(width) * height * 4)
        return false;
    return stbi_write_jpg_to_func(appendTo, &jpeg, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                                  std::clamp(quality, 1, 100)) != 0;
}

}  // namespace qv::gfx
