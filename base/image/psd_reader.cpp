#include "base/image/psd_reader.h"

#include <algorithm>

#include "base/bytes/byte_reader.h"
#include "base/bytes/checked_parse.h"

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

// The header, the three sections the engine does not read, the compression, then the planes.
class PsdParser : CheckedParse {
public:
    PsdParser(const void* data, std::size_t size, PsdImage& out) : CheckedParse(data, size), out_(out) {}

    Result parse() { return result(header() && sections() && compression() && backed() && planes()); }

private:
    bool header() {
        using enum FailureKind;
        if (in_.u32be() != 0x38425053u) return fail(BadFormat, "no 8BPS signature");
        if (in_.u16be() != 1) return fail(Unsupported, "version is not 1");
        in_.skip(6);
        channels_ = in_.u16be();
        height_ = in_.u32be();
        width_ = in_.u32be();
        const std::uint16_t depth = in_.u16be();
        const std::uint16_t mode = in_.u16be();
        if (in_.failed()) return fail(Truncated, "the header is cut off");
        if (channels_ > 16) return fail(Unsupported, "more than 16 channels");
        // No channel at all would be an image of any size with no data behind it.
        if (channels_ == 0) return fail(BadFormat, "no channels");
        if (depth != 8) return fail(Unsupported, "depth is not 8");
        if (mode != 3) return fail(Unsupported, "colour mode is not RGB");
        return true;
    }

    // The colour mode data, the image resources and the layers: lengths to step over.
    bool sections() {
        for (int section = 0; section < 3; ++section) {
            const std::uint32_t length = in_.u32be();
            if (!in_.skip(length)) return fail(FailureKind::Truncated, "a section runs past the end of the file");
        }
        return true;
    }

    bool compression() {
        using enum FailureKind;
        compression_ = in_.u16be();
        if (in_.failed()) return fail(Truncated, "the compression field is cut off");
        if (compression_ > 1) return fail(Unsupported, "compression is neither raw nor run-length");
        if (width_ == 0 || height_ == 0) return fail(BadFormat, "the width or height is 0");
        return true;
    }

    // The planes must be backed by the file: raw data byte for byte, run-length data at most 128 samples
    // for every two bytes. This keeps a hostile header from asking for gigabytes.
    bool backed() {
        using enum FailureKind;
        planesRead_ = std::min<int>(channels_, 4);
        samples_ = static_cast<std::uint64_t>(width_) * height_;
        if (compression_ == 0) {
            if (!in_.holds(samples_ * planesRead_, 1)) return fail(Truncated, "the image data is cut off");
        } else {
            const std::uint64_t table = static_cast<std::uint64_t>(height_) * channels_ * 2;
            if (!in_.holds(table, 1)) return fail(Truncated, "the row table is cut off");
            in_.skip(static_cast<std::size_t>(table));
            if (samples_ * planesRead_ > static_cast<std::uint64_t>(in_.remaining()) * 64 + 128)
                return fail(Truncated, "the image is larger than its data can describe");
        }
        if (samples_ > (1u << 26)) return fail(TooLarge, "the image is too large");
        return true;
    }

    bool planes() {
        out_.width = static_cast<int>(width_);
        out_.height = static_cast<int>(height_);
        out_.channels = channels_;
        for (auto& plane : out_.planes) plane.assign(static_cast<std::size_t>(samples_), 0);
        for (int c = 0; c < planesRead_; ++c) {
            if (compression_ == 0)
                in_.bytes(out_.planes[c].data(), static_cast<std::size_t>(samples_));
            else
                unpackPlane(in_, out_.planes[c]);
        }
        return true;
    }

    PsdImage& out_;
    std::uint16_t channels_ = 0, compression_ = 0;
    std::uint32_t width_ = 0, height_ = 0;
    int planesRead_ = 0;
    std::uint64_t samples_ = 0;
};

}  // namespace

Result readPsd(const void* data, std::size_t size, PsdImage& out) { return PsdParser(data, size, out).parse(); }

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
