/*
 * Turns an image file into a device texture and reports the picture's own size, which can differ
 * from the size of the texture. The extension picks the road: zki files and PSD files are decoded
 * here to BGRA bytes and stretched onto a texture by createFilledTexture, and the rest go to the
 * generic loader. A PSD that cannot be read or decoded also falls through to the generic loader,
 * while a zki failure is final. Refusals carry the file name in UTF-8, ready for a message or the
 * log.
 */
#include "assets/image_loader.h"

#include "assets/generic_image.h"
#include "base/image/image_room.h"
#include "base/image/psd_reader.h"
#include "base/image/zki_reader.h"
#include "world/context.h"
#include "world/file_ops.h"
#include "base/fs/path_resolver.h"
#include "base/text/sjis.h"
#include "base/gfx/device.h"

namespace qv {

// Zero and negative dimensions become 1, which also keeps the unsigned casts below meaningful. For
// example 300 gives 512, 512 stays 512 and 600 stays 600.
std::uint32_t powerOfTwoTextureSize(std::int32_t dimension) {
    if (dimension <= 1) return 1;
    if (dimension > 512) return static_cast<std::uint32_t>(dimension);
    std::uint32_t size = 1;
    while (size < static_cast<std::uint32_t>(dimension)) size <<= 1;
    return size;
}

gfx::Texture* createFilledTexture(gfx::Device& device, int width, int height, const std::uint8_t* bgra) {
    gfx::Texture* texture = device.CreateTexture(powerOfTwoTextureSize(width), powerOfTwoTextureSize(height), 1,
                                                 gfx::Format::A8R8G8B8, false);
    if (!texture) return nullptr;
    // The device may round the size again; sample to what it really made.
    gfx::SurfaceDesc desc;
    gfx::LockedRect rect;
    // A texture that cannot be described or locked is still returned, without pixels written here,
    // so a null result means only that creation failed.
    if (!texture->GetLevelDesc(0, desc) || !texture->LockRect(0, rect) || !rect.bits) return texture;
    const std::uint64_t tw = desc.width, th = desc.height;
    for (std::uint64_t y = 0; y < th; ++y) {
        // The division rounds down, so the source row stays below height: with 100 rows on a
        // texture of 128, row 127 reads 127 * 100 / 128 = 99, the last one. The 64-bit product
        // cannot overflow.
        const std::uint64_t sy = y * static_cast<std::uint64_t>(height) / th;
        // Rows are found through the pitch, since the device may pad each row beyond width * 4
        // bytes.
        auto* row = static_cast<std::uint8_t*>(rect.bits) + static_cast<std::ptrdiff_t>(y) * rect.pitch;
        const std::uint8_t* src = bgra + sy * static_cast<std::uint64_t>(width) * 4;
        for (std::uint64_t x = 0; x < tw; ++x) {
            const std::uint64_t sx = x * static_cast<std::uint64_t>(width) / tw;
            for (int c = 0; c < 4; ++c) row[x * 4 + c] = src[sx * 4 + c];
        }
    }
    texture->UnlockRect(0);
    return texture;
}

Result loadImage(EngineContext& engine, gfx::Texture*& texture, const std::string& sjisFileName, float outSize[2]) {
    // The old texture goes first, so after any failure the caller holds null and not a stale
    // picture.
    if (texture) texture->Release();
    texture = nullptr;
    outSize[0] = outSize[1] = 0;
    gfx::Device* device = engine.device();
    if (!device) return Result::failure(FailureKind::NoDevice, "no device to make a texture on");
    const auto refused = [&](const Result& why) {
        return Result::failure(why.kind, sjisToUtf8(sjisFileName) + ": " + why.message);
    };
    const auto noTexture = [&] {
        return Result::failure(FailureKind::NoDevice, sjisToUtf8(sjisFileName) + ": the device made no texture");
    };

    const std::optional<gfx::ImageReader> reader = gfx::readerForExtension(extensionOf(sjisFileName));
    if (reader == gfx::ImageReader::Zki) {
        std::string bytes;
        if (!readContentFile(sjisFileName, bytes, input_limits::kImage)) {
            // The read gives only true or false, so the check is asked for the reason; if it finds
            // none, a plain "cannot be read" is reported.
            Result why = checkContentFile(sjisFileName, input_limits::kImage);
            return refused(why ? Result::failure(FailureKind::NotFound, "cannot be read") : why);
        }
        BgraImage image;
        if (const Result r = readZki(bytes.data(), bytes.size(), image); !r) return refused(r);
        outSize[0] = static_cast<float>(image.width);
        outSize[1] = static_cast<float>(image.height);
        texture = createFilledTexture(*device, image.width, image.height, image.pixels.data());
        return texture ? Result::success() : noTexture();
    }
    if (reader == gfx::ImageReader::EnginePsd) {
        std::string bytes;
        if (readContentFile(sjisFileName, bytes)) {
            PsdImage image;
            // The size is written only once decoding succeeded, so a PSD passed on to the generic
            // loader still has outSize at (0, 0).
            if (readPsd(bytes.data(), bytes.size(), image).ok()) {
                outSize[0] = static_cast<float>(image.width);
                outSize[1] = static_cast<float>(image.height);
                const std::vector<std::uint8_t> pixels = psdToBgra(image);
                texture = createFilledTexture(*device, image.width, image.height, pixels.data());
                return texture ? Result::success() : noTexture();
            }
        }
        // A PSD this reader does not take goes to the generic loader.
    }
    int width = 0, height = 0;
    Result failure;
    texture = loadGenericImageTexture(*device, engine.platform().imageCodecs, sjisFileName, width, height, &failure);
    // Without a texture, `failure` holds the reason, or a default one when its message is empty;
    // with a texture, a message is only a warning.
    if (!texture) return refused(failure.message.empty() ? Result::failure(FailureKind::BadFormat, "not an image this runtime reads") : failure);
    outSize[0] = static_cast<float>(width);
    outSize[1] = static_cast<float>(height);
    // A picture decoded in part (a JPEG cut short) is shown; what the decoder said goes to the log.
    if (!failure.message.empty()) engine.log("image %s: %s", sjisToUtf8(sjisFileName).c_str(), failure.message.c_str());
    return Result::success();
}

}  // namespace qv
