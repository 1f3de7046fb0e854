// ZKB reader: what it accepts is written back to the same bytes directly and through the tool's stored
// JSON form; then a few frames of bone evaluation and deformation over it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "anim/flat_model_playback.h"
#include "assets/zkb_reader.h"
#include "tools/json/anim2d_stored_json.h"
#include "tools/writers/zkb_writer.h"
#include "world/flat_model_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qv::FlatModelSlot f;
    qv::ZkbStoredExtras kept;
    const qv::Result read = qv::readZkb(bytes.data(), bytes.size(), f, &kept);
    if (!read) {
        if (read.message.empty()) std::abort();  // every refusal says why
        return 0;
    }
    if (qv::tools::writeZkb(f, f.version, &kept) != bytes) std::abort();
    std::string again, error;
    const auto json = nlohmann::json::parse(qv::tools::zkbToStoredJson(f, kept).dump());
    if (!qv::tools::zkbFromStoredJson(json, again, error) || again != bytes) std::abort();
    for (int motion = 0; motion < 2; ++motion) {
        f.currentMotion = motion;
        for (int frame : {0, 1, 30, 59, 100000, -3}) {
            f.currentFrame = frame;
            qv::evaluateFlatModel(f);
        }
    }
    return 0;
}
