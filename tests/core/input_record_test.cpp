/*
 * Records a scripted session of window events against engine pass numbers, writes it as text,
 * reads it back and replays it into a second engine, which must show the same keys, mouse button
 * and step count after every pass. The recording and replaying windows both ask their engine for
 * its pass count, so an event returns at the pass it was recorded in. The reader is then tried on
 * malformed lines, a missing path and paths that are not plain files.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "core/engine.h"
#include "core/input_record.h"
#include "base/messages.h"
#include "base/window/headless_window.h"
#include "tests/support/temp_folder.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using Kind = WindowEvent::Kind;

// What the script could see after each pass: the key table and the mouse, and the steps run.
struct PassView {
    std::array<std::int32_t, kKeyCount> keys;
    std::int32_t left;
    long steps;
    bool operator==(const PassView&) const = default;
};

// Runs the passes and copies the visible input after each. With a source, the events scheduled for
// the coming pass are pushed first; with null, input comes solely from the engine's own window, as
// in a replay.
std::vector<PassView> runPasses(Engine& engine, int passes, HeadlessWindow* source,
                                const std::map<long, std::vector<WindowEvent>>& schedule) {
    std::vector<PassView> seen;
    for (int i = 1; i <= passes; ++i) {
        // Messages arriving while the engine works are waiting when the next pass begins.
        if (source) {
            // The count is of passes already run, so the coming one is one higher. Passes held by
            // the menu loop count too, otherwise the ExitMenuLoop due at pass 20 would never be
            // sent.
            auto it = schedule.find(engine.passes() + 1);
            if (it != schedule.end())
                for (const WindowEvent& e : it->second) source->push(e);
        }
        engine.runPass();
        seen.push_back({engine.state().keyDown, engine.state().mouse.left, engine.stepsRun()});
    }
    return seen;
}

TEST(InputRecording, AReplayedSessionSeesTheSameInputAtTheSamePasses) {
    const auto dir = test::makeTempFolder("input-record");
    const std::string file = (dir / "session.txt").string();
    const std::map<long, std::vector<WindowEvent>> schedule = {
        {3, {{Kind::KeyDown, 0x20}}},
        {9, {{Kind::MouseDown, 0}, {Kind::KeyDown, 'A'}}},
        {14, {{Kind::KeyUp, 0x20}, {Kind::EnterMenuLoop}}},
        {20, {{Kind::ExitMenuLoop}, {Kind::MouseUp, 0}}},
        {31, {{Kind::KeyUp, 'A'}}},
    };
    std::vector<PassView> recorded;
    {
        FixedClock clock(16.667);
        HeadlessWindow headless;
        // The window needs the engine's pass count and the engine needs the window, so the
        // callback reads a pointer filled in once the engine exists. It must be set before the
        // first pass.
        Engine* engine = nullptr;
        RecordingWindow window(headless, [&engine] { return engine->passes(); });
        Engine e(Platform{nullptr, &window, &clock, nullptr, nullptr});
        engine = &e;
        e.resetClock();
        recorded = runPasses(e, 60, &headless, schedule);
        test::writeFile(file, window.text());
        EXPECT_GT(e.pausedPasses(), 0);  // the menu loop held some passes
    }
    std::deque<RecordedEvent> events;
    const Result read = readInputRecording(file, events);
    EXPECT_TRUE(read) << read.message;
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[0].event.kind, Kind::KeyDown);
    EXPECT_EQ(events[0].event.code, 0x20);

    FixedClock clock(16.667);
    HeadlessWindow headless;
    Engine* engine = nullptr;
    ReplayWindow window(headless, std::move(events), [&engine] { return engine->passes(); });
    Engine e(Platform{nullptr, &window, &clock, nullptr, nullptr});
    engine = &e;
    e.resetClock();
    const std::vector<PassView> replayed = runPasses(e, 60, nullptr, {});
    ASSERT_EQ(replayed.size(), recorded.size());
    for (std::size_t i = 0; i < recorded.size(); ++i) EXPECT_TRUE(replayed[i] == recorded[i]) << "pass " << i + 1;
    // Equal views alone would not reveal an undelivered event that changes neither keys, mouse nor
    // steps.
    EXPECT_EQ(window.waiting(), 0u);
}

TEST(InputRecording, ABadLineEndsTheReadingAndKeepsWhatCameBefore) {
    const auto dir = test::makeTempFolder("input-record-bad");
    struct Case {
        const char* text;
        std::size_t kept;
        bool error;
    };
    // The kept count covers events before the first bad line; reading stops there, so the second
    // case keeps 1 although its third line is valid. Comments and blank lines are skipped without
    // error.
    const Case cases[] = {
        {"1 key-down 32 0 0\n# a comment\n\n2 key-up 32 0 0\n", 2, false},
        {"1 key-down 32 0 0\n2 fly 1 2 3\n3 key-up 32 0 0\n", 1, true},
        {"1 key-down 32 0 0\n2 key-up\n", 1, true},
        {"5 key-down 32 0 0\n2 key-up 32 0 0\n", 1, true},  // passes never go back
        {"1 key-down 32 0 0 extra\n", 0, true},
        {"x\n", 0, true},
    };
    for (const Case& c : cases) {
        test::writeFile(dir / "r.txt", c.text);
        std::deque<RecordedEvent> events;
        const Result read = readInputRecording((dir / "r.txt").string(), events);
        EXPECT_EQ(events.size(), c.kept) << c.text;
        EXPECT_EQ(!read, c.error) << c.text;
        if (c.error) {
            EXPECT_EQ(read.kind, FailureKind::BadFormat) << c.text;
            EXPECT_NE(read.message.find("r.txt:"), std::string::npos) << read.message;
        }
    }
    // Starts with one element to show that a failed read empties the caller's queue.
    std::deque<RecordedEvent> none(1);
    const Result missing = readInputRecording((dir / "missing.txt").string(), none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(missing.kind, FailureKind::NotFound);
    EXPECT_EQ(missing.message.rfind("cannot read " + (dir / "missing.txt").string() + ": ", 0), 0u) << missing.message;
    // What is not a plain file is refused by what it is; a FIFO does not block the reading.
    std::filesystem::create_directories(dir / "folder");
    // Opening a FIFO for reading normally blocks until a writer appears, and this one has none, so
    // a plain blocking open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    for (const char* name : {"folder", "fifo"}) {
        const Result refused = readInputRecording((dir / name).string(), none);
        EXPECT_EQ(refused.kind, FailureKind::Unreadable) << name;
        EXPECT_NE(refused.message.find(std::string("it is a ") + (name[0] == 'f' && name[1] == 'o' ? "folder" : "FIFO")),
                  std::string::npos) << refused.message;
    }
    for (Kind k : {Kind::Quit, Kind::KeyDown, Kind::Command, Kind::ToggleFullscreen, Kind::ExitMenuLoop}) {
        // For Quit itself this starting value already matches, so there only the returned success
        // shows that the name was found.
        Kind back = Kind::Quit;
        ASSERT_TRUE(windowEventKindOfName(windowEventKindName(k), back));
        EXPECT_EQ(back, k);
    }
}

}  // namespace
}  // namespace qv
