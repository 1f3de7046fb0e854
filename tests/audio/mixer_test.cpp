// The eight-channel mixer: the rotation of one-shot sounds, the looping channel, and mixed samples
// against values worked out by hand from DirectSound's volume and pan curves.
#include <gtest/gtest.h>

#include "audio/directsound_units.h"
#include "audio/mixer.h"

namespace qv {
namespace {

std::shared_ptr<const MixFrames> constant(float left, float right, std::size_t frames) {
    auto f = std::make_shared<MixFrames>();
    for (std::size_t i = 0; i < frames; ++i) {
        f->push_back(left);
        f->push_back(right);
    }
    return f;
}

TEST(DirectSoundUnits, VolumeAndPanFollowTheDecibelCurve) {
    struct Case {
        int volume, pan;
        float left, right;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},
        {-600, 0, 0.501187f, 0.501187f},      // -6 dB
        {-2000, 0, 0.1f, 0.1f},               // -20 dB
        {-10000, 0, 0.0f, 0.0f},              // the floor is silence
        {-20000, 0, 0.0f, 0.0f},
        {0, -2000, 1.0f, 0.1f},               // pan left attenuates the right side only
        {0, 2000, 0.1f, 1.0f},
        {0, -10000, 1.0f, 0.0f},
        {0, 10000, 0.0f, 1.0f},
        {-600, 600, 0.251189f, 0.501187f},    // volume and pan add in decibels
    };
    for (const Case& c : cases) {
        const StereoGain g = gainOf(c.volume, c.pan);
        EXPECT_NEAR(g.left, c.left, 1e-6) << c.volume << "/" << c.pan;
        EXPECT_NEAR(g.right, c.right, 1e-6) << c.volume << "/" << c.pan;
    }
}

TEST(Mixer, OneShotsRotateOverChannelsOneToSevenAndReplaceTheSeventhBefore) {
    Mixer m;
    std::vector<std::shared_ptr<const MixFrames>> sounds;
    const int expected[] = {2, 3, 4, 5, 6, 7, 1, 2, 3};
    for (int i = 0; i < 9; ++i) {
        sounds.push_back(constant(0.01f * i, 0, 1000));
        EXPECT_EQ(m.play(sounds.back(), 0, 0, false), expected[i]) << "sound " << i;
    }
    // The eighth replaced the first on channel 2, the ninth the second on channel 3, finished or not.
    EXPECT_EQ(m.channelSamples(2), sounds[7].get());
    EXPECT_EQ(m.channelSamples(3), sounds[8].get());
    EXPECT_EQ(m.channelSamples(1), sounds[6].get());
    EXPECT_EQ(m.channelSamples(0), nullptr);
    // A looping sound takes channel 0 and leaves the rotation where it was.
    EXPECT_EQ(m.play(constant(0, 0, 10), 0, 0, true), 0);
    EXPECT_EQ(m.play(constant(0, 0, 10), 0, 0, false), 4);
}

TEST(Mixer, MixedSamplesAreTheSumOfTheChannelsWithTheirGains) {
    Mixer m;
    m.play(constant(0.5f, 0.5f, 4), 0, -600, false);    // 0.5 x 0.501187 = 0.250594 both sides
    m.play(constant(0.25f, 0.25f, 2), -2000, 0, false);  // left 0.25, right 0.25 x 0.1 = 0.025
    std::vector<float> out(12, 0.0f);
    m.mixInto(out.data(), 6);
    const float expected[12] = {0.500594f, 0.275594f, 0.500594f, 0.275594f, 0.250594f, 0.250594f,
                                0.250594f, 0.250594f, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(out[i], expected[i], 1e-5) << i;
    EXPECT_FALSE(m.channelPlaying(2));
    EXPECT_FALSE(m.channelPlaying(3));
}

TEST(Mixer, TheLoopingChannelWrapsAndAOneShotRestartsFromItsStart) {
    Mixer m;
    auto ramp = std::make_shared<MixFrames>(MixFrames{0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f});
    m.play(ramp, 0, 0, true);
    std::vector<float> out(14, 0.0f);
    m.mixInto(out.data(), 7);
    const float loop[7] = {0.1f, 0.2f, 0.3f, 0.1f, 0.2f, 0.3f, 0.1f};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(out[2 * i], loop[i]) << i;

    // Replacing the loop with another loop starts the new one at its first frame.
    m.play(constant(0.7f, 0.7f, 2), 0, 0, true);
    std::vector<float> next(4, 0.0f);
    m.mixInto(next.data(), 2);
    EXPECT_FLOAT_EQ(next[0], 0.7f);
    EXPECT_FLOAT_EQ(next[2], 0.7f);
    EXPECT_TRUE(m.channelPlaying(0));

    // An empty sound takes its channel and adds nothing.
    m.stopAll();
    m.play(std::make_shared<MixFrames>(), 0, 0, false);
    std::vector<float> silent(4, 0.0f);
    m.mixInto(silent.data(), 2);
    EXPECT_EQ(silent, std::vector<float>(4, 0.0f));
}

}  // namespace
}  // namespace qv
