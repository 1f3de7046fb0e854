/*
 * Stores RGBA rows as a PNG through stb_image_write and loads a picture back through stb_image as
 * tightly packed RGBA; the two functions share no state.
 */
#include "platform/gfx/png_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace qv::gfx {

bool writePng(const std::string& path, std::uint32_t width, std::uint32_t height,
              const std::vector<std::uint8_t>& rgba) {
    // The product is taken in std::size_t, so large sides do not wrap; a longer buffer passes and
    // its tail is ignored.
    if (width == 0 || height == 0 || rgba.size() < std::size_t(width) * height * 4) return false;
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                          static_cast<int>(width * 4)) != 0;
}

bool readPng(const std::string& path, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    // The caller's size and pixels stay untouched on failure.
    if (!pixels) return false;
    width = static_cast<std::uint32_t>(w);
    height = static_cast<std::uint32_t>(h);
    rgba.assign(pixels, pixels + std::size_t(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace qv::gfx
