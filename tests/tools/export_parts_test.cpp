// The pieces of an export on their own: the sound asked for frame by frame, the output a name asks for,
// and the progress text.
#include <gtest/gtest.h>

#include <string>

#include "base/audio/frame_audio_output.h"
#include "tools/export/export_output.h"
#include "tools/export/export_progress.h"
#include "tools/export/export_timing.h"

namespace qv {
namespace {

TEST(ExportParts, TheMixIsAskedForFrameByFrameAndAddsUpToTheRate) {
    for (int fps : {24, 25, 30, 60, 144, 7}) {
        FrameAudioOutput out(48000, fps);
        std::vector<float> block(2 * 48000, 0.25f);
        std::size_t smallest = 48000, largest = 0;
        for (int frame = 1; frame <= fps; ++frame) {
            out.beginFrame(std::uint64_t(frame));
            const std::size_t wanted = out.framesWanted(0);
            smallest = std::min(smallest, wanted), largest = std::max(largest, wanted);
            out.submit(block.data(), wanted);
            // A pass that asks again (a message pass, a frame not drawn) is given nothing more.
            EXPECT_EQ(out.framesWanted(0), 0u);
        }
        // A second's frames carry exactly a second of sound, spread as evenly as whole samples allow.
        EXPECT_EQ(out.framesMixed(), 48000u) << fps;
        EXPECT_EQ(out.samples().size(), 2u * 48000u) << fps;
        EXPECT_LE(largest - smallest, 1u) << fps;
        out.clear();
        EXPECT_TRUE(out.samples().empty());
        EXPECT_EQ(out.framesMixed(), 48000u);
    }
}

// Each picture shows the pass nearest its time; the passes of the first N pictures are within N's.
TEST(ExportParts, EachFrameShowsThePassNearestItsTime) {
    const struct {
        int fps;
        std::vector<long> passes;  // of pictures 1, 2, ...
    } cases[] = {
        {60, {1, 2, 3, 4}},
        {30, {1, 3, 5, 7, 9}},
        {24, {1, 3, 6, 8, 11, 13}},  // 2.5 passes a picture: a tie goes to the earlier pass
        {25, {1, 3, 6, 8, 11, 13}},
        {50, {1, 2, 3, 5, 6, 7, 8}},
        {120, {1, 1, 2, 2, 3}},  // faster than the world: a pass shown twice
    };
    for (const auto& c : cases) {
        for (std::size_t k = 0; k < c.passes.size(); ++k) {
            EXPECT_EQ(tools::passForFrame(long(k) + 1, c.fps), c.passes[k]) << c.fps << " fps, picture " << k + 1;
            EXPECT_GE(tools::framesWithinPasses(c.passes[k], c.fps), long(k) + 1) << c.fps << " fps";
        }
        // 14 s of passes hold 14 s of pictures, and their sound 14 s of samples.
        EXPECT_EQ(tools::framesWithinPasses(14 * 60, c.fps), 14 * c.fps) << c.fps;
        EXPECT_EQ(tools::soundFramesThrough(14 * c.fps, c.fps, 48000), 14u * 48000u) << c.fps;
    }
}

TEST(ExportParts, TheNameSaysWhatIsWritten) {
    const struct {
        const char* name;
        bool accepted, folder;
        MediaContainer container;
    } cases[] = {
        {"a.mp4", true, false, MediaContainer::Mp4},      {"A.MP4", true, false, MediaContainer::Mp4},
        {"a.m4v", true, false, MediaContainer::Mp4},      {"b.webm", true, false, MediaContainer::WebM},
        {"c.MKV", true, false, MediaContainer::Matroska}, {"frames/", true, true, MediaContainer::Mp4},
        {"x.mkv/", true, true, MediaContainer::Mp4},      {"movie.avi", false, false, MediaContainer::Mp4},
        {"noextension", false, false, MediaContainer::Mp4},
    };
    for (const auto& c : cases) {
        tools::ExportTarget target;
        const Result named = tools::exportTargetOf(c.name, target);
        EXPECT_EQ(named.ok(), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(named.kind, FailureKind::Unsupported) << c.name;
            EXPECT_NE(named.message.find(".mp4, .webm or .mkv"), std::string::npos) << named.message;
            continue;
        }
        EXPECT_EQ(target.folder, c.folder) << c.name;
        if (!c.folder) {
            EXPECT_EQ(target.container, c.container) << c.name;
        }
    }
}

TEST(ExportParts, TheProgressShowsWhatIsDoneAndWhatIsLeft) {
    using tools::ExportProgress;
    // 300 of 600 frames in 2 s: 150 fps, 2 s left; the bar half full.
    EXPECT_EQ(ExportProgress::describe(300, 600, false, 2.0, 10), "[#####.....] 300/600 frames, 150.0 fps, 0:02 left");
    EXPECT_EQ(ExportProgress::describe(300, 600, false, 2.0, 0), "300/600 frames, 150.0 fps, 0:02 left");
    // A movie chain's total may still grow: said as an estimate.
    EXPECT_EQ(ExportProgress::describe(60, 9060, true, 1.0, 0), "60/~9060 frames, 60.0 fps, ~2:30 left");
    // Without a total there is no bar and no time left.
    EXPECT_EQ(ExportProgress::describe(42, 0, false, 2.0, 10), "42 frames, 21.0 fps");
    EXPECT_EQ(ExportProgress::describe(0, 100, false, 0.0, 4), "[....] 0/100 frames, 0.0 fps");
}

}  // namespace
}  // namespace qv
