#pragma once
// DirectSound's volume and pan, in hundredths of a decibel, as linear gains.
// Volume: 0 is full, -10000 (-100 dB) is silence. Pan: -10000 is left only, 10000 right only; the far
// channel is attenuated by the pan's size in hundredths of a decibel, the near one is left as it is.
#include <cmath>

namespace qv {

constexpr int kVolumeMin = -10000;
constexpr int kPanLeft = -10000;
constexpr int kPanRight = 10000;

inline float gainOfHundredthsDb(int hundredths) {
    if (hundredths >= 0) return 1.0f;
    if (hundredths <= kVolumeMin) return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

struct StereoGain {
    float left = 1, right = 1;
};

inline StereoGain gainOf(int volume, int pan) {
    const float v = gainOfHundredthsDb(volume);
    StereoGain g{v, v};
    if (pan < 0) g.right *= gainOfHundredthsDb(pan);
    if (pan > 0) g.left *= gainOfHundredthsDb(-pan);
    return g;
}

}  // namespace qv
