// Video media in the media player: a tiny video made at test time by FFmpeg's encoder plays over the
// scene, holds the animations until it ends, and ends with the player's "stopped" notification; the
// real video files and ASX playlists behave as their rows say.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/real_data.h"
#include "anim/advance_animations.h"
#include "audio/music_player.h"
#include "base/gfx/device.h"
#include "platform/gfx/gl_device.h"
#include "platform/media/ffmpeg_video_files.h"
#include "platform/system_services.h"
#include "render/render_frame.h"
#include "tests/audio/audio_fixture.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using test::CaptureEngine;

void run(CaptureEngine& e, int passes) {
    for (int i = 0; i < passes; ++i) {
        dispatchMusicEnd(*e.engine);
        e.passes(1);
    }
}

TEST(VideoMedia, AVideoPlaysOverTheSceneUntilItsEnd) {
    CaptureEngine e("video-play");
    // 10 frames at 25 per second: 0.4 s, each a grey level higher than the one before.
    const Result video = writeTestVideo(e.path("clip.mpg"), 64, 48, 10);
    ASSERT_TRUE(video) << video.message;
    std::filesystem::rename(e.path("clip.mpg"), e.path("clip.MPG"));
    ASSERT_TRUE(mciPlay(*e.engine, e.path("clip.MPG"), false));
    EXPECT_TRUE(e.engine->state().isVideo);
    run(e, 1);
    const VideoImage& image = e.engine->state().videoImage;
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 48);
    const int firstGrey = image.bgra[4 * (24 * 64 + 32)];
    run(e, 25);
    EXPECT_TRUE(e.engine->state().isVideo);
    EXPECT_GT(image.bgra[4 * (24 * 64 + 32)], firstGrey + 60);
    const std::uint64_t serial = image.serial;
    EXPECT_GT(serial, 5u);
    run(e, 30);
    EXPECT_FALSE(e.engine->state().isVideo);  // ended, then closed by the notification
    EXPECT_FALSE(e.device().mci.open);
}

TEST(VideoMedia, ALoopingVideoStartsAgainAndAPlaylistPlaysItsFirstFileEntry) {
    CaptureEngine e("video-asx");
    const Result video = writeTestVideo(e.path("a.avi"), 32, 32, 5);
    ASSERT_TRUE(video) << video.message;
    test::writeFile(e.path("list.asx"),
                    "<ASX version=\"3.0\"><Entry><Ref href=\"http://example.com/x.wmv\"/></Entry>"
                    "<ENTRY><REF HREF=\"missing.wmv\"/></ENTRY><entry><ref href=\"a.avi\" /></entry></ASX>");
    ASSERT_TRUE(mciPlay(*e.engine, e.path("list.asx"), true));
    EXPECT_FALSE(e.engine->state().isVideo);  // the name's extension decides: "asx" is not "ASX"
    run(e, 30);  // 0.2 s of video: ended and restarted
    EXPECT_TRUE(e.device().mci.playing);
    EXPECT_EQ(e.engine->state().videoImage.width, 32);
    mciStop(*e.engine);
    EXPECT_TRUE(e.engine->state().videoImage.bgra.empty());
}

// A file named .asx is read by what its bytes are: this one is a stream, not a playlist.
TEST(VideoMedia, AFileNamedAsxThatIsAStreamPlaysAsWhatItsBytesAre) {
    CaptureEngine e("video-asx-stream");
    const Result video = writeTestVideo(e.path("a.avi"), 32, 32, 5);
    ASSERT_TRUE(video) << video.message;
    test::writeFile(e.path("CLIP.ASX"), test::fileBytes(e.path("a.avi")));
    ASSERT_TRUE(mciPlay(*e.engine, e.path("CLIP.ASX"), false));
    EXPECT_TRUE(e.engine->state().isVideo);
    run(e, 3);
    EXPECT_EQ(e.engine->state().videoImage.width, 32);
}

// A looping file that plays nothing would be opened again on every pass; it ends with one notice.
TEST(VideoMedia, ALoopingFileThatPlaysNothingEndsWithOneNotice) {
    CaptureEngine e("media-nothing");
    ASSERT_TRUE(writeTestVideo(e.path("empty.avi"), 32, 32, 0));
    // A standard MIDI file whose one track holds only its end.
    test::writeFile(e.path("empty.mid"), std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xFF\x2F\0", 26));
    // A file that plays, for comparison: it loops.
    ASSERT_TRUE(writeTestVideo(e.path("short.avi"), 32, 32, 2));
    const struct {
        const char* file;
        bool loops;
    } cases[] = {{"empty.avi", false}, {"empty.mid", false}, {"short.avi", true}};
    for (const auto& c : cases) {
        e.notices.lines.clear();
        ASSERT_TRUE(mciPlay(*e.engine, e.path(c.file), true)) << c.file;
        run(e, 200);
        std::size_t said = 0;
        for (const std::string& line : e.notices.lines) said += line.find("plays nothing") != std::string::npos;
        EXPECT_EQ(said, c.loops ? 0u : 1u) << c.file;
        EXPECT_EQ(e.device().mci.open, c.loops) << c.file;
        mciStop(*e.engine);
    }
}

struct RealVideo {
    const char* path;  // under the real files' folder/video
    bool play;
    bool pictures, sound;
};
void PrintTo(const RealVideo& f, std::ostream* os) { *os << f.path; }

const RealVideo kFiles[] = {
    {"androidx/sample.avi", true, true, true},
    {"androidx/sample_h262_mpeg_audio.ps", true, true, false},  // 0.13 s: its sound may not reach a pass
    {"mediainfojs/test-sample-320x240-29.970fps-14.014s.m1v", true, true, false},
    {"taglib/silence-1.wma", true, false, false},  // silence: heard as nothing
    {"small/AudioVideoInterleave.avi", false, false, false},
    {"small/WindowsMediaVideo.wmv", false, false, false},
    {"exiftool/RIFF.avi", false, false, false},
    {"lizzy/repeat.asx", false, false, false},
    {"lizzy/test01.asx", false, false, false},
    {"totem-pl-parser/empty-asx.asx", false, false, false},
};

class VideoRealData : public ::testing::TestWithParam<RealVideo> {};

TEST_P(VideoRealData, PlaysOrEndsAsItsRowSays) {
    QV_NEEDS_REAL_DATA();
    const RealVideo& f = GetParam();
    CaptureEngine e("video-real");
    const std::string path = qv::test::realDataDir() + "/video/" + f.path;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    const bool opened = mciPlay(*e.engine, path, false);
    if (f.play) {
        ASSERT_TRUE(opened);
    }
    // Whatever opens ends by itself (header-only files at once); nothing hangs or waits.
    bool ended = !opened;
    for (int i = 0; i < 1600 && !ended; ++i) {
        run(e, 1);
        if (f.pictures && i == 10) {
            EXPECT_GT(e.engine->state().videoImage.width, 0);
        }
        ended = !e.device().mci.open;
    }
    EXPECT_TRUE(ended);
    if (!f.play) {
        EXPECT_LE(e.clock.nowMs(), 100.0);
        // Looping, as a movie's music loops, it still ends: not opened again on every pass.
        if (mciPlay(*e.engine, path, true)) run(e, 200);
        EXPECT_FALSE(e.device().mci.open);
        return;
    }
    const auto s = e.finish();
    if (f.sound) {
        EXPECT_FALSE(test::silent(s, 0, s.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, VideoRealData, ::testing::ValuesIn(kFiles));

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(VideoMedia, ThePictureCoversTheBackBufferOfAHeadlessDevice) {
    std::unique_ptr<gfx::Device> device;
    const Result made = gfx::createHeadlessGlDevice(64, 48, device);
    ASSERT_TRUE(device) << made.message;
    const auto folder = test::makeTempFolder("video-gl");
    const Result video = writeTestVideo((folder / "clip.mpg").string(), 32, 24, 10);
    ASSERT_TRUE(video) << video.message;
    std::filesystem::rename(folder / "clip.mpg", folder / "clip.MPG");
    FixedClock clock(10);
    Platform p;
    p.device = device.get();
    p.clock = &clock;
    SystemServices services;
    services.attachTo(p);
    Engine engine(p);
    engine.state().screenWidth = 64;
    engine.state().screenHeight = 48;
    openSoundDevice(engine);
    ASSERT_TRUE(mciPlay(engine, (folder / "clip.MPG").string(), false));
    for (int i = 0; i < 20; ++i) {
        clock.endPass();
        pumpAudio(engine);
    }
    const VideoImage& image = engine.state().videoImage;
    ASSERT_EQ(image.width, 32);
    const int grey = image.bgra[4 * (12 * 32 + 16)];
    renderFrame(engine);
    device->Present();
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(device->ReadBackBuffer(w, h, rgba));
    ASSERT_EQ(w, 64u);
    // Every corner region and the middle show the picture's grey, scaled to the whole buffer.
    for (auto [x, y] : {std::pair{2, 2}, {61, 2}, {2, 45}, {61, 45}, {32, 24}}) {
        const std::uint8_t* px = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
        EXPECT_NEAR(px[0], grey, 4) << x << "," << y;
        EXPECT_NEAR(px[1], grey, 4) << x << "," << y;
    }
}

}  // namespace
}  // namespace qv
