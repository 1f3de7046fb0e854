/*
 * Reads a raw image by checking its header and pixel size against the data, then copying the
 * pixels unchanged.
 */
#include "base/image/zki_reader.h"

#include "base/bytes/byte_reader.h"

namespace qv {

Result readZki(const void* data, std::size_t size, BgraImage& out) {
    using enum FailureKind;
    ByteReader in(data, size);
    in.skip(8);
    const std::int32_t width = in.i32();
    const std::int32_t height = in.i32();
    if (in.failed()) return Result::failure(Truncated, "the header is shorter than 16 bytes");
    if (width <= 0 || height <= 0) return Result::failure(BadFormat, "the width or height is not positive");
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32.
    if (!in.holds(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height), 4))
        return Result::failure(Truncated, "the pixels are cut off");
    // Written only after all checks, so a failure leaves out untouched.
    out.width = width;
    out.height = height;
    out.pixels.assign(in.pointer(), in.pointer() + static_cast<std::size_t>(width) * height * 4);
    return Result::success();
}

}  // namespace qv
