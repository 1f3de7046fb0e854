// The movie's sounds and music through the capture: sounds triggered at frame 1 heard from the sample
// where the mix stood, music restarted at every repeat, and a video that holds the movie until it ends.
#include <gtest/gtest.h>

#include "anim/advance_animations.h"
#include "audio/music_player.h"
#include "movie/movie_player.h"
#include "movie/zkv_file.h"
#include "platform/media/ffmpeg_video_files.h"
#include "platform/system_services.h"
#include "tests/audio/audio_fixture.h"
#include "tests/movie/movie_fixture.h"
#include "tools/writers/audio_writers.h"
#include "tools/writers/zkv_writer.h"

namespace qv {
namespace {

using test::CaptureEngine;
using test::kFramesPerPass;

// One main-loop pass as far as sound goes: messages, the movie's frame, the mix.
void pass(CaptureEngine& e) {
    dispatchMusicEnd(*e.engine);
    advanceAnimations(*e.engine);
    e.passes(1);
}

TEST(MovieAudio, SoundsOfKeysAtFramesZeroAndOneAreHeardTogetherFromTheFirstFrame) {
    CaptureEngine e("movie-sounds");
    test::WorkingFolderGuard guard;
    changeFolder(e.folder.string());
    // Sound 1: 0.125 of full scale; sound 2: 0.25. Both 300 frames.
    test::writeFile(e.path("one.wav"), tools::pcm16Wav(1, 44100, std::vector<std::int16_t>(300, 4096)));
    test::writeFile(e.path("two.wav"), tools::pcm16Wav(1, 44100, std::vector<std::int16_t>(300, 8192)));
    ZkvFile f = test::movieOf(2006060, 100, {test::item(8, {test::key(0, 1), test::key(1, 2)})});
    f.soundCount = 3;
    f.sounds = {{"one", "one.wav"}, {"two", "two.wav"}};
    test::writeFile(e.path("m.zkv"), tools::writeZkv(f));
    ASSERT_TRUE(loadMovie(*e.engine, "m.zkv"));
    e.passes(2);  // two passes of the mix before the movie's first frame: 882 frames of silence
    pass(e);      // movie frame 1: both sounds start where the mix stands
    pass(e);
    const auto s = e.finish();
    const std::size_t start = 2 * kFramesPerPass;
    EXPECT_TRUE(test::silent(s, 0, start * 2));
    // 0.125 + 0.25 = 0.375 x 32767 = 12287.6, written 12288, on both sides, for 300 frames.
    EXPECT_EQ(s[start * 2], 12288);
    EXPECT_EQ(s[start * 2 + 1], 12288);
    EXPECT_EQ(s[(start + 299) * 2], 12288);
    EXPECT_TRUE(test::silent(s, (start + 300) * 2, s.size()));
}

TEST(MovieAudio, ARepeatingMovieStartsItsMusicAgainAtEveryRepeat) {
    CaptureEngine e("movie-music");
    test::WorkingFolderGuard guard;
    changeFolder(e.folder.string());
    // Four seconds of music in a movie of 30 frames: without the restart it would still be at 1.2 s.
    test::writeFile(e.path("song.mid"), tools::midiFile(0, 96, {tools::midiNoteTrack({60, 62, 64, 65, 67, 69, 71, 72}, 96)}));
    ZkvFile f = test::movieOf(2006060, 30, {test::item(6, {test::key(0)})});
    f.musicFlag = 1;
    f.musicFile = "song.mid";
    test::writeFile(e.path("m.zkv"), tools::writeZkv(f));
    EXPECT_TRUE(playMovieForViewer(*e.engine, "m.zkv").ok());
    ASSERT_TRUE(e.device().mci.playing);
    for (int frame = 1; frame <= 45; ++frame) {
        pass(e);
        ASSERT_TRUE(e.device().mci.track) << frame;
        // Frame 30 ends the movie: it repeats from frame 0 and the music from its start, before that
        // pass's mix (which then moves it on by one pass).
        const std::uint64_t sinceRestart = frame >= 30 ? frame - 29 : frame;
        EXPECT_EQ(e.device().mci.track->position(), sinceRestart * kFramesPerPass) << frame;
    }
    e.finish();
}

TEST(MovieAudio, AVideoHoldsTheMovieUntilItEnds) {
    CaptureEngine e("movie-video");
    test::WorkingFolderGuard guard;
    changeFolder(e.folder.string());
    const Result video = writeTestVideo(e.path("clip.avi"), 32, 32, 5);  // 0.2 s
    ASSERT_TRUE(video) << video.message;
    std::filesystem::rename(e.path("clip.avi"), e.path("clip.AVI"));
    ZkvFile f = test::movieOf(2006060, 100, {test::item(6, {test::key(0)})});
    test::writeFile(e.path("m.zkv"), tools::writeZkv(f));
    ASSERT_TRUE(loadMovie(*e.engine, "m.zkv"));
    pass(e);
    const int frameBefore = e.engine->state().movie.currentFrame;
    ASSERT_TRUE(mciPlay(*e.engine, "clip.AVI", false));
    for (int i = 0; i < 15; ++i) pass(e);  // 0.15 s: the video still plays
    EXPECT_TRUE(e.engine->state().isVideo);
    EXPECT_EQ(e.engine->state().movie.currentFrame, frameBefore);
    for (int i = 0; i < 10; ++i) pass(e);  // ended, closed by the notification, and the movie goes on
    EXPECT_FALSE(e.engine->state().isVideo);
    EXPECT_GT(e.engine->state().movie.currentFrame, frameBefore);
}

}  // namespace
}  // namespace qv
