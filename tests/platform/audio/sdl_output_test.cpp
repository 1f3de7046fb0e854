// The SDL output on SDL's dummy driver (no sound card here): it opens, asks for enough sound to cover
// a pass, and takes what the engine mixes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/system_services.h"
#include "audio/movie_sounds.h"
#include "audio/sound_device.h"
#include "core/engine.h"
#include "platform/audio/sdl_audio_output.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/audio_writers.h"

namespace qv {
namespace {

class SdlOutput : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { ::unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlOutput, TheDummyDeviceOpensAndKeepsItsQueueAPassAhead) {
    std::string why;
    auto out = SdlAudioOutput::open(&why);
    ASSERT_TRUE(out) << why;
    EXPECT_GT(out->sampleRate(), 0);
    EXPECT_NE(out->description().find("dummy"), std::string::npos);
    // An empty queue asks for at least the minimum depth, and nothing more once it is filled.
    const std::size_t wanted = out->framesWanted(0);
    EXPECT_GE(wanted, static_cast<std::size_t>(SdlAudioOutput::kMinimumQueueMs * out->sampleRate() / 1000.0));
    EXPECT_LE(wanted, static_cast<std::size_t>(out->sampleRate() * 0.1));
    std::vector<float> silence(wanted * 2, 0.0f);
    out->submit(silence.data(), wanted);
    EXPECT_GT(out->queuedFrames(), 0u);
    // The next pass asks only for what the device took meanwhile, never more than a full queue.
    EXPECT_LE(out->framesWanted(0), wanted);
}

TEST_F(SdlOutput, AnEngineOverTheDeviceMixesItsSounds) {
    std::string why;
    auto out = SdlAudioOutput::open(&why);
    ASSERT_TRUE(out) << why;
    out->setListenerVolume(0.5f);
    const auto folder = test::makeTempFolder("sdl-engine");
    test::writeFile(folder / "a.wav", tools::pcm16Wav(2, 22050, std::vector<std::int16_t>(2000, 1000)));
    FixedClock clock(10);
    Platform p;
    p.clock = &clock;
    p.audio = out.get();
    SystemServices services;
    services.attachTo(p);
    Engine engine(p);
    openSoundDevice(engine);
    ASSERT_TRUE(soundDeviceOf(engine).ready);
    ASSERT_TRUE(loadMovieSound(engine, 1, (folder / "a.wav").string()));
    // Converted to the device's rate: 1000 stereo frames at 22050 Hz last as long at the device's rate.
    const auto& converted = soundDeviceOf(engine).movieSounds[1].sound.converted;
    ASSERT_TRUE(converted);
    EXPECT_NEAR(static_cast<double>(converted->size() / 2), 1000.0 * out->sampleRate() / 22050.0, 40.0);
    EXPECT_TRUE(playMovieSound(engine, 1));
    pumpAudio(engine);
    EXPECT_TRUE(soundDeviceOf(engine).mixer.channelPlaying(2));
}

}  // namespace
}  // namespace qv
