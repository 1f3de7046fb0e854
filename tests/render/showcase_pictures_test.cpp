// The bundled showcase demo (its own data folder: a program that switches a model to shading type 5,
// then 6) played headless at fixed frames, against pictures kept in the repository.
// QV_UPDATE_PICTURES=1 writes the pictures afresh (look at them before committing).
#include <gtest/gtest.h>

#include <string>

#include "tests/render/reference_pictures.h"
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

}  // namespace
}  // namespace qv
