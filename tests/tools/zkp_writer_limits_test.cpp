// The ZKP face count (and, before 2006000, every pool count) is 16 bits wide: a model that does not
// fit is refused with a message instead of being written as a corrupt file.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "assets/zkp_reader.h"
#include "tests/assets/assets_fixture.h"
#include "tests/assets/zkp_model_builder.h"
#include "tools/writers/zkp_writer.h"

namespace qv {
namespace {

// Needs a model with at least one face. The face is copied out first because assign replaces the
// very element it would otherwise refer to. The vector and faceCount change together so that they
// keep agreeing.
void growFaces(ModelSlot& m, std::int32_t count) {
    const Face copy = m.faces[0];
    m.faces.assign(std::size_t(count), copy);
    m.faceCount = count;
}

TEST(ZkpWriterLimits, MoreThan65535FacesAreRefused) {
    test::AssetsFixture f("zkp-face-limit");
    auto model = test::sampleModel();
    // 65535 is the largest 16-bit number. It has to survive writing and loading, which shows that
    // the limit does not refuse one face too early.
    growFaces(*model, 65535);
    f.write("most.zkp", tools::writeZkp(*model, kZkp2006));
    ASSERT_TRUE(loadModelByExtension(f.engine, 0, "most.zkp"));
    EXPECT_EQ(modelAt(f.engine, 0)->faceCount, 65535);

    growFaces(*model, 65536);
    for (std::int32_t version : {kZkp2004, kZkp2005, kZkp2006}) {
        std::string refusal;
        // An empty result is how writeZkp signals a refusal; the reason goes into the string
        // passed last.
        EXPECT_TRUE(tools::writeZkp(*model, version, &refusal).empty()) << version;
        EXPECT_NE(refusal.find("at most 65535 faces"), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("65536"), std::string::npos) << refusal;
    }
    const std::string path = (f.folder / "too-many.zkp").string();
    const Result written = tools::writeZkpFile(*model, kZkp2006, path);
    EXPECT_FALSE(written);
    EXPECT_NE(written.message.find("65535 faces"), std::string::npos) << written.message;
    // A refused model leaves no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ZkpWriterLimits, OldVersionsRefuseMoreThan65535Positions) {
    auto model = test::sampleModel();
    // The count and both per-position arrays grow together, so the number of positions is the only
    // thing to refuse.
    model->positionCount = 65536;
    model->positions.resize(65536);
    model->weights.resize(65536);
    std::string refusal;
    EXPECT_TRUE(tools::writeZkp(*model, kZkp2005, &refusal).empty());
    EXPECT_NE(refusal.find("65535 positions"), std::string::npos) << refusal;
    EXPECT_FALSE(tools::writeZkp(*model, kZkp2006, &refusal).empty());  // 32-bit counts from 2006000 on
}

}  // namespace
}  // namespace qv
