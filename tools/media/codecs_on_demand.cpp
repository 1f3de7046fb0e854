// The small tool's PNG and JPEG decoders and MSZIP inflater: each opens the codec module beside the
// executable the first time it is needed and goes on through its table, so a command that reads no
// picture and no compressed file never loads libpng, libjpeg or zlib.
#include "base/image/jpeg_decoder.h"
#include "base/image/png_decoder.h"
#include "tools/media/codec_module.h"
#include "tools/media/module_beside_tool.h"

namespace qv {

namespace {

const tools::TypedModule<tools::CodecTable>& codecs() {
    static const auto loaded = tools::openTypedModuleBesideTool<tools::CodecTable>(
        tools::kCodecModuleFileName, tools::kCodecEntryName, tools::kCodecModuleVersion);
    return loaded;
}

}  // namespace

namespace gfx {

Result decodePng(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    if (const auto* t = codecs().table) return t->decodePng(data, size, out);
    return Result::failure(FailureKind::Unsupported, "PNG: " + codecs().why);
}

Result decodeJpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* warning) {
    out = Image{};
    if (warning) warning->clear();
    if (const auto* t = codecs().table) return t->decodeJpeg(data, size, out, warning);
    return Result::failure(FailureKind::Unsupported, "JPEG: " + codecs().why);
}

}  // namespace gfx

Result inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out) {
    if (const auto* t = codecs().table) return t->inflateMsZip(in, out);
    return Result::failure(FailureKind::Unsupported, "compressed file: " + codecs().why);
}

}  // namespace qv
