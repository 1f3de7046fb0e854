// Sound effects through the engine: the movie's sounds loaded and played into a capture that follows
// the engine's clock, the no-device case, and the capture's bytes on repeated runs.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/movie_sounds.h"
#include "audio/wav_file.h"
#include "tests/audio/audio_fixture.h"
#include "tools/writers/audio_writers.h"

namespace qv {
namespace {

using test::CaptureEngine;
using test::kFramesPerPass;

// 16384 is a half of full scale: 0.5 x 32767 = 16383.5, written as 16384 (rounded to even).
std::string halfScaleWav(std::size_t frames) {
    return tools::pcm16Wav(1, 44100, std::vector<std::int16_t>(frames, 16384));
}

TEST(SoundDevice, AMovieSoundIsHeardFromTheFrameWhereTheMixStoodWhenItWasPlayed) {
    CaptureEngine e("sound-offset");
    test::writeFile(e.path("hit.wav"), halfScaleWav(100));
    ASSERT_TRUE(loadMovieSound(*e.engine, 3, e.path("hit.wav")));
    e.passes(2);  // 882 frames of silence
    EXPECT_TRUE(playMovieSound(*e.engine, 3));
    e.passes(2);
    const std::vector<std::int16_t> s = e.finish();
    ASSERT_EQ(s.size(), 4 * kFramesPerPass * 2);
    const std::size_t start = 2 * kFramesPerPass;
    EXPECT_TRUE(test::silent(s, 0, start * 2));
    for (std::size_t f = start; f < start + 100; ++f) {
        ASSERT_EQ(s[f * 2], 16384) << f;
        ASSERT_EQ(s[f * 2 + 1], 16384) << f;
    }
    EXPECT_TRUE(test::silent(s, (start + 100) * 2, s.size()));
}

TEST(SoundDevice, OverlappingSoundsAddAndTheRotationRestartsTheSoundItReplaces) {
    CaptureEngine e("sound-overlap");
    // 600 frames: the two first sounds would end 159 frames into the second pass.
    test::writeFile(e.path("a.wav"), tools::pcm16Wav(1, 44100, std::vector<std::int16_t>(600, 4096)));
    ASSERT_TRUE(loadMovieSound(*e.engine, 1, e.path("a.wav")));
    playMovieSound(*e.engine, 1);  // channel 2
    playMovieSound(*e.engine, 1);  // channel 3
    e.passes(1);
    // Seven more take channels 4..7, 1, then 2 and 3 again, restarting the two that were playing.
    for (int i = 0; i < 7; ++i) playMovieSound(*e.engine, 1);
    EXPECT_EQ(e.device().mixer.nextChannel(), 3);
    e.passes(2);
    const std::vector<std::int16_t> s = e.finish();
    // 4096 / 32768 = 0.125 per sound: two give 0.25 x 32767 = 8191.75, written 8192.
    EXPECT_EQ(s[0], 8192);
    EXPECT_EQ(s[(kFramesPerPass - 1) * 2], 8192);
    // Seven sounds from the second pass on, still seven where the first two would have ended: 0.875 x 32767.
    EXPECT_EQ(s[kFramesPerPass * 2], 28671);
    EXPECT_EQ(s[(kFramesPerPass + 200) * 2], 28671);
    EXPECT_EQ(s[(kFramesPerPass + 599) * 2], 28671);
    EXPECT_EQ(s[(kFramesPerPass + 600) * 2], 0);
}

// A sound the reader had to mend plays what it found, and the log says what was mended.
TEST(SoundDevice, TheLogSaysWhatTheReaderMended) {
    CaptureEngine e("sound-mends");
    const std::string fmt = tools::waveFormatBytes(1, 1, 44100, 16);
    const std::string frames(8, '\x10');
    test::writeFile(e.path("padded.wav"), tools::riffFile("WAVE", {{"fmt ", fmt}, {"JUNK", "abc", true}, {"data", frames}}));
    test::writeFile(e.path("cut.wav"), tools::riffFile("WAVE", {{"fmt ", fmt}, {"data", frames, true, 4000}}));
    test::writeFile(e.path("whole.wav"), tools::riffFile("WAVE", {{"fmt ", fmt}, {"data", frames}}));
    const struct {
        int number;
        const char* file;
        const char* said;
    } cases[] = {{1, "padded.wav", "pad byte"}, {2, "cut.wav", "states 4000 bytes; the file holds 8"}, {3, "whole.wav", nullptr}};
    for (const auto& c : cases) {
        e.log.lines.clear();
        ASSERT_TRUE(loadMovieSound(*e.engine, c.number, e.path(c.file)));
        EXPECT_TRUE(playMovieSound(*e.engine, c.number)) << c.file;
        if (!c.said) {
            EXPECT_TRUE(e.log.lines.empty()) << c.file << ": " << e.log.lines.front();
            continue;
        }
        ASSERT_EQ(e.log.lines.size(), 1u) << c.file;
        EXPECT_NE(e.log.lines[0].find(c.file), std::string::npos) << e.log.lines[0];
        EXPECT_NE(e.log.lines[0].find(c.said), std::string::npos) << e.log.lines[0];
    }
}

TEST(SoundDevice, NumbersOutsideTheTableAndUnloadedSoundsPlayNothing) {
    CaptureEngine e("sound-numbers");
    test::writeFile(e.path("a.wav"), halfScaleWav(10));
    test::writeFile(e.path("bad.wav"), "RIFF\x04\0\0\0WAVE");
    EXPECT_FALSE(loadMovieSound(*e.engine, -1, e.path("a.wav")));
    EXPECT_FALSE(loadMovieSound(*e.engine, 100, e.path("a.wav")));
    EXPECT_TRUE(loadMovieSound(*e.engine, 99, e.path("a.wav")));
    // A file that cannot be read leaves the number unloaded, and says why in the log only.
    EXPECT_TRUE(loadMovieSound(*e.engine, 5, e.path("bad.wav")));
    EXPECT_TRUE(loadMovieSound(*e.engine, 6, e.path("missing.wav")));
    EXPECT_TRUE(e.messages.shown.empty());
    EXPECT_TRUE(playMovieSound(*e.engine, 99));
    for (int n : {0, 5, 6, 7, -1, 100}) EXPECT_FALSE(playMovieSound(*e.engine, n)) << n;
    releaseMovieSounds(*e.engine);
    EXPECT_FALSE(playMovieSound(*e.engine, 99));
}

TEST(SoundDevice, WithoutADeviceLoadsAndPlaysAreSilentNoOps) {
    CaptureEngine e("sound-nodevice", false);
    test::writeFile(e.path("a.wav"), halfScaleWav(10));
    EXPECT_TRUE(loadMovieSound(*e.engine, 1, e.path("a.wav")));
    EXPECT_FALSE(playMovieSound(*e.engine, 1));  // nothing was loaded
    Sound s;
    ASSERT_TRUE(readWavFile(e.path("a.wav"), s));
    EXPECT_EQ(playSound(*e.engine, s, 0, 0, false), -1);
    e.passes(3);
    // One line in the verbose log, nothing the user must read.
    int lines = 0;
    for (const std::string& l : e.log.lines) lines += l.find("no sound device") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(e.notices.lines.empty());
    EXPECT_TRUE(e.messages.shown.empty());
}

TEST(SoundDevice, PanAndVolumeOfPlaySoundReachTheCapture) {
    CaptureEngine e("sound-pan");
    test::writeFile(e.path("a.wav"), halfScaleWav(500));
    Sound s;
    ASSERT_TRUE(readWavFile(e.path("a.wav"), s));
    ASSERT_TRUE(loadMovieSound(*e.engine, 1, e.path("a.wav")));
    const Sound& loaded = e.device().movieSounds[1].sound;
    EXPECT_EQ(playSound(*e.engine, loaded, -2000, -600, false), 2);
    e.passes(1);
    const std::vector<std::int16_t> out = e.finish();
    // Left: 0.5 x 10^(-600/2000) x 32767 = 8211.2; right another -20 dB: 821.1.
    EXPECT_EQ(out[0], 8211);
    EXPECT_EQ(out[1], 821);
}

}  // namespace
}  // namespace qv
