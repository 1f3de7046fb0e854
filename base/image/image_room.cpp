/*
 * Finds the reader for a picture and runs it. decodeImage clears the outputs, refuses empty input
 * and hands over to dispatch, which matches the first bytes against one ordered table and calls
 * either a reader of our own or the codec service. readImageFile only adds loading the bytes, so
 * its choice also rests on content rather than on the name. The extension lookup uses the same
 * table but is a separate query.
 */
#include "base/image/image_room.h"

#include "base/fs/path_resolver.h"
#include "base/image/bmp_reader.h"
#include "base/image/dds_reader.h"
#include "base/image/image_signatures.h"
#include "base/image/tga_reader.h"
#include "base/text/ascii_case.h"

namespace qv::gfx {

namespace {

// A row is reached by its extension or by its signature, and a null field keeps it out of the
// other lookup. That is how a Photoshop file can have two rows: "psd" finds EnginePsd, its first
// bytes find Photoshop.
struct ReaderRow {
    ImageReader reader;
    const char* extension;                                     // picked by the name first, or null
    bool (*signature)(const std::uint8_t* data, std::size_t size);  // known by its first bytes, or null
};

// Signatures are tried in this order: TGA, which has none (a header of defined values only), comes last.
constexpr ReaderRow kReaders[] = {
    {ImageReader::Zki, "zki", nullptr},
    {ImageReader::EnginePsd, "psd", nullptr},
    {ImageReader::Png, nullptr, isPng},
    {ImageReader::Jpeg, nullptr, isJpeg},
    {ImageReader::Bmp, nullptr, isBmp},
    {ImageReader::Dds, nullptr, isDds},
    {ImageReader::Pnm, nullptr, isPnm},
    {ImageReader::Gif, nullptr, isGif},
    {ImageReader::Radiance, nullptr, isRadiance},
    {ImageReader::Photoshop, nullptr, isPhotoshop},
    {ImageReader::Tga, nullptr, looksLikeTga},
};

// The service is optional, so a null pointer becomes an Unsupported failure that names the format.
// The codec's result and warning pass through unchanged.
Result throughCodec(const ImageCodecs* codecs, CodecFormat format, const std::uint8_t* data, std::size_t size,
                    Image& out, std::string* warning) {
    const std::string name = codecFormatName(format);
    if (!codecs)
        return Result::failure(FailureKind::Unsupported,
                               name + " pictures need the " + name + " codec, which this program does not have");
    return codecs->decode(format, data, size, out, warning);
}

// Relies on decodeImage for non-null data, an empty `out` and a cleared warning, which
// ImageCodecs::decode expects on entry.
Result dispatch(const ImageCodecs* codecs, const std::uint8_t* data, std::size_t size, Image& out,
                std::string* warning) {
    const std::optional<ImageReader> reader = readerForSignature(data, size);
    if (!reader) return Result::failure(FailureKind::BadFormat, "not an image type this runtime reads");
    switch (*reader) {
        case ImageReader::Png: return throughCodec(codecs, CodecFormat::Png, data, size, out, warning);
        case ImageReader::Jpeg: return throughCodec(codecs, CodecFormat::Jpeg, data, size, out, warning);
        case ImageReader::Bmp: return decodeBmp(data, size, out);
        case ImageReader::Dds: {
            Result read = readDds(data, size, out);
            // Puts the format's name in front, as callers of decodeImage are told to expect.
            if (!read) read.message = "DDS: " + read.message;
            return read;
        }
        case ImageReader::Pnm:
            // The signature covers only the first three bytes, so the sizes are checked here
            // before the codec sees the file.
            if (!validPnmHeader(data, size))
                return Result::failure(FailureKind::BadFormat, "PNM: header damaged or size out of range");
            return throughCodec(codecs, CodecFormat::Pnm, data, size, out, warning);
        case ImageReader::Gif: return throughCodec(codecs, CodecFormat::Gif, data, size, out, warning);
        case ImageReader::Radiance: return throughCodec(codecs, CodecFormat::Radiance, data, size, out, warning);
        case ImageReader::Photoshop: return throughCodec(codecs, CodecFormat::Photoshop, data, size, out, warning);
        case ImageReader::Tga: return decodeTga(data, size, out);
        case ImageReader::Zki:
        case ImageReader::EnginePsd: break;  // picked by extension, never by signature
    }
    return Result::failure(FailureKind::BadFormat, "not an image type this runtime reads");
}

}  // namespace

const char* codecFormatName(CodecFormat format) {
    switch (format) {
        case CodecFormat::Png: return "PNG";
        case CodecFormat::Jpeg: return "JPEG";
        case CodecFormat::Pnm: return "PNM";
        case CodecFormat::Gif: return "GIF";
        case CodecFormat::Radiance: return "HDR";
        case CodecFormat::Photoshop: return "PSD";
    }
    // Reached only by a value that matches no enumerator.
    return "?";
}

// Expects the extension without its dot: "ZKI" matches, ".zki" does not.
std::optional<ImageReader> readerForExtension(std::string_view extension) {
    for (const ReaderRow& row : kReaders)
        if (row.extension && equalsIgnoringCase(extension, row.extension)) return row.reader;
    return std::nullopt;
}

// The first match wins, so a new row belongs above TGA, whose test is the loosest.
std::optional<ImageReader> readerForSignature(const std::uint8_t* data, std::size_t size) {
    for (const ReaderRow& row : kReaders)
        if (row.signature && row.signature(data, size)) return row.reader;
    return std::nullopt;
}

Result decodeImage(const ImageCodecs* codecs, const std::uint8_t* data, std::size_t size, Image& out,
                   std::string* warning) {
    // Both outputs are reset before the first return, so a reused Image or warning string never
    // shows an earlier file's result.
    out = Image{};
    if (warning) warning->clear();
    if (!data || size == 0) return Result::failure(FailureKind::BadFormat, "empty image file");
    Result r = dispatch(codecs, data, size, out, warning);
    // A reader may fail after filling part of `out`; this keeps the promise that a failure leaves
    // it empty.
    if (!r) out = Image{};
    return r;
}

Result readImageFile(const ImageCodecs* codecs, std::string_view contentPath, Image& out, std::string* warning) {
    out = Image{};
    std::string bytes;
    if (!readContentFile(contentPath, bytes, input_limits::kImage)) {
        // The read reports only yes or no, so the file is checked again under the same limit to
        // learn the reason. If that check passes, a general Unreadable failure is returned instead
        // of a success.
        Result why = checkContentFile(contentPath, input_limits::kImage);
        return why ? Result::failure(FailureKind::Unreadable, "cannot read " + std::string(contentPath)) : why;
    }
    return decodeImage(codecs, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, warning);
}

}  // namespace qv::gfx
