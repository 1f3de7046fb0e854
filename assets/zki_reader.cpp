/*
 * Reads an uncompressed picture, a 16-byte header and then 4 bytes per pixel, and changes the
 * output only after every check has passed.
 */
#include "assets/zki_reader.h"

#include "platform/bytes/byte_reader.h"

namespace qv {

bool readZki(const void* data, std::size_t size, BgraImage& out, std::string* why) {
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    ByteReader in(data, size);
    in.skip(8);
    const std::int32_t width = in.i32();
    const std::int32_t height = in.i32();
    if (in.failed()) return fail("the header is shorter than 16 bytes");
    if (width <= 0 || height <= 0) return fail("the width or height is not positive");
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass.
    if (!in.holds(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height), 4))
        return fail("the pixels are cut off");
    out.width = width;
    out.height = height;
    out.pixels.assign(in.pointer(), in.pointer() + static_cast<std::size_t>(width) * height * 4);
    return true;
}

}  // namespace qv
