// The small tool's image codecs: the codec module beside the executable is opened the first time one
// of them is needed and its table is used from then on, so a command that reads no picture never loads
// libpng or libjpeg.
#include "tools/media/codecs_on_demand.h"

#include "platform/image/stb_decoder.h"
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

namespace tools {

Result ModuleImageCodecs::decode(gfx::CodecFormat format, const std::uint8_t* data, std::size_t size,
                                 gfx::Image& out, std::string* warning) const {
    switch (format) {
        case gfx::CodecFormat::Png:
            if (const auto* t = codecs().table) return t->decodePng(data, size, out);
            return Result::failure(FailureKind::Unsupported, "PNG: " + codecs().why);
        case gfx::CodecFormat::Jpeg:
            if (const auto* t = codecs().table) return t->decodeJpeg(data, size, out, warning);
            return Result::failure(FailureKind::Unsupported, "JPEG: " + codecs().why);
        case gfx::CodecFormat::Pnm:
        case gfx::CodecFormat::Gif:
        case gfx::CodecFormat::Radiance:
        case gfx::CodecFormat::Photoshop: return gfx::decodeWithStb(data, size, out);
    }
    return Result::failure(FailureKind::Unsupported, "no codec for this format");
}

}  // namespace tools

}  // namespace qv
