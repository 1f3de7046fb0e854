// ZKA reader, then a few frames of layer evaluation and matrices over whatever it accepted.
#include <cstdint>

#include "anim/animation_slot_playback.h"
#include "assets/zka_reader.h"
#include "world/animation_slot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::AnimationSlot a;
    if (!qv::readZka(data, size, a)) return 0;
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
