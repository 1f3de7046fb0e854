#pragma once
// The codec module: the PNG (libpng) and JPEG (libjpeg) decoders and the MSZIP inflater of compressed X
// files (zlib), built as a shared object beside the tools. The small quorvane-tool opens it the first
// time a picture or a compressed file is decoded, so its other commands never load those libraries.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/compress/mszip.h"
#include "base/image/image.h"

namespace qv::tools {

constexpr const char* kCodecModuleFileName = "quorvane-codecs.so";
constexpr const char* kCodecEntryName = "quorvaneCodecModule";
constexpr int kCodecModuleVersion = 1;  // changes whenever the table below does

struct CodecTable {
    int version;  // first, as every module table's
    Result (*decodePng)(const std::uint8_t* data, std::size_t size, gfx::Image& out);
    Result (*decodeJpeg)(const std::uint8_t* data, std::size_t size, gfx::Image& out, std::string* warning);
    Result (*inflateMsZip)(std::span<const std::uint8_t> in, InflatedBytes& out);
};

}  // namespace qv::tools
