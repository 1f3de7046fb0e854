// Both music players rendered by FluidSynth into the capture: the media player's play, stop and
// end-of-playback rule, the DirectMusic player's same-file rule, repeats and stop at the next beat,
// every real MIDI file that must sound, and the same bytes on every run.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/real_data.h"
#include "audio/direct_music.h"
#include "audio/movie_sounds.h"
#include "audio/wav_file.h"
#include "audio/music_player.h"
#include "platform/audio/fluid_synths.h"
#include "platform/media/ffmpeg_video_files.h"
#include "tests/audio/audio_fixture.h"
#include "tools/writers/audio_writers.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using test::CaptureEngine;
using test::kFramesPerPass;

// 120 bpm, 96 ticks a quarter: each note half a second.
std::string scale(const std::vector<int>& notes) { return tools::midiFile(0, 96, {tools::midiNoteTrack(notes, 96)}); }

// True if at least one sample from fromPass up to, but not including, toPass is not zero. Passes
// become sample indexes at 441 frames of two samples: passes 50 to 100 are samples 44100 to 88199.
// A stretch beyond the end of the capture counts as silent.
bool soundsBetween(const std::vector<std::int16_t>& s, int fromPass, int toPass) {
    return !test::silent(s, static_cast<std::size_t>(fromPass) * kFramesPerPass * 2, static_cast<std::size_t>(toPass) * kFramesPerPass * 2);
}

// Passes with the message dispatch the main loop does first in each.
void run(CaptureEngine& e, int passes) {
    for (int i = 0; i < passes; ++i) {
        // Dispatch comes before the mix, so an end reached in one pass's mix is acted on at the
        // start of the next pass. Tests that wait for an end need at least that one extra pass.
        dispatchMusicEnd(*e.engine);
        e.passes(1);
    }
}

class MusicPlayers : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing SoundFont shows
        // as this one message and not as a row of failed sound checks.
        if (FluidSynths().findGeneralMidiSoundFont().empty()) GTEST_FAIL() << "no General MIDI SoundFont: install fluid-soundfont-gm";
    }
};

TEST_F(MusicPlayers, TheMediaPlayerEndsAFileThatDoesNotLoop) {
    CaptureEngine e("mci-once");
    test::writeFile(e.path("two.mid"), scale({60, 64}));
    ASSERT_TRUE(mciPlay(*e.engine, e.path("two.mid"), false));
    EXPECT_TRUE(e.device().mci.playing);
    run(e, 150);  // 1.5 s: one second of notes and their release
    EXPECT_FALSE(e.device().mci.playing);
    EXPECT_FALSE(e.device().mci.open);  // the notification closed it
    run(e, 100);
    const auto s = e.finish();
    EXPECT_TRUE(soundsBetween(s, 0, 50));
    EXPECT_TRUE(soundsBetween(s, 50, 100));
    // The second note ends at pass 100. Leaving passes 100 to 200 out of the check gives the
    // release time to die away.
    EXPECT_FALSE(soundsBetween(s, 200, 250));
}

TEST_F(MusicPlayers, ALoopingFileStartsAgainAtOnceWhenItEnds) {
    CaptureEngine e("mci-loop");
    test::writeFile(e.path("one.mid"), scale({67}));
    ASSERT_TRUE(mciPlay(*e.engine, e.path("one.mid"), true));
    // The song is half a second: at 0.5 s it ends, the next dispatch plays it again from its start.
    bool restarted = false;
    for (int i = 0; i < 80 && !restarted; ++i) {
        run(e, 1);
        // The first pass alone leaves the position at 441, already below 882, so the check on i
        // keeps the original start from passing for a restart. The track is tested before its
        // position is read because it can be empty.
        restarted = e.device().mci.track && e.device().mci.track->position() < 2 * kFramesPerPass && i > 10;
    }
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(e.device().mci.playing);
    run(e, 300);
    EXPECT_TRUE(e.device().mci.playing);
    const auto s = e.finish();
    // The song lasts 50 passes, so the restart comes after pass 50 and the capture holds more than
    // 350 passes. Whatever part of the stretch lies beyond its end is ignored.
    EXPECT_TRUE(soundsBetween(s, 300, 380));  // still sounding after many repeats
    mciStop(*e.engine);
}

TEST_F(MusicPlayers, PlayingTheSameFileAgainStartsItFromTheBeginning) {
    // What a repeating movie does with its music at every repeat.
    CaptureEngine e("mci-again");
    test::writeFile(e.path("long.mid"), scale({60, 62, 64, 65, 67, 69, 71, 72}));
    ASSERT_TRUE(mciPlay(*e.engine, e.path("long.mid"), true));
    run(e, 120);
    // 120 x 441 = 52920 frames into a song of 400 passes, so the song is far from its own end and
    // a position of 0 can come only from the second play.
    EXPECT_EQ(e.device().mci.track->position(), 120 * kFramesPerPass);
    ASSERT_TRUE(mciPlay(*e.engine, e.path("long.mid"), true));
    // No pass runs between the play and this check, so the position is exactly 0; one mix would
    // already make it 441.
    EXPECT_EQ(e.device().mci.track->position(), 0u);
    EXPECT_TRUE(e.device().mci.playing);
}

TEST_F(MusicPlayers, StopCutsTheMusicAndFilesThatCannotPlayLeaveNoWindow) {
    CaptureEngine e("mci-stop");
    test::writeFile(e.path("long.mid"), scale({60, 62, 64, 65, 67, 69, 71, 72}));
    // Four bytes: the header's tag with nothing after it. The file exists, so this is a refusal by
    // content, and missing.mid below is the refusal by absence.
    test::writeFile(e.path("broken.mid"), "MThd");
    ASSERT_TRUE(mciPlay(*e.engine, e.path("long.mid"), true));
    run(e, 50);
    mciStop(*e.engine);
    EXPECT_FALSE(e.device().mci.playing);
    run(e, 50);
    EXPECT_FALSE(mciPlay(*e.engine, e.path("broken.mid"), true));
    EXPECT_FALSE(mciPlay(*e.engine, e.path("missing.mid"), true));
    EXPECT_FALSE(e.device().mci.open);
    EXPECT_TRUE(e.messages.shown.empty());  // the window showed no error dialogs
    const auto s = e.finish();
    EXPECT_TRUE(soundsBetween(s, 0, 50));
    // The song would run to pass 400, so silence here comes from the stop and not from the song's
    // end. Starting at 52 leaves two passes of margin after the stop at pass 50.
    EXPECT_FALSE(soundsBetween(s, 52, 100));
}

TEST_F(MusicPlayers, AVideoFileFFmpegCannotOpenCannotPlay) {
    CaptureEngine e("mci-badvideo");
    test::writeFile(e.path("clip.AVI"), "RIFF");
    EXPECT_FALSE(mciPlay(*e.engine, e.path("clip.AVI"), false));
    // The movie stands still while a video plays, so a failed open must not leave this state
    // behind.
    EXPECT_FALSE(e.engine->state().isVideo);
    EXPECT_FALSE(e.device().mci.open);
    EXPECT_TRUE(e.messages.shown.empty());
}

TEST_F(MusicPlayers, DirectMusicDoesNotRestartTheSameFileButStartsAnother) {
    CaptureEngine e("dm-same");
    dmInitialise(*e.engine);
    test::writeFile(e.path("a.mid"), scale({60, 62, 64, 65}));
    test::writeFile(e.path("b.mid"), scale({72, 74}));
    ASSERT_TRUE(dmPlay(*e.engine, e.path("a.mid"), true));
    run(e, 30);
    const std::uint64_t at = e.device().directMusic.track->position();
    EXPECT_EQ(at, 30 * kFramesPerPass);
    ASSERT_TRUE(dmPlay(*e.engine, e.path("a.mid"), true));
    // The opposite of mciPlay, which goes back to 0 for the same file. No pass runs in between, so
    // the position must match exactly.
    EXPECT_EQ(e.device().directMusic.track->position(), at);  // not restarted
    ASSERT_TRUE(dmPlay(*e.engine, e.path("b.mid"), true));
    EXPECT_EQ(e.device().directMusic.track->position(), 0u);
    EXPECT_EQ(e.device().directMusic.currentFile, e.path("b.mid"));
}

TEST_F(MusicPlayers, DirectMusicRepeatsByCountAndStopsAtTheNextBeat) {
    CaptureEngine e("dm-repeat");
    dmInitialise(*e.engine);
    test::writeFile(e.path("a.mid"), scale({60, 62}));  // one second
    ASSERT_TRUE(dmPlay(*e.engine, e.path("a.mid"), true));
    run(e, 250);  // two and a half repeats, and no end notification
    ASSERT_TRUE(e.device().directMusic.track);
    // The position counts within the current repeat: 250 passes less two full repeats of 100 leave
    // 50, or 22050 frames.
    EXPECT_EQ(e.device().directMusic.track->position(), 50 * kFramesPerPass);
    // The repeats happen without the end message that the media player's loop depends on.
    EXPECT_FALSE(e.device().mci.endPending);
    // Stopped 0.8 s into a repeat: the next beat is the song's end at 1.0 s, 20 passes on.
    run(e, 30);
    dmStop(*e.engine);
    // The name is cleared at once, while the track itself goes on sounding until the beat.
    EXPECT_TRUE(e.device().directMusic.currentFile.empty());
    // Beats fall every 50 passes. The stop comes at pass 80 of the repeat, so after 19 more the
    // track must still be there, and two passes later, just beyond the beat at 100, it must be
    // gone.
    run(e, 19);
    EXPECT_TRUE(e.device().directMusic.track);
    run(e, 2);
    EXPECT_FALSE(e.device().directMusic.track);

    // Without the loop flag the segment plays once.
    ASSERT_TRUE(dmPlay(*e.engine, e.path("a.mid"), false));
    // The song takes 100 passes; ten more leave room for its end to be handled.
    run(e, 110);
    EXPECT_FALSE(e.device().directMusic.track);
}

TEST_F(MusicPlayers, OnlyANameWithLowerCaseMidOrRmiIsFlaggedAsAStandardMidiFile) {
    CaptureEngine e("dm-flag");
    dmInitialise(*e.engine);
    const std::string song = scale({60});
    // The same bytes under each name, so a difference in the flag can come only from the name.
    for (const char* name : {"song.MID", "song.mid", "tune.rmi", "tune.RMI"}) test::writeFile(e.path(name), song);
    struct Case {
        const char* name;
        bool flag;
    };
    // The expected flags run false, true, true, false, so a value left over from the previous file
    // would show at song.mid and at tune.RMI.
    for (const Case& c : {Case{"song.MID", false}, Case{"song.mid", true}, Case{"tune.rmi", true}, Case{"tune.RMI", false}}) {
        ASSERT_TRUE(dmPlay(*e.engine, e.path(c.name), false)) << c.name;  // loaded either way
        EXPECT_EQ(e.device().directMusic.standardMidi, c.flag) << c.name;
        EXPECT_TRUE(e.device().directMusic.track) << c.name;
    }
}

TEST_F(MusicPlayers, WithoutADeviceDirectMusicStaysUnusable) {
    CaptureEngine e("dm-nodevice", false);
    dmInitialise(*e.engine);
    test::writeFile(e.path("a.mid"), scale({60}));
    EXPECT_FALSE(dmPlay(*e.engine, e.path("a.mid"), true));
    // Stopping must also work when nothing was ever started.
    dmStop(*e.engine);
    EXPECT_TRUE(mciPlay(*e.engine, e.path("a.mid"), true));  // opens, silently
    run(e, 10);
    mciStop(*e.engine);
}

struct SoundingFile {
    const char* path;  // under the real files' folder/midi
    // Counted from the start of playback, lastPass excluded. The test runs exactly lastPass
    // passes, so the capture ends where the stretch does.
    int firstPass, lastPass;  // a stretch of 10 ms passes where notes sound
};
void PrintTo(const SoundingFile& f, std::ostream* os) { *os << f.path; }

const SoundingFile kSounding[] = {
    {"jazz-soft/test-2-tracks-type-0.mid", 0, 200},
    {"jazz-soft/test-2-tracks-type-1.mid", 0, 200},
    {"jazz-soft/test-2-tracks-type-2.mid", 0, 200},
    {"midly/Clementi.mid", 0, 200},
    {"jazz-soft/test-running-status-sysex.mid", 0, 200},
    {"androidx/multi_note_tempo_changes.mid", 0, 200},
    {"midly/Beethoven.rmi", 0, 300},
    {"jazz-soft/test-smpte-offset.mid", 0, 200},
    {"jazz-soft/test-karaoke-kar.mid", 0, 300},
    {"tonejs/concerto_for_orchestra_1.mid", 0, 300},
};

// The parameter comes through WithParamInterface because MusicPlayers already derives from Test;
// TestWithParam would bring in a second Test base. Deriving from MusicPlayers keeps its SoundFont
// check.
class MidiRealSound : public MusicPlayers, public ::testing::WithParamInterface<SoundingFile> {};

TEST_P(MidiRealSound, IsHeardThroughTheMediaPlayer) {
    QV_NEEDS_REAL_DATA();
    const SoundingFile& f = GetParam();
    CaptureEngine e("midi-real");
    ASSERT_TRUE(mciPlay(*e.engine, qv::test::realDataDir() + "/midi/" + f.path, false));
    run(e, f.lastPass);
    const auto s = e.finish();
    EXPECT_TRUE(soundsBetween(s, f.firstPass, f.lastPass));
}

INSTANTIATE_TEST_SUITE_P(Files, MidiRealSound, ::testing::ValuesIn(kSounding));

TEST_F(MusicPlayers, TheEmptyTrackEndsAtOnceAndSilentFilesStaySilent) {
    QV_NEEDS_REAL_DATA();
    CaptureEngine e("midi-empty");
    ASSERT_TRUE(mciPlay(*e.engine, qv::test::realDataDir() + "/midi/jazz-soft/test-empty.mid", false));
    // One pass to mix and a second whose dispatch can act on the end.
    run(e, 2);
    EXPECT_FALSE(e.device().mci.playing);
    ASSERT_TRUE(mciPlay(*e.engine, qv::test::realDataDir() + "/midi/jazz-soft/test-sysex-7e-09-01-gm1-enable.mid", false));
    run(e, 100);
    const auto s = e.finish();
    // 2 + 100 passes, the whole capture: neither file holds a note.
    EXPECT_FALSE(soundsBetween(s, 0, 102));
}

// One session: a sound effect over looping music, recorded twice.
std::string recordSession(const std::string& name) {
    CaptureEngine e(name);
    test::writeFile(e.path("a.mid"), scale({60, 64, 67}));
    test::writeFile(e.path("hit.wav"), tools::pcm16Wav(1, 22050, std::vector<std::int16_t>(3000, 9000)));
    mciPlay(*e.engine, e.path("a.mid"), true);
    // The effect starts 0.37 s in, in the middle of the first note. With the 200 passes after it,
    // the recording also runs past the song's end at pass 150 and so takes in a repeat.
    run(e, 37);
    Sound s;
    // loadMovieSound returns true even for a file it cannot read, so the file is read here
    // separately. If that fails, the empty string returned below makes the caller's size check
    // fail.
    const bool loaded = readWavFile(e.path("hit.wav"), s).ok();
    loadMovieSound(*e.engine, 2, e.path("hit.wav"));
    playMovieSound(*e.engine, 2);
    run(e, 200);
    e.finish();
    return loaded ? test::fileBytes(e.capturePath) : std::string();
}

TEST_F(MusicPlayers, TheCaptureIsTheSameOnEveryRun) {
    const std::string first = recordSession("capture-a");
    const std::string second = recordSession("capture-b");
    // 37 + 200 passes of 441 frames at 4 bytes, after the 44 bytes of header: 418112. Checking the
    // size first keeps two empty recordings from passing as equal.
    ASSERT_EQ(first.size(), 44 + 237 * kFramesPerPass * 4);
    // A plain comparison, so a mismatch does not print both recordings.
    EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

bool anyLineHas(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TEST(WithoutDecoders, MusicIsSilentAndVideosAndSoundsAreRefusedSayingWhy) {
    CaptureEngine e("no-decoders", true, false);
    test::writeFile(e.path("a.mid"), scale({60, 64}));
    // Playing succeeds without a synthesiser: the file opens and its time runs, but nothing is
    // heard. The user is told through the notices, whereas the refusals below go to the log.
    EXPECT_TRUE(mciPlay(*e.engine, e.path("a.mid"), false));
    run(e, 5);
    EXPECT_TRUE(anyLineHas(e.notices.lines, std::string("music is silent: ") + kNoMidiSynth)) << e.notices.lines.size();
    EXPECT_TRUE(test::silent(e.finish(), 0, 5 * kFramesPerPass * 2));

    CaptureEngine v("no-decoders-video", true, false);
    // A video that was written successfully, so the refusal below is due to the absent decoder and
    // not to the file.
    const Result video = writeTestVideo(v.path("clip.mpg"), 32, 24, 5);
    ASSERT_TRUE(video) << video.message;
    EXPECT_FALSE(mciPlay(*v.engine, v.path("clip.mpg"), false));
    EXPECT_FALSE(v.device().mci.open);
    EXPECT_TRUE(anyLineHas(v.log.lines, std::string("cannot be played: ") + kNoVideoDecoder));

    test::writeFile(v.path("beep.wav"), tools::pcm16Wav(1, 44100, {1000, -1000, 1000}));
    EXPECT_TRUE(loadMovieSound(*v.engine, 0, v.path("beep.wav")));
    // The load returned true because number 0 is within the table; whether there is anything to
    // play is told by this flag.
    EXPECT_FALSE(v.device().movieSounds[0].loaded);
    EXPECT_TRUE(anyLineHas(v.log.lines, kNoSampleConverter));
    v.finish();
}

TEST(MidiSynthStart, AFileThatIsNoSoundFontGivesAReasonAndNoSynthesiser) {
    const auto folder = test::makeTempFolder("synth-bad");
    test::writeFile(folder / "fake.sf2", "RIFF\x04\0\0\0sfbk");
    FluidSynths synths;
    std::unique_ptr<MidiSynth> synth;
    const Result fake = synths.create(44100, (folder / "fake.sf2").string(), synth);
    EXPECT_FALSE(fake);
    // The pointer starts out empty and must stay so after a failed create, here and for the
    // missing file below.
    EXPECT_EQ(synth, nullptr);
    EXPECT_NE(fake.message.find("fake.sf2"), std::string::npos);
    EXPECT_FALSE(synths.create(44100, (folder / "missing.sf2").string(), synth));
    EXPECT_EQ(synth, nullptr);
}

}  // namespace
}  // namespace qv
