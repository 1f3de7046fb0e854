#pragma once
// Every picture the engine reads goes through this table, from a file's extension (the engine's own
// raw and Photoshop readers) or its signature (everything else) to the reader that takes it. The
// readers here are our own; the formats that need a library go to the ImageCodecs service.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/image/image.h"
#include "base/image/image_codecs.h"
#include "base/result.h"

namespace qv::gfx {

enum class ImageReader {
    Zki,        // the engine's raw BGRA images (base/image/zki_reader.h)
    EnginePsd,  // the 8-bit RGB Photoshop files the engine reads itself (base/image/psd_reader.h)
    Png, Jpeg, Bmp, Dds, Pnm, Gif, Radiance, Photoshop, Tga,
};

// The reader a content name's extension picks ahead of any signature (compared ignoring case), or none:
// the file is known by its first bytes. A PSD the engine's reader refuses goes on to its signature's.
std::optional<ImageReader> readerForExtension(std::string_view extension);

// The reader a file's first bytes show, or none. TGA has no signature and is tried last.
std::optional<ImageReader> readerForSignature(const std::uint8_t* data, std::size_t size);

// Decodes a whole file held in memory, by its signature. A failure says why (the format's name first);
// `out` is left empty then. A file decoded only in part (a JPEG cut short) succeeds and says so in
// *warning. Without `codecs`, the formats that need one fail as Unsupported.
Result decodeImage(const ImageCodecs* codecs, const std::uint8_t* data, std::size_t size, Image& out,
                   std::string* warning = nullptr);

// Reads and decodes a content file (the name resolved as the content names it).
Result readImageFile(const ImageCodecs* codecs, std::string_view contentPath, Image& out,
                     std::string* warning = nullptr);

}  // namespace qv::gfx
