#include "base/image/psd_reader.h"

#include <algorithm>

#include "base/bytes/byte_reader.h"

namespace qv {

namespace {

// One plane of PackBits data; stops at the end of the file, leaving the rest of the plane zero.
void unpackPlane(ByteReader& in, std::vector<std::uint8_t>& plane) {
    std::size_t filled = 0;
    const std::size_t total = plane.size();
    while (filled < total && in.remaining() > 0) {
        const std::uint8_t n = in.u8();
        if (n < 128) {
            std::size_t count = static_cast<std::size_t>(n) + 1;
            count = std::min({count, total - filled, in.remaining()});
            in.bytes(plane.data() + filled, count);
            filled += count;
            // A literal run that crossed the end of the plane: its tail belongs to nothing the engine reads.
            if (filled == total) in.skip(std::min<std::size_t>(static_cast<std::size_t>(n) + 1 - count, in.remaining()));
        } else if (n > 128) {
            if (in.remaining() == 0) break;
            const std::uint8_t value = in.u8();
            const std::size_t count = std::min<std::size_t>(257 - n, total - filled);
            std::fill_n(plane.data() + filled, count, value);
            filled += count;
        }
    }
}

}  // namespace

Result readPsd(const void* data, std::size_t size, PsdImage& out) {
    using enum FailureKind;
    auto fail = [](FailureKind kind, const char* text) { return Result::failure(kind, text); };
    ByteReader in(data, size);
    if (in.u32be() != 0x38425053u) return fail(BadFormat, "no 8BPS signature");
    if (in.u16be() != 1) return fail(Unsupported, "version is not 1");
    in.skip(6);
    const std::uint16_t channels = in.u16be();
    const std::uint32_t height = in.u32be();
    const std::uint32_t width = in.u32be();
    const std::uint16_t depth = in.u16be();
    const std::uint16_t mode = in.u16be();
    if (in.failed()) return fail(Truncated, "the header is cut off");
    if (channels > 16) return fail(Unsupported, "more than 16 channels");
    // No channel at all would be an image of any size with no data behind it.
    if (channels == 0) return fail(BadFormat, "no channels");
    if (depth != 8) return fail(Unsupported, "depth is not 8");
    if (mode != 3) return fail(Unsupported, "colour mode is not RGB");
    for (int section = 0; section < 3; ++section) {
        const std::uint32_t length = in.u32be();
        if (!in.skip(length)) return fail(Truncated, "a section runs past the end of the file");
    }
    const std::uint16_t compression = in.u16be();
    if (in.failed()) return fail(Truncated, "the compression field is cut off");
    if (compression > 1) return fail(Unsupported, "compression is neither raw nor run-length");
    if (width == 0 || height == 0) return fail(BadFormat, "the width or height is 0");

    const int planesRead = std::min<int>(channels, 4);
    const std::uint64_t samples = static_cast<std::uint64_t>(width) * height;
    // The planes must be backed by the file: raw data byte for byte, run-length data at most 128 samples
    // for every two bytes. This keeps a hostile header from asking for gigabytes.
    if (compression == 0) {
        if (!in.holds(samples * planesRead, 1)) return fail(Truncated, "the image data is cut off");
    } else {
        const std::uint64_t table = static_cast<std::uint64_t>(height) * channels * 2;
        if (!in.holds(table, 1)) return fail(Truncated, "the row table is cut off");
        in.skip(static_cast<std::size_t>(table));
        if (samples * planesRead > static_cast<std::uint64_t>(in.remaining()) * 64 + 128)
            return fail(Truncated, "the image is larger than its data can describe");
    }
    if (samples > (1u << 26)) return fail(TooLarge, "the image is too large");

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.channels = channels;
    for (auto& plane : out.planes) plane.assign(static_cast<std::size_t>(samples), 0);
    for (int c = 0; c < planesRead; ++c) {
        if (compression == 0)
            in.bytes(out.planes[c].data(), static_cast<std::size_t>(samples));
        else
            unpackPlane(in, out.planes[c]);
    }
    return Result::success();
}

std::vector<std::uint8_t> psdToBgra(const PsdImage& image) {
    const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
    std::vector<std::uint8_t> pixels(n * 4);
    const bool keyBlack = image.channels == 3;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t r = image.planes[0][i], g = image.planes[1][i], b = image.planes[2][i];
        pixels[4 * i + 0] = b;
        pixels[4 * i + 1] = g;
        pixels[4 * i + 2] = r;
        pixels[4 * i + 3] = keyBlack ? ((r | g | b) == 0 ? 0 : 255) : image.planes[3][i];
    }
    return pixels;
}

}  // namespace qv
