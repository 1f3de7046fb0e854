#pragma once
// The image codecs over the libraries themselves, linked into the program: what the app, the full
// tool and the tests hand the engine.
#include "base/image/image_codecs.h"

namespace qv::gfx {

class LibraryImageCodecs final : public ImageCodecs {
public:
    Result decode(CodecFormat format, const std::uint8_t* data, std::size_t size, Image& out,
                  std::string* warning) const override;
};

}  // namespace qv::gfx
