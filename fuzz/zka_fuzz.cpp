// ZKA reader: what it accepts is written back to the same bytes directly and through the tool's stored
// JSON form; then a few frames of layer evaluation and matrices over it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "anim/animation_slot_playback.h"
#include "assets/zka_reader.h"
#include "tools/json/anim2d_stored_json.h"
#include "tools/writers/zka_writer.h"
#include "world/animation_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qv::AnimationSlot a;
    qv::ZkaStoredExtras kept;
    const qv::Result read = qv::readZka(bytes.data(), bytes.size(), a, &kept);
    if (!read) {
        if (read.message.empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (qv::tools::writeZka(a, kept.version, &kept) != bytes) std::abort();
    std::string again, error;
    const auto json = nlohmann::json::parse(qv::tools::zkaToStoredJson(a, kept).dump());
    if (!qv::tools::zkaFromStoredJson(json, again, error) || again != bytes) std::abort();
    for (int motion = 0; motion < 2; ++motion) {
        a.currentMotion = motion;
        for (int frame : {0, 1, 29, 59, 1000, -5}) {
            a.currentFrame = frame;
            qv::searchLayerKeys(a);
            qv::evaluateLayers(a);
            qv::composeLayerMatrices(a);
        }
    }
    return 0;
}
