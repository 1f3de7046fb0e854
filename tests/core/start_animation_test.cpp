// Start.ZKA at start-up: taken after Movie.ZKV and before Program.ZKS, placed at the screen centre.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/support/engine_fixture.h"
#include "tests/support/anim2d_content.h"
#include "tests/support/temp_folder.h"
#include "tools/writers/zka_writer.h"
#include "world/engine_state.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The engine is constructed before the constructor's body enters the data folder and writes
// Start.ZKA. That is enough, because the tests call startUp afterwards, and it is startUp that
// looks for the start files.
struct StartFolder : test::TestServices {
    test::WorkingFolderGuard guard;
    fs::path data;
    Engine engine{platform({.device = false, .window = true, .notices = false})};

    explicit StartFolder(const std::string& name) : TestServices(16.667), data(test::makeTempFolder(name)) {
        fs::current_path(data);
        // The caption comes from this path: the folder and the extension are dropped and a blank
        // is put in front, giving " Viewer".
        engine.state().programPath = "/opt/q/Viewer.exe";
        AnimationSlot a;
        test::addImage(a, "x.png");
        test::writeFile(data / "Start.ZKA", tools::writeZka(a, 2004050));
    }
};

TEST(StartAnimation, StartZkaIsTakenBeforeTheProgramAndCentred) {
    StartFolder e("start-zka");
    // An empty program is enough to tempt the start-up; the null script below shows that it was
    // passed over.
    test::writeFile(e.data / "Program.ZKS", "");
    e.engine.startUp("");
    const EngineState& st = e.engine.state();
    EXPECT_EQ(st.runMode, RunAnimation);
    ASSERT_NE(st.animationSlots[0], nullptr);
    EXPECT_EQ(st.animationSlots[0]->loaded, 1);
    EXPECT_EQ(st.animationLoaded[0], 1);
    // The centre of a 640 by 480 screen: 640 / 2 = 320 across and 480 / 2 = 240 down.
    EXPECT_EQ(st.animationSlots[0]->screenX, 320.0f);
    EXPECT_EQ(st.animationSlots[0]->screenY, 240.0f);
    EXPECT_EQ(st.script, nullptr);
    EXPECT_EQ(e.headless.caption(), " Viewer");
    EXPECT_TRUE(e.messages.shown.empty());
}

TEST(StartAnimation, AMovieIsTakenBeforeStartZka) {
    StartFolder e("start-zka-movie");
    // Three bytes are no complete movie, but the file's presence alone settles the choice.
    test::writeFile(e.data / "Movie.ZKV", "ZKV");
    e.engine.startUp("");
    // Whether the movie plays is the movie's affair; Start.ZKA is not tried.
    EXPECT_NE(e.engine.state().runMode, RunAnimation);
    EXPECT_EQ(e.engine.state().animationSlots[0], nullptr);
}

}  // namespace
}  // namespace qv
