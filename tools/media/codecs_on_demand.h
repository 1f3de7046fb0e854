#pragma once
// The small tool's image codecs: PNG and JPEG through the codec module beside the executable, opened
// the first time a picture of theirs is decoded (so a command that reads none never loads libpng or
// libjpeg); the formats stb_image reads are linked in, as they need no library.
#include "base/image/image_codecs.h"
#include "tools/media/codec_module_on_demand.h"

namespace qv::tools {

class ModuleImageCodecs final : public gfx::ImageCodecs {
public:
    explicit ModuleImageCodecs(CodecModuleOnDemand& module) : module_(module) {}
    Result decode(gfx::CodecFormat format, const std::uint8_t* data, std::size_t size, gfx::Image& out,
                  std::string* warning) const override;

private:
    CodecModuleOnDemand& module_;
};

}  // namespace qv::tools
