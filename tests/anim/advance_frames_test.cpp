/*
 * Checks the frame counter that turns a fractional gain into whole frames, first alone and then
 * through advanceModel. The counter is compared with hand-worked values and with a plain loop that
 * takes one frame at a time, which serves as the definition of correct play. Callbacks record each
 * key search and each wrap, so the tests also see the order of the two and how much work a large
 * gain costs.
 */
#include "anim/advance_frames.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "anim/model_stepping.h"

namespace qv {
namespace {

// What one call leaves behind. A lastSearched of -1 together with 0 searches means no whole frame
// was reached.
struct Outcome {
    std::int32_t frame;
    float accumulator;
    bool wrapped;
    std::int32_t lastSearched;
    long searches;
};

Outcome advance(std::int32_t frame, float accumulator, std::int32_t length, float gain) {
    Outcome o{frame, accumulator, false, -1, 0};
    advanceFrames(o.frame, o.accumulator, length, gain, [&] { o.lastSearched = o.frame, ++o.searches; },
                  [&] { o.wrapped = true; });
    return o;
}

// One frame at a time, as the frame advance is described.
Outcome reference(std::int32_t frame, float accumulator, std::int32_t length, float gain) {
    Outcome o{frame, accumulator + gain, false, -1, 0};
    while (o.accumulator >= 1.0f) {
        o.accumulator -= 1.0f;
        // The unsigned addition lets INT_MAX step to a negative number without signed overflow;
        // the test for negative frames then brings it to 0.
        o.frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.frame) + 1u);
        // Recorded before the limits are applied, so the search sees the frame as stepped to, even
        // a negative one or the length itself.
        o.lastSearched = o.frame;
        ++o.searches;
        // Coming back from a negative frame is not a wrap: -5 steps to -4 and becomes 0, with the
        // flag unset when the length is positive.
        if (o.frame < 0) o.frame = 0;
        // With a length of 0 or less, every step ends here.
        if (o.frame >= length) {
            o.frame = 0;
            o.wrapped = true;
        }
    }
    return o;
}

TEST(AdvanceFrames, SearchesEachFrameBeforeWrapping) {
    std::vector<std::int32_t> seen;
    std::int32_t frame = 0;
    float acc = 0;
    int wraps = 0;
    advanceFrames(frame, acc, 3, 3.0f, [&] { seen.push_back(frame); }, [&] { ++wraps; });
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(frame, 0);  // the length itself becomes 0, not length - 1
    EXPECT_EQ(wraps, 1);
}

TEST(AdvanceFrames, FractionsCarryOver) {
    Outcome a = advance(0, 0, 60, 0.6f);
    EXPECT_EQ(a.frame, 0);
    EXPECT_EQ(a.searches, 0);
    Outcome b = advance(a.frame, a.accumulator, 60, 0.6f);
    EXPECT_EQ(b.frame, 1);
    // 0.6 + 0.6 is 1.2: one frame is taken and 0.2 stays for the next pass.
    EXPECT_NEAR(b.accumulator, 0.2f, 1e-6f);
}

TEST(AdvanceFrames, OutsideFramesComeBackToZero) {
    EXPECT_EQ(advance(-5, 0, 60, 1).frame, 0);
    EXPECT_EQ(advance(INT_MAX, 0, 60, 1).frame, 0);
    Outcome past = advance(200, 0, 60, 1);
    EXPECT_EQ(past.frame, 0);
    EXPECT_TRUE(past.wrapped);
}

TEST(AdvanceFrames, BrokenGainLeavesFrameAndClearsAccumulator) {
    for (float gain : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        Outcome o = advance(7, 0.5f, 60, gain);
        EXPECT_EQ(o.frame, 7);
        EXPECT_EQ(o.accumulator, 0);
        // A NaN or infinity left in the accumulator would spoil every later pass, so an ordinary
        // gain must work again at once.
        EXPECT_EQ(advance(o.frame, o.accumulator, 60, 1).frame, 8);
    }
}

TEST(AdvanceFrames, HugeGainEndsWhereFrameByFramePlayWould) {
    Outcome o = advance(4, 0, 25, 1e9f);
    EXPECT_EQ(o.frame, (4 + 1000000000) % 25);
    EXPECT_TRUE(o.wrapped);
    // A billion steps must not mean a billion searches: whole rounds of the motion are skipped.
    // The gain is a multiple of 25, so the frame ends at 4 again.
    EXPECT_LT(o.searches, 100);
    // past 2^24 taking one frame off the float changes nothing: no endless loop
    Outcome big = advance(0, 0, 60, 3e38f);
    EXPECT_GE(big.frame, 0);
    EXPECT_LT(big.frame, 60);
}

// Covers frames before, inside and past the motion, and lengths that are empty or negative. The
// number of searches is left out of the comparison because skipping rounds lowers it; the last
// searched frame must still agree.
TEST(AdvanceFrames, SkippingRepetitionsMatchesFrameByFramePlay) {
    for (std::int32_t frame : {-3, 0, 2, 24, 25, 30})
        for (std::int32_t length : {-4, 0, 1, 3, 25})
            for (float gain : {0.6f, 1.0f, 2.5f, 24.0f, 25.0f, 26.0f, 50.0f, 60.0f, 1000.5f}) {
                SCOPED_TRACE(::testing::Message() << "frame " << frame << " length " << length << " gain " << gain);
                const Outcome got = advance(frame, 0.75f, length, gain);
                const Outcome want = reference(frame, 0.75f, length, gain);
                EXPECT_EQ(got.frame, want.frame);
                EXPECT_EQ(got.accumulator, want.accumulator);
                EXPECT_EQ(got.wrapped, want.wrapped);
                EXPECT_EQ(got.lastSearched, want.lastSearched);
            }
}

// One row: so many passes of the given step length through a motion of the given length, then the
// expected frame and finished flag.
struct TimingCase {
    float stepLength;
    int passes;
    std::int32_t length;
    std::int32_t frame;
    bool finished;
};

class ModelTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(ModelTiming, FollowsStepLength) {
    const TimingCase& c = GetParam();
    ModelSlot model;
    model.motions[0].length = c.length;
    for (int i = 0; i < c.passes; ++i) advanceModel(model, c.stepLength);
    EXPECT_EQ(model.currentFrame, c.frame);
    EXPECT_EQ(model.motionFinished, c.finished ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelTiming,
    ::testing::Values(TimingCase{0.6f, 1, 60, 0, false}, TimingCase{0.6f, 2, 60, 1, false},
                      // one second in one pass: 60 frames through a motion of 25
                      TimingCase{60, 1, 25, 10, true},
                      // 60 and 120 frames per second both play a 60-frame motion in one second
                      TimingCase{1, 60, 60, 0, true}, TimingCase{1, 59, 60, 59, false},
                      TimingCase{0.5f, 120, 60, 0, true}, TimingCase{0.5f, 118, 60, 59, false},
                      TimingCase{2, 30, 60, 0, true}, TimingCase{1, 3, 0, 0, true}));

TEST(ModelStepping, EmptyMotionFinishesOnEveryAdvance) {
    ModelSlot model;
    model.motions[0].length = 0;
    for (int pass = 0; pass < 3; ++pass) {
        // Cleared in each round so that the flag seen afterwards comes from this advance and not
        // an earlier one.
        model.motionFinished = 0;
        advanceModel(model, 1);
        EXPECT_EQ(model.currentFrame, 0);
        EXPECT_EQ(model.motionFinished, 1);
    }
}

TEST(ModelStepping, FinishedModelKeepsPlaying) {
    ModelSlot model;
    model.motions[0].length = 4;
    advanceModel(model, 4);
    EXPECT_EQ(model.motionFinished, 1);
    advanceModel(model, 2);
    EXPECT_EQ(model.currentFrame, 2);
    // The second advance does not wrap, so the flag is still the one from the first: advanceModel
    // sets it but does not clear it.
    EXPECT_EQ(model.motionFinished, 1);
}

TEST(ModelStepping, MotionIndexOutsideTablePlaysAsEmpty) {
    ModelSlot model;
    model.currentMotion = 100;
    model.currentFrame = 5;
    advanceModel(model, 1);
    // An empty motion sends any frame to 0; one with frames left would have gone from 5 to 6.
    EXPECT_EQ(model.currentFrame, 0);
}

}  // namespace
}  // namespace qv
