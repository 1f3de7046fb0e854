// Every .x file of the real-data set that must import, with the counts worked out from the file
// itself: vertices (a file vertex used with several normals counted once per normal), triangles
// after fans (at most 65000), one group, and 1 + the textured materials.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "tests/support/real_data.h"
#include "platform/system_services.h"
#include "assets/import/importers.h"
#include "assets/slot_operations.h"
#include "assets/texture_cache.h"
#include "core/engine.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "platform/image/library_codecs.h"
#include "tests/support/temp_folder.h"
#include "world/model_slot.h"

namespace qv {
namespace {

// One row of the table. textures counts entry 0 too, so a row with 1 has no textured material; its
// firstTexture is left empty and is not compared.
struct RealFile {
    const char* path;  // under the real files' folder
    int positions, faces, groups, textures;
    const char* firstTexture;  // name in texture entry 1, as the file writes it
};

// GoogleTest finds this through the namespace of RealFile, so it has to stay beside the struct.
// Without it a failing case prints the raw bytes of the struct instead of the path.
void PrintTo(const RealFile& f, std::ostream* os) { *os << f.path; }

// Texture names are compared exactly as stored: the literal for test.x spells a dot and two
// backslashes before test.png, so an importer that merged the pair would fail here.
const RealFile kFiles[] = {
    {"x/assimp/BCN_Epileptic.X", 3014, 5126, 1, 1, ""},
    {"x/assimp/anim_test.x", 1720, 840, 1, 1, ""},
    {"x/assimp/fromtruespace_bin32.x", 4132, 6656, 1, 1, ""},
    {"x/assimp/test.x", 24, 12, 1, 2, ".\\\\test.png"},
    {"x/assimp/test_cube_binary.x", 24, 12, 1, 1, ""},
    {"x/assimp/test_cube_compressed.x", 24, 12, 1, 1, ""},
    {"x/assimp/test_cube_text.x", 24, 12, 1, 1, ""},
    {"x/dxsdk/Airplane/airplane 2.x", 1282, 596, 1, 7, "bihull.bmp"},
    {"x/dxsdk/HDRCubeMap/room.x", 34, 24, 1, 4, "misc\\\\ground2.bmp"},
    {"x/dxsdk/Tiger/tiger.x", 303, 602, 1, 2, "tiger.bmp"},
    {"x/dxsdk/Tiny/tiny.x", 4432, 6841, 1, 2, "Tiny_skin.dds"},
    {"x/dxsdk/UI/arrow.x", 156, 152, 1, 1, ""},
    {"x/dxsdk/misc/ball.x", 672, 224, 1, 2, "ball.dds"},
    {"x/dxsdk/misc/bigship1.x", 4647, 8686, 1, 1, ""},
    {"x/dxsdk/misc/cell.x", 24, 12, 1, 4, "cellfloor.jpg"},
    {"x/dxsdk/misc/seafloor.x", 1490, 2830, 1, 2, "seafloor.bmp"},
    {"x/dxsdk/misc/skullocc.x", 31076, 60339, 1, 1, ""},
    {"x/dxsdk/misc/sphere0.x", 56, 108, 1, 1, ""},
    {"x/dxsdk/misc/teapot.x", 1178, 2256, 1, 1, ""},
};

class XRealData : public ::testing::TestWithParam<RealFile> {};

TEST_P(XRealData, ImportsWithTheCountsOfTheFile) {
    QV_NEEDS_REAL_DATA();
    const RealFile& f = GetParam();
    RecordingLogSink log;
    SystemServices services;
    // Only a log is attached and no device, so the counts must come out right without one. The
    // engine is declared last and therefore destroyed first, while the log and services it was
    // given still exist.
    Engine engine(services.attachedTo(Platform{nullptr, nullptr, nullptr, nullptr, &log}));
    const std::string path = qv::test::realDataDir() + "/" + f.path;
    // A failed import prints the last logged line. The check for an empty log is needed because
    // back() on an empty list is undefined.
    ASSERT_TRUE(importX(engine, 7, path)) << (log.lines.empty() ? "" : log.lines.back());
    const ModelSlot* m = modelAt(engine, 7);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->positionCount, f.positions);
    EXPECT_EQ(m->uvCount, f.positions);
    EXPECT_EQ(m->faceCount, f.faces);
    EXPECT_EQ(m->groupCount, f.groups);
    EXPECT_EQ(m->textureCount, f.textures);
    EXPECT_EQ(m->fileName, path);
    // tiger.x has 2 textures, so entry 1 must be tiger.bmp and group 0 must point to it. teapot.x
    // has 1, so group 0 stays on entry 0.
    if (f.textures > 1) {
        EXPECT_EQ(m->textures[1].fileName, f.firstTexture);
        EXPECT_EQ(m->groups[0].textureIndex, 1);
    } else {
        EXPECT_EQ(m->groups[0].textureIndex, 0);
    }
    // ASSERT ends the test at the first bad corner. With EXPECT, a broken import of skullocc.x
    // could report 60339 * 3 = 181017 corners one by one.
    for (int i = 0; i < m->faceCount; ++i)
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(m->faces[i].corners[k].position, 0);
            ASSERT_LT(m->faces[i].corners[k].position, m->positionCount);
        }
}

// GoogleTest accepts only letters, digits and underscores here, and each name must be unique:
// "x/dxsdk/UI/arrow.x" becomes "x_dxsdk_UI_arrow_x". Two paths that differ only in punctuation
// would collide.
INSTANTIATE_TEST_SUITE_P(Files, XRealData, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name = info.param.path;
    // The cast matters because isalnum is undefined for a negative char.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

// cell.x names three textures (floor, ceiling, wall, each 256 x 256); the first textured material's
// is the only one loaded, from the working folder, and sized into its entry.
TEST(XRealDataTextures, OnlyTheFirstTexturedMaterialIsLoaded) {
    QV_NEEDS_REAL_DATA();
    // current_path changes the folder of the whole process, so the guard is made first, while the
    // old folder is still current.
    test::WorkingFolderGuard guard;
    std::filesystem::current_path(qv::test::realDataDir() + "/x/dxsdk/misc");
    gfx::RecordingDevice device;
    RecordingLogSink log;
    const gfx::LibraryImageCodecs codecs;
    SystemServices services;
    Platform platform = services.attachedTo(Platform{&device, nullptr, nullptr, nullptr, &log});
    platform.imageCodecs = &codecs;
    Engine engine(platform);
    {
        // Loading a JPEG on its own first separates a missing decoder from an importer that loads
        // the wrong texture.
        TextureHandle probe;
        ASSERT_GE(loadIntoCache(engine, probe, "cellwall.jpg"), 0) << "the image loader must read JPEG files";
    }
    ASSERT_TRUE(importX(engine, 2, "cell.x"));
    const ModelSlot* m = modelAt(engine, 2);
    ASSERT_EQ(m->textureCount, 4);
    EXPECT_EQ(m->textures[1].fileName, "cellfloor.jpg");
    EXPECT_EQ(m->textures[1].width, 256);
    EXPECT_EQ(m->textures[1].height, 256);
    EXPECT_NE(runtimeAt(engine, 2)->textures[1], nullptr);
    // Entries 2 and 3 keep their place in textureCount, but have no size, no use flag and no
    // runtime texture.
    for (int t = 2; t < 4; ++t) {
        EXPECT_EQ(m->textures[t].width, 0) << t;
        EXPECT_EQ(m->textures[t].inUse, 0) << t;
        EXPECT_EQ(runtimeAt(engine, 2)->textures[t], nullptr) << t;
    }
}

TEST(XRealDataRejects, AnEmptyFileIsRefused) {
    QV_NEEDS_REAL_DATA();
    RecordingLogSink log;
    SystemServices services;
    Engine engine(services.attachedTo(Platform{nullptr, nullptr, nullptr, nullptr, &log}));
    EXPECT_FALSE(importX(engine, 0, qv::test::realDataDir() + "/x/assimp/empty.x"));
    // A refused import still leaves a model in the slot, with no vertices, so a non-null modelAt
    // does not prove that an import succeeded.
    ASSERT_NE(modelAt(engine, 0), nullptr);
    EXPECT_EQ(modelAt(engine, 0)->positionCount, 0);
}

}  // namespace
}  // namespace qv
