// zki reader, and the nearest-neighbour fill of a texture for what it accepts.
#include <cstdint>

#include "assets/image_loader.h"
#include "base/image/zki_reader.h"
#include "base/gfx/recording_device.h"
#include "base/gfx/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::BgraImage image;
    if (!qv::readZki(data, size, image).ok()) return 0;
    if (static_cast<std::uint64_t>(image.width) * image.height > (1u << 20)) return 0;
    qv::gfx::RecordingDevice device(1, 1);
    if (qv::gfx::Texture* t = qv::createFilledTexture(device, image.width, image.height, image.pixels.data())) t->Release();
    return 0;
}
