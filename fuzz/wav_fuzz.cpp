// Feeds arbitrary bytes to the WAV reader: it must never crash nor read past the bytes, and a sound it
// accepts holds whole frames of a format the mixer can convert.
#include <cstdint>
#include <cstdlib>

#include "audio/sound_conversion.h"
#include "audio/wav_file.h"
#include "platform/audio/sample_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::Sound sound;
    if (!qv::parseWav(data, size, sound)) {
        if (!sound.data.empty()) std::abort();
        return 0;
    }
    if (sound.frameBytes() == 0 || sound.data.size() % sound.frameBytes() != 0 || sound.data.size() > size) std::abort();
    // Conversion of small sounds only: a fuzzer's 768 kHz rate would make seconds of output.
    if (sound.data.size() <= 4096) {
        qv::SdlSampleConverter converter;
        (void)qv::convertSound(&converter, sound, 44100);
    }
    return 0;
}
