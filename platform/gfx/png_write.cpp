/*
 * Encodes the whole picture into a string first and only then hands it to writeFileSafely, so a
 * picture that cannot be encoded never reaches the file at `path`.
 */
#include "platform/gfx/png_file.h"

#include <stb_image_write.h>

#include "base/fs/path_resolver.h"
#include "platform/fs/safe_write.h"

namespace qv::gfx {

namespace {

// The encoder's output callback: `context` is the string given as &png, and appending keeps the
// pieces in order.
void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
}

}  // namespace

Result writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
                const std::vector<std::uint8_t>& rgba) {
    std::string png;
    if (!encodePng(width, height, rgba, png))
        return Result::failure(FailureKind::BadFormat, "cannot write " + path + ": no picture to encode");
    return writeFileSafely(path, png);
}

bool encodePng(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba, std::string& png) {
    png.clear();
    // The row stride must fit an int: the widest accepted, 536870911, gives 2147483644 bytes.
    if (width == 0 || height == 0 || width > 0x7FFFFFFF / 4 || rgba.size() < std::size_t(width) * height * 4)
        return false;
    return stbi_write_png_to_func(appendTo, &png, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                                  static_cast<int>(width * 4)) != 0;
}

}  // namespace qv::gfx
