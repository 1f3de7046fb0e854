#include "platform/image/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace qv::gfx {

namespace {

// libjpeg's own working memory (a progressive file keeps every coefficient) is bounded too.
constexpr long kMaxDecoderMemory = 512L << 20;
// A progressive file may repeat scans without end, each a pass over the whole image.
constexpr int kMaxScans = 500;

struct JpegErrors {
    jpeg_error_mgr base;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char error[JMSG_LENGTH_MAX] = {};
    char warning[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->error);
    std::longjmp(e->jump, 1);
}

// Warnings (a file cut short, stray bytes) are kept, not printed; the picture is what is present. A
// component whose DC scan is missing has nothing to show, so that progression refuses the file; one that
// has its DC but an AC refinement without the AC's first scan (a cut or damaged file) shows what is there.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    auto* e = reinterpret_cast<JpegErrors*>(cinfo->err);
    // The warning's second number is the coefficient out of order: 0 is the DC.
    if (cinfo->err->msg_code == JWRN_BOGUS_PROGRESSION && cinfo->err->msg_parm.i[1] == 0) onError(cinfo);
    if (e->warning[0] == 0) (*cinfo->err->format_message)(cinfo, e->warning);
}

void onProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        std::snprintf(reinterpret_cast<JpegErrors*>(cinfo->err)->error, JMSG_LENGTH_MAX, "more than %d scans",
                      kMaxScans);
        std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
    }
}

enum class Outcome { Decoded, Failed, TooLarge };

bool tooLarge(const JpegErrors& e) { return e.base.msg_code == JERR_IMAGE_TOO_BIG || e.base.msg_code == JERR_OUT_OF_MEMORY; }

// Adobe's CMYK JPEGs store inverted inks; others store them plainly.
void cmykToBgra(const std::uint8_t* cmyk, std::uint8_t* bgra, std::uint32_t width, bool inverted) {
    for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, bgra += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        bgra[0] = std::uint8_t((y * k + 127) / 255);
        bgra[1] = std::uint8_t((m * k + 127) / 255);
        bgra[2] = std::uint8_t((c * k + 127) / 255);
        bgra[3] = 255;
    }
}

// No object with a destructor lives in this frame: the error handler leaves it by longjmp.
Outcome decodeInto(jpeg_decompress_struct& cinfo, JpegErrors& errors, const std::uint8_t* data, std::size_t size,
                   jpeg_progress_mgr& progress, Image& out, std::vector<std::uint8_t>& row) {
    if (setjmp(errors.jump)) return Outcome::Failed;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxImageSide ||
        cinfo.image_height > kMaxImageSide)
        return Outcome::TooLarge;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    const std::uint32_t w = cinfo.output_width, h = cinfo.output_height;
    if (w != cinfo.image_width || h != cinfo.image_height || cinfo.output_components != 4) return Outcome::Failed;
    out.width = w;
    out.height = h;
    out.bgra.resize(std::size_t(w) * h * 4);
    if (cmyk) row.resize(std::size_t(w) * 4);
    while (cinfo.output_scanline < h) {
        std::uint8_t* dest = &out.bgra[std::size_t(cinfo.output_scanline) * w * 4];
        JSAMPROW rows[1] = {cmyk ? row.data() : dest};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return Outcome::Failed;
        if (cmyk) cmykToBgra(row.data(), dest, w, cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    return Outcome::Decoded;
}

}  // namespace

Result decodeJpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* warning) {
    out = Image{};
    if (warning) warning->clear();
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    progress.progress_monitor = onProgress;
    std::vector<std::uint8_t> row;
    const Outcome outcome = decodeInto(cinfo, errors, data, size, progress, out, row);
    cinfo.progress = nullptr;
    jpeg_destroy_decompress(&cinfo);
    if (outcome == Outcome::Decoded) {
        if (warning && errors.warning[0]) *warning = std::string("JPEG: ") + errors.warning;
        return Result::success();
    }
    out = Image{};
    if (outcome == Outcome::Failed && tooLarge(errors))
        return Result::failure(FailureKind::TooLarge, std::string("JPEG: ") + errors.error);
    if (outcome == Outcome::TooLarge) return Result::failure(FailureKind::TooLarge, "JPEG: image size out of range");
    return Result::failure(FailureKind::BadFormat,
                           std::string("JPEG: ") + (errors.error[0] ? errors.error : "damaged file"));
}

}  // namespace qv::gfx
