#include <gtest/gtest.h>

#include "assets/zkp_reader.h"
#include "tests/assets/assets_fixture.h"
#include "tests/assets/zkp_model_builder.h"
#include "tools/writers/zkp_writer.h"

namespace qv {
namespace {

// The model named on the command line goes into slot 0 with object 0, and the passes animate it.
TEST(CommandLineModel, LoadsIntoSlotZeroAndAnimates) {
    test::AssetsFixture f("command-line-model");
    f.write("figure.zkp", tools::writeZkp(*test::sampleModel(), kZkp2006));
    f.engine.startUp("\"figure.zkp\"");
    ASSERT_NE(f.engine.state().modelSlots[0], nullptr);
    ASSERT_NE(f.engine.state().objectSlots[0], nullptr);
    const ModelSlot& m = *f.engine.state().modelSlots[0];
    EXPECT_EQ(m.fileName, "figure.zkp");
    EXPECT_EQ(m.animated, 1);
    EXPECT_EQ(f.engine.state().objectSlots[0]->modelIndex, 0);

    // Bone 1 moves from x = 0 at frame 0 towards its second key (x = 0.5 at frame 15).
    std::vector<float> xs;
    for (int pass = 0; pass < 12; ++pass) {
        f.engine.runPass();
        xs.push_back(m.bones[1].pose.position.x);
    }
    EXPECT_GT(m.currentFrame, 0);
    bool moved = false;
    for (float x : xs) moved = moved || x != xs.front();
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace qv
