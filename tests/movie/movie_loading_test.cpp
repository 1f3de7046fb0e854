// Loading movies into the world: the fresh movie, the header values, the frame counts of each
// revision, refusals that leave the fresh movie playing, and items reused by a later movie.
#include <gtest/gtest.h>

#include "assets/slot_operations.h"
#include "audio/sound_device.h"
#include "platform/audio/capture_output.h"
#include "tools/writers/audio_writers.h"
#include "tools/demo/demo_figure.h"
#include "tools/writers/zkp_writer.h"
#include "tests/movie/movie_fixture.h"
#include "world/model_slot.h"

namespace qv::test {
namespace {

using MovieLoading = MovieFixture;

// Builds small movies in memory, writes them to files, loads them into an engine and checks the
// world they leave behind: header, items, slots, sounds, messages and log. An accepted file
// replaces the header and the items. A file refused for its version or its content gives way to
// the fresh movie, whose values expectFreshMovie checks after newMovie itself and after the
// refusals. The engine lives through a whole test, so loops that load several files also show that
// a load replaces what the one before it left.
void expectFreshMovie(MovieFixture& f) {
    EXPECT_EQ(f.movie().itemCount, 2);
    EXPECT_EQ(f.movie().frameCount, 180);
    EXPECT_EQ(f.movie().endFrame, 180);
    EXPECT_EQ(f.itemAt(0).kind, MovieColour);
    EXPECT_EQ(f.itemAt(0).keys[0].colour[3], 255.0f);
    EXPECT_EQ(f.itemAt(1).kind, MovieCamera);
    EXPECT_EQ(f.itemAt(1).keys[0].position[2], -128.0f);
    EXPECT_EQ(f.itemAt(1).keys[0].target[1], 10.0f);
    EXPECT_EQ(f.itemAt(1).keyCount, 1);
}

TEST_F(MovieLoading, NewMovieIsAColourAndACameraAndIdle) {
    // Called directly, newMovie leaves the movie idle and not marked as loaded. After a refused
    // version the same two items are there but playing and marked as loaded, so expectFreshMovie
    // leaves both values to its callers.
    newMovie(*engine);
    expectFreshMovie(*this);
    EXPECT_EQ(st().movieState, MovieIdle);
    EXPECT_FALSE(movie().movieLoaded);
    EXPECT_EQ(movie().movieName, "\x90\x56\x8B\x4B.ZKV");
    // Items come with their object slots.
    EXPECT_TRUE(st().objectSlots[0]);
    EXPECT_TRUE(st().objectSlots[1]);
    EXPECT_FALSE(st().objectSlots[2]);
}

TEST_F(MovieLoading, FrameCountsOfEachRevision) {
    struct Row {
        // plays is the endFrame expected from the stored count. Counts below 1 become 1 in all
        // three revisions. At the top only 2004050 is cut to 180: 500 gives 180 there and stays
        // 500 in the other two, while 90 is under the cut and stays 90.
        std::int32_t version, stored, plays;
    } rows[] = {{2004050, 500, 180}, {2006000, 500, 500}, {2006060, 500, 500}, {2004050, 0, 1},
                {2006000, 0, 1},     {2006060, -20, 1},   {2004050, 90, 90}};
    for (const Row& r : rows) {
        ASSERT_TRUE(load("m.zkv", movieOf(r.version, r.stored, {item(6, {key(0)})}))) << r.version;
        EXPECT_EQ(movie().endFrame, r.plays) << r.version << " " << r.stored;
        EXPECT_EQ(st().movieState, MoviePlaying);
        EXPECT_FALSE(st().movieRepeat);
        EXPECT_TRUE(movie().movieLoaded);
    }
    // A movie of 1 frame ends after one frame.
    ASSERT_TRUE(load("m.zkv", movieOf(2006060, 0, {item(6, {key(0)})})));
    play(1);
    EXPECT_EQ(st().movieState, MovieEnded);
}

TEST_F(MovieLoading, HeaderValuesSoundsAndSubtitles) {
    std::unique_ptr<CaptureOutput> capture;
    ASSERT_TRUE(CaptureOutput::create((folder / "capture.wav").string(), capture).ok());
    // The output goes into the platform before the device is opened, and the device is opened
    // before the movie loads, so that the load has movieSounds to fill.
    engine->platform().audio = capture.get();
    openSoundDevice(*engine);
    test::writeFile(folder / "1.wav", tools::pcm16Wav(1, 22050, {100, 200}));
    test::writeFile(folder / "2.wav", tools::pcm16Wav(2, 44100, {100, 200}));
    ZkvFile f = movieOf(2006060, 100, {item(9, {key(0, 3)})});
    // The stored counts are one more than the entries that follow, because numbering starts at 1:
    // 3 stands for sounds 1 and 2, and 4 for subtitles 1 to 3.
    f.soundCount = 3;
    f.sounds = {{"one", "1.wav"}, {"two", "2.wav"}};
    f.subtitleCount = 4;
    f.subtitles = {"a", "b", "c"};
    f.nextMovie = "next.zkv";
    f.reserved = 5;
    f.items[0].trailerName = "subs";
    f.items[0].trailerStyle = 30;
    ASSERT_TRUE(load("m.zkv", f));
    EXPECT_EQ(movie().soundFiles[1], "1.wav");
    EXPECT_EQ(movie().soundFiles[2], "2.wav");
    EXPECT_TRUE(movie().soundFiles[0].empty());
    EXPECT_EQ(movie().subtitles[3], "c");
    EXPECT_EQ(movie().nextMovie, "next.zkv");
    EXPECT_EQ(movie().reservedHeader, 5);
    EXPECT_EQ(itemAt(0).name, "subs");  // the trailer's name and style replace the record's
    EXPECT_EQ(itemAt(0).style, 30);
    // Each sound is loaded into the slot of its number; number 0 never is.
    const SoundDevice& sounds = soundDeviceOf(*engine);
    EXPECT_FALSE(sounds.movieSounds[0].loaded);
    ASSERT_TRUE(sounds.movieSounds[1].loaded);
    ASSERT_TRUE(sounds.movieSounds[2].loaded);
    EXPECT_EQ(sounds.movieSounds[1].sound.format.samplesPerSecond, 22050u);
    EXPECT_EQ(sounds.movieSounds[2].sound.format.channels, 2);
    EXPECT_FALSE(sounds.movieSounds[3].loaded);
}

TEST_F(MovieLoading, SoundCountOfOneOrLessMeansNoSounds) {
    std::unique_ptr<CaptureOutput> capture;
    ASSERT_TRUE(CaptureOutput::create((folder / "capture.wav").string(), capture).ok());
    engine->platform().audio = capture.get();
    openSoundDevice(*engine);
    test::writeFile(folder / "1.wav", tools::pcm16Wav(1, 22050, {100, 200}));
    for (int count : {1, 0, -5}) {
        ZkvFile f = movieOf(2006060, 100, {item(6, {key(0)})});
        f.soundCount = count;
        f.subtitleCount = 2;
        // Subtitles follow the sounds in the file. If a count of 1, 0 or -5 made the reader take
        // even one sound entry, it would swallow these bytes and subtitle 1 would come out wrong.
        f.subtitles = {"after the sounds"};
        log.lines.clear();
        ASSERT_TRUE(load("m.zkv", f)) << count;
        EXPECT_EQ(movie().subtitles[1], "after the sounds");
        for (const auto& entry : soundDeviceOf(*engine).movieSounds) EXPECT_FALSE(entry.loaded) << count;
    }
}

TEST_F(MovieLoading, VersionsOutsideTheThreeLayouts) {
    struct Row {
        // The versions lie below, above and between the known ones. The first two get a message
        // with a point before the last three digits (2004000 shows as 2004.000); the one in
        // between is refused without a message.
        std::int32_t version;
        FailureKind kind;
        const char* message;  // empty: no message
    } rows[] = {{2004000, FailureKind::TooOld, "ＺＫＶ形式のバージョンが古いので\n読み込むことができません。\n\nold.zkv  Ver 2004.000"},
                {2006061, FailureKind::TooNew,
                 "ZKV形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\n"
                 "old.zkv  Ver 2006.061"},
                {2005000, FailureKind::Unsupported, ""}};
    for (const Row& r : rows) {
        messages.shown.clear();
        // Three items and 40 frames, so the file cannot be mistaken for the fresh movie with its 2
        // items and 180 frames.
        ZkvFile f = movieOf(r.version, 40, {item(6, {key(0)}), item(6, {key(0)}), item(6, {key(0)})});
        write("old.zkv", f);
        const Result read = loadMovieFile(*engine, "old.zkv");
        EXPECT_EQ(read.kind, r.kind) << r.version;
        EXPECT_NE(read.message.find(std::to_string(r.version)), std::string::npos) << read.message;
        if (*r.message) {
            ASSERT_EQ(messages.shown.size(), 1u) << r.version;
            EXPECT_EQ(messages.shown[0], r.message);
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        // The fresh movie plays for its 180 frames.
        expectFreshMovie(*this);
        EXPECT_EQ(st().movieState, MoviePlaying);
        EXPECT_TRUE(movie().movieLoaded);
    }
}

TEST_F(MovieLoading, MissingNamesFilesAndWrongMagic) {
    // An empty name is turned down before the world is touched. This has to be the first load
    // here, since the slot check below relies on no movie having been made yet.
    EXPECT_EQ(loadMovieFile(*engine, "").kind, FailureKind::NotFound);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "ファイル名が指定されていません。");
    EXPECT_FALSE(st().movieItems[0]);  // nothing reset

    EXPECT_EQ(loadMovieFile(*engine, "none.zkv").kind, FailureKind::NotFound);
    EXPECT_EQ(messages.shown.back(), "none.zkv を開くことができませんでした。");
    // The failures end in different states: a file that cannot be opened leaves MovieEnded, wrong
    // leading bytes leave MovieIdle, and the refusals in the next test leave MoviePlaying.
    EXPECT_EQ(st().movieState, MovieEnded);

    writeBytes("bad.zkv", "ZKP\x01\x02\x03\x04 not a movie");
    EXPECT_EQ(loadMovieFile(*engine, "bad.zkv").kind, FailureKind::BadFormat);
    EXPECT_EQ(messages.shown.back(), "bad.zkv\nこのファイルは、ＺＫＶ形式ではありません。");
    EXPECT_EQ(st().movieState, MovieIdle);
}

TEST_F(MovieLoading, RefusedFilesNameTheFileAndThePlaysTheFreshMovie) {
    ZkvFile big = movieOf(2006060, 60, {});
    big.items.assign(300, item(6, {key(0)}));
    write("big.zkv", big);
    ZkvFile keys = movieOf(2006060, 60, {item(6, {key(0)})});
    keys.items[0].keys.assign(17, key(0));
    write("keys.zkv", keys);
    const std::string whole = tools::writeZkv(movieOf(2006060, 60, {item(0, {key(0), key(5)}, "p.png"), item(9, {key(0, 1)})}));
    // Nine bytes off the end fall within the item trailers, each at least 8 bytes long (4 for the
    // name's length, 4 for the style). Everything before them is whole, so even an almost complete
    // file must be refused.
    writeBytes("cut.zkv", whole.substr(0, whole.size() - 9));
    for (const char* name : {"big.zkv", "keys.zkv", "cut.zkv"}) {
        log.lines.clear();
        const Result read = loadMovieFile(*engine, name);
        EXPECT_FALSE(read.ok()) << name;
        EXPECT_TRUE(logged(std::string(name) + " is refused: " + read.message)) << name;
        expectFreshMovie(*this);
        EXPECT_EQ(st().movieState, MoviePlaying);
        // Each pass reaches frame 3 only because the refusal starts the fresh movie again from 0;
        // if the frame carried over, the second pass would end at 6.
        play(3);
        EXPECT_EQ(movie().currentFrame, 3);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MovieLoading, ASecondMovieWithFewerItemsAndNoStaleValues) {
    ZkvFile first = movieOf(2006060, 300, {item(6, {key(0)}), item(5, {key(0)}), item(0, {key(0), key(10)}, "a.png"),
                                           item(4, {key(0, 2)}, "model.zkp")});
    first.items[2].keys[0].quaternion[0] = 0.5f;
    // Key 1 has no counterpart in the second movie, whose item 2 has a single key, so a 77 left
    // here would show that only the keys in use were overwritten.
    first.items[2].keys[1].value = 77;
    first.items[3].style = 20;
    ASSERT_TRUE(load("first.zkv", first));
    ASSERT_TRUE(st().movieItems[3]);
    itemAt(2).localFrames.assign(300, 9);

    // 2004050 stores no quaternion: item 2 is reused and its quaternion must not survive.
    ZkvFile second = movieOf(2004050, 100, {item(6, {key(0)}), item(5, {key(0)}), item(0, {key(5)})});
    ASSERT_TRUE(load("second.zkv", second));
    EXPECT_EQ(movie().itemCount, 3);
    EXPECT_EQ(itemAt(2).keyCount, 1);
    EXPECT_EQ(itemAt(2).keys[0].quaternion[0], 0.0f);
    EXPECT_EQ(itemAt(2).keys[1].value, 0);
    EXPECT_TRUE(itemAt(2).fileName.empty());
    EXPECT_TRUE(itemAt(2).localFrames.empty());
    EXPECT_EQ(itemAt(2).keys[0].visible, 1);
    // Item 3 stays in memory, out of play.
    ASSERT_TRUE(st().movieItems[3]);
    EXPECT_EQ(itemAt(3).kind, MovieModel);
    findCurrentKeys(*engine);
    play(5);
    EXPECT_EQ(movie().currentFrame, 5);
}

TEST_F(MovieLoading, ItemFilesLoadIntoTheSlotOfTheItemsNumber) {
    ZkvFile f = movieOf(2006060, 60, {item(6, {key(0)}), item(5, {key(0)}), item(1, {key(0)}, "walk.zka"),
                                      item(2, {key(0)}, "fig.zkb"), item(4, {key(0)}, "missing.zkp")});
    // Items 5 to 11 are filled with kind 6 first, so that index 10 exists and the animation can be
    // put there.
    f.items.resize(12, item(6, {key(0)}));
    f.items[10] = item(1, {key(0)}, "late.zka");
    ASSERT_TRUE(load("m.zkv", f));
    // The missing files are asked of their loaders, which say they cannot open them.
    EXPECT_TRUE(said("walk.zka"));
    EXPECT_TRUE(said("fig.zkb"));
    // A 2D animation item numbered 8 or above has no slot.
    EXPECT_TRUE(logged("movie item 10: 2D animations have slots 0..7 only"));
    // The model loader says it could not open the model; the movie goes on.
    EXPECT_FALSE(messages.shown.empty());
    EXPECT_EQ(st().movieState, MoviePlaying);
    EXPECT_EQ(movie().movieFolder, WorkingFolderGuard::current());
}

}  // namespace
}  // namespace qv::test

namespace qv::test {
namespace {

TEST_F(MovieLoading, AModelItemLoadsItsFileWithTheTrailersStyle) {
    auto figure = std::make_unique<ModelSlot>();
    tools::buildDemoFigure(*figure, "figure.zki");
    std::filesystem::create_directories(folder / "sub");
    ASSERT_TRUE(tools::writeZkpFile(*figure, 2006000, (folder / "sub" / "figure.zkp").string()));
    // The stored name separates the folder with a backslash, while the file was written through
    // std::filesystem, so the loader has to translate the name on a system that uses forward
    // slashes.
    ZkvFile f = movieOf(2006060, 200, {item(6, {key(0)}), item(5, {key(0)}), item(4, {key(0, 1)}, "sub\\figure.zkp")});
    f.items[2].style = 10;
    f.items[2].trailerStyle = 21;
    ASSERT_TRUE(load("m.zkv", f));
    ASSERT_TRUE(st().modelSlots[2]);
    EXPECT_EQ(st().modelSlots[2]->drawStyle, DrawStyle::FlatShadowToo);
    EXPECT_EQ(itemAt(2).style, 21);
    // The walk's frames loop at the motion's own length.
    const int length = st().modelSlots[2]->motions[1].length;
    // The key names motion 1 and the table has 200 entries, one per movie frame, so the length
    // must be below 200 for the last check to stay inside it. With a length of 40, entry 39 would
    // hold 39 and entry 40 would hold 0.
    ASSERT_GT(length, 0);
    ASSERT_LT(length, 200);
    EXPECT_EQ(itemAt(2).localFrames[length - 1], length - 1);
    EXPECT_EQ(itemAt(2).localFrames[length], 0);
}

}  // namespace
}  // namespace qv::test
