// The image decoders behind texture-from-file: libpng, libjpeg-turbo, our BMP, TGA and DDS readers, stb_image for the rest.
#include <cstdint>

#include "base/image/image_room.h"
#include "platform/image/library_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::gfx::Image image;
    const qv::gfx::LibraryImageCodecs codecs;
    if (qv::gfx::decodeImage(&codecs, data, size, image)) {
        // What is accepted is whole: every texel of the reported size is there.
        if (image.bgra.size() != static_cast<std::size_t>(image.width) * image.height * 4) __builtin_trap();
    }
    return 0;
}
