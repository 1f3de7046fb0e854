#include "platform/image/png_decoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes/byte_reader.h"

namespace qv::gfx {

namespace {

// A chunk larger than this (text, profiles, a hostile IDAT length) is refused before libpng allocates it.
constexpr png_alloc_size_t kMaxChunkBytes = 16u << 20;

struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    char error[200] = {};
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "file ends early");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

void onError(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->error, sizeof src->error, "%s", message ? message : "damaged file");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Everything that libpng may leave by longjmp lives in the caller: this frame holds no object with a
// destructor, so the jump skips none.
bool decodeRows(png_structp png, png_infop info, Image& out, std::vector<png_bytep>& rows, bool& tooLarge) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > kMaxImageSide || h > kMaxImageSide) {
        tooLarge = true;
        return false;
    }
    const int colourType = png_get_color_type(png, info);
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // no effect where the file has alpha (or tRNS)
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(w) * 4) png_error(png, "unexpected row layout");
    out.width = w;
    out.height = h;
    out.bgra.resize(std::size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.bgra.data() + std::size_t(y) * w * 4;
    png_read_image(png, rows.data());
    return true;
}

}  // namespace

Result decodePng(const std::uint8_t* data, std::size_t size, Image& out) {
    out = Image{};
    // IHDR comes first: its size is checked here so the refusal can say why (libpng only says the
    // header is invalid once its own limits below are passed).
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        ByteReader r(data + 16, 8);
        const std::uint32_t w = r.u32be(), h = r.u32be();
        if (w > kMaxImageSide || h > kMaxImageSide)
            return Result::failure(FailureKind::TooLarge, "PNG: image size out of range (" + std::to_string(w) + " x " +
                                                              std::to_string(h) + ")");
    }
    PngSource src{data, size};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, onError, onWarning);
    if (!png) return Result::failure(FailureKind::TooLarge, "PNG: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Result::failure(FailureKind::TooLarge, "PNG: out of memory");
    }
    png_set_read_fn(png, &src, readFromMemory);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, 1000);
    std::vector<png_bytep> rows;
    bool tooLarge = false;
    const bool ok = decodeRows(png, info, out, rows, tooLarge);
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok) return Result::success();
    out = Image{};
    if (tooLarge) return Result::failure(FailureKind::TooLarge, "PNG: image size out of range");
    const std::string why = src.error;
    if (why == "file ends early") return Result::failure(FailureKind::Truncated, "PNG: file ends early");
    return Result::failure(FailureKind::BadFormat, "PNG: " + (why.empty() ? std::string("damaged file") : why));
}

}  // namespace qv::gfx
