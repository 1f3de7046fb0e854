// ZKB reader, then a few frames of bone evaluation and deformation over whatever it accepted.
#include <cstdint>

#include "anim/flat_model_playback.h"
#include "assets/zkb_reader.h"
#include "world/flat_model_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::FlatModelSlot f;
    if (!qv::readZkb(data, size, f)) return 0;
    for (int motion = 0; motion < 2; ++motion) {
        f.currentMotion = motion;
        for (int frame : {0, 1, 30, 59, 100000, -3}) {
            f.currentFrame = frame;
            qv::evaluateFlatModel(f);
        }
    }
    return 0;
}
