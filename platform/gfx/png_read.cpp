// Apart from the writer: a program that writes PNG pictures but decodes none does not link libpng.
#include "platform/gfx/png_file.h"

#include <utility>

#include "base/fs/path_resolver.h"
#include "platform/image/png_decoder.h"

namespace qv::gfx {

bool readPng(const std::string& path, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) {
    std::string bytes;
    if (!readContentFile(path, bytes)) return false;
    Image image;
    if (!decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image)) return false;
    width = image.width;
    height = image.height;
    rgba = std::move(image.bgra);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return true;
}

}  // namespace qv::gfx
