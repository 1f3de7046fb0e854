// PSD reader (raw and run-length), the BGRA conversion and the texture fill for what it accepts.
#include <cstdint>

#include "assets/image_loader.h"
#include "base/image/psd_reader.h"
#include "base/gfx/recording_device.h"
#include "base/gfx/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::PsdImage image;
    if (!qv::readPsd(data, size, image).ok()) return 0;
    const std::vector<std::uint8_t> pixels = qv::psdToBgra(image);
    if (static_cast<std::uint64_t>(image.width) * image.height > (1u << 20)) return 0;
    qv::gfx::RecordingDevice device(1, 1);
    if (qv::gfx::Texture* t = qv::createFilledTexture(device, image.width, image.height, pixels.data())) t->Release();
    return 0;
}
