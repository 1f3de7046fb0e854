// The bundled showcase demo (its own data folder: a program that switches a model to shading type 5,
// then 6) played headless at fixed frames, against pictures kept in the repository.
// QV_UPDATE_PICTURES=1 writes the pictures afresh (look at them before committing).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/system_services.h"
#include "tests/render/reference_pictures.h"
#include "tests/support/temp_folder.h"
#include "tools/commands/render_session.h"

namespace qv {
namespace {

tools::RenderSessionOptions showcaseDemo() {
    tools::RenderSessionOptions options;
    options.dataDir = std::string(QV_BIN_DIR) + "/ShowcaseDemo";
    return options;
}

TEST(ShowcasePictures, TheNormalMappedTeapot) { test::expectFrameMatchesPicture("showcase_teapot_100", showcaseDemo(), 100); }
TEST(ShowcasePictures, TheNormalMappedGroundUnderItsLight) {
    test::expectFrameMatchesPicture("showcase_ground_480", showcaseDemo(), 480);
}

// The showcases' effects in the Direct3D 9 syntax, of our own writing, draw the pictures of our own
// format's effects.
TEST(ShowcasePictures, TheDirect3D9VersionsOfTheShowcaseEffectsDrawTheSamePictures) {
    namespace fs = std::filesystem;
    const fs::path data = test::makeTempFolder("showcase-hlsl");
    fs::copy(fs::path(QV_BIN_DIR) / "ShowcaseDemo", data, fs::copy_options::recursive);
    const fs::path hlsl = fs::path(QV_SOURCE_DIR) / "tests" / "data" / "hlsl";
    for (const char* folder : {"Bump", "BumpGround"}) {
        const std::string file = std::string(folder) + ".fx";
        fs::copy_file(hlsl / file, data / folder / file, fs::copy_options::overwrite_existing);
        fs::copy_file(hlsl / "normal_map.fxh", data / folder / "normal_map.fxh");
    }
    SystemServices services;
    tools::RenderSessionOptions options;
    options.dataDir = data.string();
    services.attachTo(options.services.backends);
    test::expectFrameMatchesPicture("showcase_teapot_100", options, 100);
    test::expectFrameMatchesPicture("showcase_ground_480", options, 480);
}

}  // namespace
}  // namespace qv
