#pragma once
// PNG, JPEG and the other library formats in a page, through stb_image built into the page's engine
// (the browser decodes only asynchronously; the engine loads a picture when it asks for it).
#include "base/image/image_codecs.h"

namespace qv::web {

class StbImageCodecs final : public gfx::ImageCodecs {
public:
    Result decode(gfx::CodecFormat format, const std::uint8_t* data, std::size_t size, gfx::Image& out,
                  std::string* warning) const override;
};

}  // namespace qv::web
