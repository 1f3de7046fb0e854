/*
 * Runs small script programs kept as source text and checks the variables, queued text and engine
 * state they leave behind. Three tests load the source through the script fixture and step it
 * directly. The last one assembles the counter program into a file and lets a real engine find and
 * run it from start-up.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "assets/slot_operations.h"
#include "tests/script/script_fixture.h"
#include "world/model_slot.h"

namespace qv {
namespace {

std::string programSource(const std::string& name) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/tests/script/programs/" + name);
    std::stringstream s;
    s << in.rdbuf();
    // A file that cannot be opened also reads as empty text. ASSERT needs a void function, so the
    // failure is only recorded here and the caller goes on with the empty string.
    EXPECT_FALSE(s.str().empty()) << name;
    return s.str();
}

TEST(BundledPrograms, TheCounterCountsStepsAndTheHeldKeyResetsIt) {
    test::ScriptEngine e;
    ASSERT_TRUE(e.load(programSource("counter.qvs")));
    e.step(3);
    EXPECT_EQ(e.var(0), 3.0f);
    ASSERT_EQ(e.engine.state().textQueue.count, 1);
    EXPECT_EQ(e.engine.state().textQueue.lines[0]->text, "\x83\x4a\x83\x45\x83\x93\x83\x5e\x81\x5b");  // カウンター
    e.engine.state().keyDown[37] = 1;
    // Counting on from 3 would give 4; with the key entry set, this step leaves 0.
    e.step();
    EXPECT_EQ(e.var(0), 0.0f);
}

TEST(BundledPrograms, TheSceneLoadsItsFilesAndTurnsItsObject) {
    test::ScriptEngine e;
    ASSERT_TRUE(e.load(programSource("scene.qvs")));
    e.step();
    ASSERT_EQ(e.models.size(), 1u);
    EXPECT_EQ(e.models[0].second, "Model\\figure.zkp");
    ASSERT_EQ(e.pictures.size(), 1u);
    EXPECT_EQ(e.pictures[0].first, 1);
    EXPECT_EQ(e.engine.state().eye.y, 10.0f);
    ObjectInit(e.engine, 0);  // the program turns an object that exists
    e.step(2);
    EXPECT_EQ(e.var(0), 7.5f);
    EXPECT_EQ(e.engine.state().objectSlots[0]->rotation.y, 7.5f);
    EXPECT_EQ(e.engine.state().objectSlots[0]->position.y, -5.0f);
    EXPECT_EQ(e.store().requestCount, 3);
}

TEST(BundledPrograms, TheOddCornersReadAndRunHarmlessly) {
    test::ScriptEngine e;
    ASSERT_TRUE(e.load(programSource("limits.qvs")));
    EXPECT_EQ(e.store().variableTypes[0], 2);
    EXPECT_TRUE(e.store().functions[0]->name.empty());
    e.step();
    EXPECT_TRUE(e.runtime().ended);
    EXPECT_EQ(e.var(0), 0.0f);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(BundledPrograms, TheStartUpPathRunsProgramZksStepByStep) {
    test::WorkingFolderGuard keep;
    const auto data = test::makeTempFolder("startup-script");
    test::writeFile(data / "Program.ZKS", test::assemble(programSource("counter.qvs")));
    // Start-up is given an empty string, so the program is found through the working folder, which
    // must change first.
    ASSERT_EQ(::chdir(data.c_str()), 0);
    RecordingMessageSink messages;
    FixedClock clock(1000.0 / 60.0);
    Platform platform;
    platform.clock = &clock;
    platform.messages = &messages;
    // Declared after the clock, sink and platform, so it is destroyed before them.
    Engine engine(platform);
    engine.startUp("");
    ASSERT_EQ(engine.state().runMode, RunScript);
    ASSERT_NE(scriptStoreOf(engine.state()), nullptr);
    EXPECT_FALSE(scriptStoreOf(engine.state())->runtime.ended);
    for (int i = 0; i < 5; ++i) {
        // Emptied before each step, so the final count of 1 is the fifth step's text alone.
        engine.state().textQueue.count = 0;
        engine.step();
    }
    EXPECT_EQ(scriptStoreOf(engine.state())->variables[0], 5.0f);
    EXPECT_EQ(engine.state().textQueue.count, 1);
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace qv
