// Playing movies: keys in force and their fractions, Catmull-Rom values, the slots the items drive,
// sound triggers, the motion-frame tables, the end of a movie (next movie, repeat, end) and seeking.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/advance_animations.h"
#include "assets/slot_operations.h"
#include "tests/movie/movie_fixture.h"
#include "tools/demo/demo_shapes.h"
#include "tools/writers/zkp_writer.h"
#include "world/model_slot.h"

namespace qv::test {
namespace {

using MoviePlayback = MovieFixture;

TEST_F(MoviePlayback, KeysInForceAndTheirFractions) {
    ASSERT_TRUE(load("m.zkv", movieOf(2006060, 300, {item(6, {key(0), key(60), key(120)}), item(6, {key(10), key(20)})})));
    struct Row {
        int frame, current, next;
        float fraction;
        int current1;
    } rows[] = {{30, 0, 1, 0.5f, 1}, {90, 1, 2, 0.5f, 1}, {119, 1, 2, 59 / 60.0f, 1}, {120, 2, 2, 0, 1},
                {250, 2, 2, 0, 1},   {1, 0, 1, 1 / 60.0f, 1},  {9, 0, 1, 9 / 60.0f, 1}, {15, 0, 1, 0.25f, 0}};
    for (const Row& r : rows) {
        movie().currentFrame = r.frame;
        findCurrentKeys(*engine);
        EXPECT_EQ(itemAt(0).currentKey, r.current) << r.frame;
        EXPECT_EQ(itemAt(0).nextKey, r.next) << r.frame;
        EXPECT_FLOAT_EQ(itemAt(0).fraction, r.fraction) << r.frame;
        // Item 1's key 0 starts at frame 10: before it the last key is in force, with fraction 0.
        EXPECT_EQ(itemAt(1).currentKey, r.current1) << r.frame;
        if (r.current1 == 1) {
            EXPECT_EQ(itemAt(1).fraction, 0.0f);
        }
    }
}

TEST_F(MoviePlayback, CatmullRomBetweenKeysAndTheNormalisedQuaternion) {
    MovieItem item;
    item.keyCount = 4;
    for (int k = 0; k < 4; ++k) {
        item.keys[k] = key(k * 10);
        item.keys[k].position[0] = static_cast<float>(k * 10);  // evenly spaced: the curve is a straight line
        item.keys[k].colour[0] = k == 2 ? 100.0f : 0.0f;
        item.keys[k].quaternion[3] = 2.0f;
    }
    interpolate(item, 1, 0.25f);
    EXPECT_NEAR(item.current.position[0], 12.5f, 1e-5f);
    // B(2t³−3t²+1) + m1(t³−2t²+t) + C(−2t³+3t²) + m2(t³−t²) with A=0, B=0, C=100, D=0 at t = 0.25.
    const float t = 0.25f, m1 = 50, m2 = 0, c = 100;
    EXPECT_NEAR(item.current.colour[0], m1 * (t * t * t - 2 * t * t + t) + c * (-2 * t * t * t + 3 * t * t) + m2, 1e-4f);
    EXPECT_FLOAT_EQ(item.current.quaternion[3], 1.0f);
    // The ends use the first and last keys as their own neighbours.
    interpolate(item, 3, 0.0f);
    EXPECT_FLOAT_EQ(item.current.position[0], 30.0f);
    // A zero quaternion becomes the identity; an item without keys, or a key outside them, is skipped.
    for (auto& k : item.keys) k.quaternion[3] = 0;
    interpolate(item, 0, 0.5f);
    EXPECT_EQ(item.current.quaternion[3], 1.0f);
    item.current.position[0] = -1;
    interpolate(item, 7, 0.5f);
    item.keyCount = 0;
    interpolate(item, 0, 0.5f);
    EXPECT_EQ(item.current.position[0], -1.0f);
}

TEST_F(MoviePlayback, TheCameraEyeTakesHalfTheZ) {
    ZkvFile f = movieOf(2006060, 100, {item(5, {keyAt(0, 0, 0, -100)})});
    f.items[0].keys[0].target[1] = 7;
    ASSERT_TRUE(load("m.zkv", f));
    play(1);
    EXPECT_FLOAT_EQ(st().eye.z, -50.0f);
    EXPECT_FLOAT_EQ(st().eye.x, 0.0f);
    EXPECT_FLOAT_EQ(st().target.y, 7.0f);
}

TEST_F(MoviePlayback, SoundsPlayWhenTheirKeyComesIntoForce) {
    ASSERT_TRUE(load("m.zkv", movieOf(2006060, 100, {item(8, {key(0, 4), key(1, 5), key(50, 6)})})));
    play(1);
    // Frame 1 plays key 0's sound and the sound of key 1 that starts there.
    EXPECT_TRUE(logged("movie frame 1: sound 4"));
    EXPECT_TRUE(logged("movie frame 1: sound 5"));
    play(48);
    EXPECT_EQ(loggedCount(": sound "), 2);
    play(1);
    EXPECT_TRUE(logged("movie frame 50: sound 6"));
    EXPECT_EQ(loggedCount(": sound "), 3);
}

TEST_F(MoviePlayback, ModelItemsDriveTheirModelAndObject) {
    // The second key hides the model; only 2006060 files store the visible byte.
    for (std::int32_t version : {2006000, 2006060}) {
        ZkvFile f = movieOf(version, 100, {item(4, {keyAt(0, 0, 0, 0), keyAt(10, 10, 20, 30)})});
        f.items[0].keys[1].visible = 0;
        ASSERT_TRUE(load("m.zkv", f));
        ASSERT_TRUE(Model3_Init(*engine, 0));  // the file is absent: put a model in the slot by hand
        play(10);
        const ObjectSlot& object = *st().objectSlots[0];
        EXPECT_FLOAT_EQ(object.position.x, 10.0f);
        EXPECT_FLOAT_EQ(object.position.z, 30.0f);
        EXPECT_EQ(st().objectTransforms[0]->useQuaternion, 1);
        EXPECT_FLOAT_EQ(object.orientation.w, 1.0f);
        EXPECT_EQ(st().modelSlots[0]->shown, version == 2006060 ? 0 : 1) << version;
    }
}

TEST_F(MoviePlayback, MotionFramesRestartAtASwitchAndKeepCountingForTheSameMotion) {
    ASSERT_TRUE(load("m.zkv", movieOf(2006060, 200, {item(4, {key(0, 2), key(60, 5), key(100, 5), key(150, 2)}),
                                                     item(6, {key(0)})})));
    ASSERT_TRUE(Model3_Init(*engine, 0));
    ModelSlot& model = *st().modelSlots[0];
    model.motionCount = 6;
    model.motions[2].length = 1000;
    model.motions[5].length = 70;
    computeLocalFrames(*engine);
    const MovieItem& it = itemAt(0);
    ASSERT_EQ(it.localFrames.size(), 200u);  // the table is as long as the movie
    EXPECT_EQ(it.localFrames[59], 59);
    EXPECT_EQ(it.localFrames[60], 0);   // motion 5 from its frame 0
    EXPECT_EQ(it.localFrames[99], 39);
    EXPECT_EQ(it.localFrames[100], 40);  // the same motion keeps counting
    EXPECT_EQ(it.localFrames[129], 69);
    EXPECT_EQ(it.localFrames[130], 0);  // and wraps at its length
    EXPECT_EQ(it.localFrames[150], 0);
    EXPECT_EQ(it.localFrames[199], 49);
    EXPECT_TRUE(itemAt(1).localFrames.empty());  // other kinds keep no table
    // At frame 60 the model switches to motion 5 at its frame 0.
    play(60);
    EXPECT_EQ(model.currentMotion, 5);
    EXPECT_EQ(model.currentFrame, 0);
    play(5);
    EXPECT_EQ(model.currentFrame, 5);
}

TEST_F(MoviePlayback, TheEndRepeatsChainsOrEnds) {
    ZkvFile a = movieOf(2006060, 3, {item(6, {key(0)})});
    a.musicFlag = 1;
    a.musicFile = "loop.mid";
    write("a.zkv", a);
    EXPECT_TRUE(playMovieForViewer(*engine, "a.zkv").ok());
    EXPECT_EQ(st().runMode, RunMovie);
    EXPECT_EQ(loggedCount("movie music: loop.mid"), 1);
    play(3);
    // The viewer's movie repeats and restarts its music.
    EXPECT_EQ(movie().currentFrame, 0);
    EXPECT_EQ(st().movieState, MoviePlaying);
    EXPECT_EQ(loggedCount("movie music: loop.mid"), 2);

    // A chain: the first movie started by the viewer names the second; only the second decides, and
    // it was loaded as a next movie, so it ends.
    ZkvFile first = movieOf(2006060, 2, {item(6, {key(0)})});
    first.nextMovie = "second.zkv";
    write("first.zkv", first);
    write("second.zkv", movieOf(2006000, 4, {item(6, {key(0)}), item(6, {key(0)}), item(6, {key(0)})}));
    EXPECT_TRUE(playMovieForViewer(*engine, "first.zkv").ok());
    play(2);
    EXPECT_EQ(movie().movieName, "second.zkv");
    EXPECT_EQ(movie().itemCount, 3);
    EXPECT_EQ(movie().currentFrame, 0);
    EXPECT_FALSE(st().movieRepeat);
    play(4);
    EXPECT_EQ(st().movieState, MovieEnded);
    // The next step empties the ended world.
    engine->step();
    EXPECT_EQ(st().movieState, MovieIdle);
    EXPECT_FALSE(movie().movieLoaded);

    // A last movie that names itself plays on.
    ZkvFile loop = movieOf(2006060, 2, {item(6, {key(0)})});
    loop.nextMovie = "loop.zkv";
    write("loop.zkv", loop);
    loadMovie(*engine, "loop.zkv");
    play(7);
    EXPECT_EQ(st().movieState, MoviePlaying);
    EXPECT_EQ(movie().currentFrame, 1);
}

TEST_F(MoviePlayback, TheMovieAdvancesPerRenderedFrame) {
    for (double ms : {16.667, 33.333}) {
        FixedClock slow(ms);
        Platform p = platform({.notices = false});
        p.clock = &slow;
        Engine e(p);
        write("m.zkv", movieOf(2006060, 180, {item(6, {key(0)})}));
        loadMovie(e, "m.zkv");
        for (int pass = 0; pass < 179; ++pass) e.runPass();
        EXPECT_EQ(e.state().movie.currentFrame, 179) << ms;
        EXPECT_EQ(e.state().movieState, MoviePlaying);
        e.runPass();
        EXPECT_EQ(e.state().movieState, MovieEnded) << ms;
        // 180 passes took 3 s at 60 frames per second and 6 s at 30.
        EXPECT_NEAR(slow.nowMs(), 180 * ms, 1);
    }
}

TEST_F(MoviePlayback, ASeekShowsWhatPlayingThereShows) {
    ZkvFile f = movieOf(2006060, 400, {item(4, {key(0, 0), keyAt(100, 5, 6, 7), key(200, 1)}), item(5, {keyAt(0, 0, 0, -50), keyAt(300, 10, 0, -90)}),
                                       item(0, {keyAt(0, 1, 1, 0), keyAt(150, 300, 200, 0)}), item(8, {key(0, 1), key(120, 2)})});
    ASSERT_TRUE(load("m.zkv", f));
    ASSERT_TRUE(Model3_Init(*engine, 0));
    st().modelSlots[0]->motionCount = 2;
    computeLocalFrames(*engine);
    play(170);
    const Vec3 eye = st().eye;
    const Vec3 position = st().objectSlots[0]->position;
    const int frame = st().modelSlots[0]->currentFrame, motion = st().modelSlots[0]->currentMotion;
    const float fraction = itemAt(2).fraction;
    const int sounds = loggedCount(": sound ");

    seekMovie(*engine, 10);
    play(1);
    EXPECT_EQ(movie().currentFrame, 10);
    seekMovie(*engine, 170);
    play(1);
    EXPECT_EQ(movie().currentFrame, 170);
    EXPECT_EQ(st().eye.x, eye.x);
    EXPECT_EQ(st().eye.z, eye.z);
    EXPECT_EQ(st().objectSlots[0]->position.y, position.y);
    EXPECT_EQ(st().modelSlots[0]->currentFrame, frame);
    EXPECT_EQ(st().modelSlots[0]->currentMotion, motion);
    EXPECT_EQ(itemAt(2).fraction, fraction);
    // Sounds that started before the frame sought are not played again.
    EXPECT_EQ(loggedCount(": sound "), sounds);
}

TEST_F(MoviePlayback, PauseHoldsTheFrameAndStepsOneAtATime) {
    ASSERT_TRUE(load("m.zkv", movieOf(2006060, 100, {item(5, {keyAt(0, 0, 0, 0), keyAt(100, 100, 0, 0)})})));
    play(20);
    setMoviePaused(*engine, true);
    play(10);
    EXPECT_EQ(movie().currentFrame, 20);
    EXPECT_FLOAT_EQ(st().eye.x, itemAt(0).current.position[0]);
    stepMovieFrame(*engine);
    play(10);
    EXPECT_EQ(movie().currentFrame, 21);
    seekMovie(*engine, 5);
    play(3);
    EXPECT_EQ(movie().currentFrame, 5);
    setMoviePaused(*engine, false);
    play(3);
    EXPECT_EQ(movie().currentFrame, 8);
}


// The second item has no keys: it loads nothing, plays nothing and leaves the items after it playing
// as they do in the movie written without it; the log names it once per load.
TEST_F(MoviePlayback, AnItemWithoutKeysIsSkipped) {
    auto box = std::make_unique<ModelSlot>();
    const float colour[3] = {200, 120, 60};
    tools::buildBox(*box, 1.0f, colour);
    ASSERT_TRUE(tools::writeZkpFile(*box, 2006000, (folder / "box.zkp").string()));
    auto movieWith = [](const ZkvItemRecord* extra) {
        ZkvFile f = movieOf(2006060, 30, {item(5, {keyAt(0, 0, 0, -100), keyAt(20, 0, 0, -40)}),
                                          item(8, {key(0, 4), key(10, 5)}), item(4, {keyAt(0, 1, 2, 3), keyAt(12, 5, 2, 3)}, "box.zkp")});
        if (extra) f.items.insert(f.items.begin() + 1, *extra);
        return f;
    };
    // Per frame: the eye, the model's object and the sounds played, over 55 frames (the movie repeats).
    auto trace = [&](const ZkvFile& f, int modelItem) {
        EXPECT_TRUE(load("m.zkv", f));
        st().movieRepeat = true;
        std::vector<std::string> lines;
        for (int frame = 0; frame < 55; ++frame) {
            log.lines.clear();
            play(1);
            const ObjectSlot& object = *st().objectSlots[modelItem];
            lines.push_back(std::to_string(st().eye.z) + " " + std::to_string(object.position.x));
            for (const std::string& l : log.lines)
                if (l.find(": sound ") != std::string::npos) lines.push_back(l);
        }
        return lines;
    };
    const std::vector<std::string> without = trace(movieWith(nullptr), 2);
    ASSERT_FALSE(st().modelSlots[1]);
    for (std::int32_t kind : {MovieModel, MovieSound, MovieCamera, MoviePicture}) {
        ZkvItemRecord keyless = item(kind, {}, kind == MovieModel ? "box.zkp" : "");
        keyless.trailerName = "empty one";
        log.lines.clear();
        messages.shown.clear();
        ASSERT_TRUE(load("m.zkv", movieWith(&keyless))) << kind;
        EXPECT_EQ(st().movieState, MoviePlaying);
        EXPECT_EQ(movie().itemCount, 4);
        EXPECT_EQ(itemAt(1).keyCount, 0);
        EXPECT_FALSE(st().modelSlots[1]) << kind;  // its file is not loaded
        ASSERT_TRUE(st().modelSlots[3]);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(loggedCount("movie item 1 (empty one, kind " + std::to_string(kind) + ") has no keys"), 1);
        EXPECT_EQ(loggedCount("has no keys"), 1);

        EXPECT_EQ(trace(movieWith(&keyless), 3), without) << kind;
        EXPECT_EQ(itemAt(1).currentKey, -1);
        EXPECT_EQ(itemAt(1).nextKey, -1);
        seekMovie(*engine, 15);
        play(1);
        EXPECT_EQ(itemAt(1).currentKey, -1);
        EXPECT_EQ(movie().currentFrame, 15);
    }
}

// An item that had keys in one movie and none in the next keeps nothing of the first.
TEST_F(MoviePlayback, AnItemLosingItsKeysKeepsNoneOfTheEarlierOnes) {
    ASSERT_TRUE(load("a.zkv", movieOf(2006060, 30, {item(6, {key(0)}), item(9, {key(0, 1), key(5, 2)})})));
    play(6);
    ASSERT_EQ(itemAt(1).currentKey, 1);
    ASSERT_TRUE(load("b.zkv", movieOf(2006060, 30, {item(6, {key(0)}), item(9, {})})));
    play(6);
    EXPECT_EQ(itemAt(1).keyCount, 0);
    EXPECT_EQ(itemAt(1).currentKey, -1);
    for (const MovieKey& k : itemAt(1).keys) EXPECT_EQ(k.value, 0);
}

}  // namespace
}  // namespace qv::test
