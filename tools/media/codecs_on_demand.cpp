// The small tool's image codecs: the codec module beside the executable is opened the first time one
// of them is needed and its table is used from then on, so a command that reads no picture never loads
// libpng or libjpeg.
#include "tools/media/codecs_on_demand.h"

#include "platform/image/stb_decoder.h"

namespace qv::tools {

Result ModuleImageCodecs::decode(gfx::CodecFormat format, const std::uint8_t* data, std::size_t size,
                                 gfx::Image& out, std::string* warning) const {
    switch (format) {
        case gfx::CodecFormat::Png:
            if (const auto* t = module_.get().table) return t->decodePng(data, size, out);
            return Result::failure(FailureKind::Unsupported, "PNG: " + module_.get().why);
        case gfx::CodecFormat::Jpeg:
            if (const auto* t = module_.get().table) return t->decodeJpeg(data, size, out, warning);
            return Result::failure(FailureKind::Unsupported, "JPEG: " + module_.get().why);
        case gfx::CodecFormat::Pnm:
        case gfx::CodecFormat::Gif:
        case gfx::CodecFormat::Radiance:
        case gfx::CodecFormat::Photoshop: return gfx::decodeWithStb(data, size, out);
    }
    return Result::failure(FailureKind::Unsupported, "no codec for this format");
}

}  // namespace qv::tools
