#include "platform/gfx/image_file.h"

#include <stb_image.h>

#include "platform/fs/path_resolver.h"
#include "platform/gfx/dds_reader.h"

namespace qv::gfx {

bool decodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    out = Image{};
    if (!data || size == 0) {
        if (error) *error = "empty image file";
        return false;
    }
    if (isDds(data, size)) return decodeDds(data, size, out, error);
    if (size > std::size_t(0x7FFFFFFF)) {
        if (error) *error = "image file too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // Check the size before decoding so that a hostile header cannot ask for a huge buffer.
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels)) {
        if (error) *error = std::string("unknown or damaged image: ") + stbi_failure_reason();
        return false;
    }
    if (w <= 0 || h <= 0 || std::uint32_t(w) > kMaxImageSide || std::uint32_t(h) > kMaxImageSide) {
        if (error) *error = "image size out of range";
        return false;
    }
    stbi_uc* rgba = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!rgba) {
        if (error) *error = std::string("image does not decode: ") + stbi_failure_reason();
        return false;
    }
    out.width = std::uint32_t(w);
    out.height = std::uint32_t(h);
    out.bgra.resize(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < out.bgra.size(); i += 4) {
        out.bgra[i] = rgba[i + 2];
        out.bgra[i + 1] = rgba[i + 1];
        out.bgra[i + 2] = rgba[i];
        out.bgra[i + 3] = rgba[i + 3];
    }
    stbi_image_free(rgba);
    return true;
}

bool readImageFile(std::string_view contentPath, Image& out, std::string* error) {
    std::string bytes;
    if (!readContentFile(contentPath, bytes)) {
        out = Image{};
        if (error) *error = "cannot open " + std::string(contentPath);
        return false;
    }
    return decodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, error);
}

}  // namespace qv::gfx
