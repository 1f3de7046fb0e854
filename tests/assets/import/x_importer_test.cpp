// Import of .x meshes into a model slot: scaling, the one textured group, the face cap, and what a
// bad file leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/real_data.h"
#include "assets/import/importers.h"
#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "world/sjis_literals.h"
#include "tests/support/engine_fixture.h"
#include "tests/assets/import/x_test_files.h"
#include "world/model_slot.h"

namespace qv {
namespace {

// Gives each test an engine and a folder for the files it writes. The log and the messages that
// the tests inspect come from TestServices.
class XImport : public ::testing::Test, protected test::TestServices {
protected:
    // A base is constructed before the members, so platform() can already be used to create
    // engine_. The log is switched on because the tests read its lines.
    XImport() : TestServices(16.667), engine_(platform({.device = false, .log = true, .notices = false})) {}

    // Writes the bytes to a file and imports it. The slot is returned even when the import fails,
    // since the tests for bad files look at what is left in it. The members path_ and ok_ describe
    // the latest call only.
    ModelSlot* import(const std::string& name, const std::string& bytes, int slot = 3) {
        path_ = xtest::writeFile(dir_, name, bytes);
        ok_ = importX(engine_, slot, path_);
        return modelAt(engine_, slot);
    }

    std::filesystem::path dir_ = xtest::tempFolder("import");
    Engine engine_;
    std::string path_;
    bool ok_ = false;
};

// One normal is shared by all three corners, so no vertex has to be doubled and the model keeps
// three positions.
const char* kTriangle =
    "xof 0303txt 0032\n"
    "Mesh tri {\n"
    " 3; 1.0;2.0;3.0;, 0.5;0.0;0.0;, 0.0;0.5;0.0;;\n"
    " 1; 3;0,1,2;;\n"
    " MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,0;; }\n"
    " MeshTextureCoords { 3; 0.25;0.75;, 1.0;0.0;, 0.0;1.0;; }\n"
    "}\n";

// The first point (1, 2, 3) becomes (5, 10, 15). Texture coordinates are taken over unchanged:
// 0.75 stays 0.75 and is not turned into 0.25.
TEST_F(XImport, PositionsAreScaledByFiveAndEveryVertexKeepsItsNormalAndUv) {
    ModelSlot* m = import("tri.x", kTriangle);
    ASSERT_TRUE(ok_);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->positionCount, 3);
    EXPECT_FLOAT_EQ(m->positions[0].x, 5.0f);
    EXPECT_FLOAT_EQ(m->positions[0].y, 10.0f);
    EXPECT_FLOAT_EQ(m->positions[0].z, 15.0f);
    EXPECT_FLOAT_EQ(m->positions[1].x, 2.5f);
    EXPECT_EQ(m->uvCount, 3);
    EXPECT_FLOAT_EQ(m->uvs[0].x, 0.25f);
    EXPECT_FLOAT_EQ(m->uvs[0].y, 0.75f);
    // The count stays 0 although the corners below carry normal indices, which simply equal their
    // vertex numbers. Code that uses those indices cannot rely on normalCount as their bound.
    EXPECT_EQ(m->normalCount, 0);
    // A single white colour serves the whole model, and each corner refers to it as entry 0.
    EXPECT_EQ(m->colourCount, 1);
    EXPECT_FLOAT_EQ(m->colours[0].x, 255.0f);
    EXPECT_FLOAT_EQ(m->colours[0].w, 255.0f);
    ASSERT_EQ(m->faceCount, 1);
    const Face& f = m->faces[0];
    EXPECT_EQ(f.cornerCount, 3);
    EXPECT_EQ(f.group, 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f.corners[k].position, k);
        EXPECT_EQ(f.corners[k].normal, k);
        EXPECT_EQ(f.corners[k].uv, k);
        EXPECT_EQ(f.corners[k].colour, 0);
    }
    EXPECT_EQ(m->fileName, path_);
    EXPECT_EQ(m->groupCount, 1);
    EXPECT_EQ(m->textureCount, 1);  // no material: no texture
    EXPECT_EQ(m->groups[0].textureIndex, 0);
    for (float c : m->modelColour) EXPECT_FLOAT_EQ(c, 255.0f);
    // The importer only marks the vertices for binding. The bone itself is assigned when the model
    // comes in through loadModelByExtension, as a later test checks.
    for (int i = 0; i < m->positionCount; ++i) EXPECT_EQ(m->weights[i].autoBind, 1);
}

// Texture entries follow the order of the material list, not of the definitions: shared.bmp is
// defined first but listed last and becomes entry 2. The untextured material takes no entry. The
// face uses that material, yet the group is given entry 1, because faces are not split by
// material.
TEST_F(XImport, OnlyTheFirstTexturedMaterialDressesTheSingleGroup) {
    const std::string file =
        "xof 0303txt 0032\n"
        "Material Shared { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"shared.bmp\"; } }\n"
        "Mesh {\n"
        " 3; 0;0;0;, 1;0;0;, 0;1;0;;\n"
        " 1; 3;0,1,2;;\n"
        " MeshMaterialList { 3; 1; 0;;\n"
        "  Material plain { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }\n"
        "  Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"first.bmp\"; } }\n"
        "  { Shared }\n"
        " }\n"
        "}\n";
    ModelSlot* m = import("mats.x", file);
    ASSERT_TRUE(ok_);
    EXPECT_EQ(m->textureCount, 3);
    EXPECT_EQ(m->textures[1].fileName, "first.bmp");
    EXPECT_EQ(m->textures[2].fileName, "shared.bmp");
    // Both names are stored, but only the texture that the group shows is marked as in use.
    EXPECT_EQ(m->textures[1].inUse, 1);
    EXPECT_EQ(m->textures[2].inUse, 0);
    EXPECT_EQ(m->groupCount, 1);
    EXPECT_EQ(m->groups[0].textureIndex, 1);
    EXPECT_EQ(m->groups[0].reservedByte, 10);
    // material colours are not used
    EXPECT_FLOAT_EQ(m->groups[0].colour[0], 200.0f);
}

// Entry 0 does not come from the file, so texture i lands in entry i + 1: t0 in 1 and t126 in 127.
// A list of 140 runs past the end of the table, and the import still succeeds.
TEST_F(XImport, TexturedMaterialsPastTheTableAreLeftOut) {
    std::string file = "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshMaterialList { 140; 1; 0;;\n";
    for (int i = 0; i < 140; ++i)
        file += "  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"t" + std::to_string(i) + ".bmp\"; } }\n";
    file += " }\n}\n";
    ModelSlot* m = import("many.x", file);
    ASSERT_TRUE(ok_);
    EXPECT_EQ(m->textureCount, kMaxTextures);
    EXPECT_EQ(m->textures[1].fileName, "t0.bmp");
    EXPECT_EQ(m->textures[127].fileName, "t126.bmp");
}

TEST_F(XImport, KeepsTheFirst65000Faces) {
    std::string file = "xof 0303txt 0032\nMesh { 4; 0;0;0;, 1;0;0;, 0;1;0;, 0;0;1;; 65003;\n";
    // The faces to be kept use vertices 0, 1, 2 and the three surplus ones use vertex 3. The last
    // stored face ending in vertex 2 therefore shows that the first faces were kept, not the last.
    for (int i = 0; i < 65000; ++i) file += "3;0,1,2;,\n";
    file += "3;0,1,3;,\n3;0,1,3;,\n3;0,1,3;;\n}\n";
    ModelSlot* m = import("big.x", file);
    ASSERT_TRUE(ok_);
    EXPECT_EQ(m->faceCount, kFullFaceCapacity);
    // Vertex 3 stays in the model although no remaining face uses it.
    EXPECT_EQ(m->positionCount, 4);
    EXPECT_EQ(m->faces[kFullFaceCapacity - 1].corners[2].position, 2);
}

TEST_F(XImport, FrameTransformsApplyInnermostFirst) {
    // Outer frame moves by (1, 0, 0); inner frame scales by 2. A point is scaled first, then moved.
    const std::string file =
        "xof 0303txt 0032\n"
        "Frame outer {\n"
        " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; }\n"
        " Frame inner {\n"
        "  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }\n"
        "  Mesh { 3; 1;0;0;, 0;1;0;, 0;0;1;; 1; 3;0,1,2;; }\n"
        " }\n"
        "}\n"
        "Mesh loose { 3; 1;0;0;, 0;1;0;, 0;0;1;; 1; 3;0,1,2;; }\n";
    ModelSlot* m = import("frames.x", file);
    ASSERT_TRUE(ok_);
    ASSERT_EQ(m->positionCount, 6);
    // The opposite order would give (1 + 1) * 2 * 5 = 20 here, so this value tells the two apart.
    EXPECT_FLOAT_EQ(m->positions[0].x, 15.0f);  // (1 * 2 + 1) * 5
    EXPECT_FLOAT_EQ(m->positions[1].x, 5.0f);   // (0 * 2 + 1) * 5
    EXPECT_FLOAT_EQ(m->positions[1].y, 10.0f);  // 1 * 2 * 5
    EXPECT_FLOAT_EQ(m->positions[3].x, 5.0f);   // the loose mesh has no frame around it
    ASSERT_EQ(m->faceCount, 2);
    // Meshes are joined into one model. The second mesh's vertices follow the three of the first,
    // so its index 0 becomes 3.
    EXPECT_EQ(m->faces[1].corners[0].position, 3);
}

TEST_F(XImport, TextBinaryAndCompressedCubesImportAlike) {
    QV_NEEDS_REAL_DATA();
    const std::string dir = qv::test::realDataDir() + "/x/assimp/";
    ASSERT_TRUE(importX(engine_, 1, dir + "test_cube_text.x"));
    ASSERT_TRUE(importX(engine_, 2, dir + "test_cube_binary.x"));
    ASSERT_TRUE(importX(engine_, 3, dir + "test_cube_compressed.x"));
    // The text form is the reference, and the slots of the other two are compared with it.
    const ModelSlot* t = modelAt(engine_, 1);
    for (int s : {2, 3}) {
        const ModelSlot* b = modelAt(engine_, s);
        // The counts have to match before the loops run, since they walk both models with the text
        // model's limits.
        ASSERT_EQ(b->positionCount, t->positionCount) << s;
        ASSERT_EQ(b->faceCount, t->faceCount) << s;
        for (int i = 0; i < t->positionCount; ++i) {
            EXPECT_NEAR(b->positions[i].x, t->positions[i].x, 1e-5) << s << " " << i;
            EXPECT_NEAR(b->positions[i].y, t->positions[i].y, 1e-5) << s << " " << i;
            EXPECT_NEAR(b->positions[i].z, t->positions[i].z, 1e-5) << s << " " << i;
            EXPECT_NEAR(b->uvs[i].x, t->uvs[i].x, 1e-6) << s << " " << i;
            EXPECT_NEAR(b->uvs[i].y, t->uvs[i].y, 1e-6) << s << " " << i;
        }
        for (int f = 0; f < t->faceCount; ++f)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(b->faces[f].corners[k].position, t->faces[f].corners[k].position);
    }
}

// Files that must be refused: the slot holds a new empty model and a log line says why.
TEST_F(XImport, BadFilesLeaveTheNewEmptyModel) {
    // Each case has one defect, so a failure points at one check in the reader. Several counts
    // promise far more than the data holds and must be refused when the data runs out. The damaged
    // blocks contain zero bytes, so their strings are built with an explicit length.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not an x file", "hello world, this is not it"},
        {"old version", "xof 0201txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"},
        {"unknown form", "xof 0303abc 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n"},
        {"no mesh", "xof 0303txt 0032\nFrame a { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }\n"},
        {"vertex count past the data", "xof 0303txt 0032\nMesh { 4000000000; 0;0;0;; 1; 3;0,1,2;; }\n"},
        {"face count past the data", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 99; 3;0,1,2;; }\n"},
        {"corner count past the data", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 90;0,1,2;; }\n"},
        {"index past the vertices", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }\n"},
        {"negative index", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,-1,2;; }\n"},
        {"cut inside the mesh", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"},
        {"open string", "xof 0303txt 0032\nMesh { \"abc 3; 0;0;0;; }\n"},
        {"only lines", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }\n"},
        {"binary list past the end", xtest::BinaryX().name("Mesh").open().token(6).u32(1000).u32(3).file()},
        {"binary unknown token", xtest::BinaryX().name("Mesh").open().token(0x77).close().file()},
        {"compressed block damaged", std::string("xof 0303tzip0032") + std::string("\x40\0\0\0\x30\0\x0e\0CKxxxxxxxxxxxx", 22)},
        {"compressed without blocks' magic",
         std::string("xof 0303bzip0032") + std::string("\x40\0\0\0\x30\0\x04\0ZZab", 12)},
    };
    for (const auto& c : cases) {
        // Without this, a line logged for an earlier case would satisfy the check that this one
        // explains itself.
        log.lines.clear();
        // All cases go into the same slot, so each import also has to replace the model that the
        // one before it left there.
        ModelSlot* m = import("bad.x", c.bytes);
        EXPECT_FALSE(ok_) << c.what;
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(m->positionCount, 0) << c.what;
        EXPECT_EQ(m->faceCount, 0) << c.what;
        // The one texture is entry 0, which an empty model has too.
        EXPECT_EQ(m->textureCount, 1) << c.what;
        EXPECT_EQ(m->fileName, sjis::kNewModelFile) << c.what;
        EXPECT_FALSE(log.lines.empty()) << c.what;
        // A refusal is written to the log only. No message may be put in front of the user.
        EXPECT_TRUE(messages.shown.empty()) << c.what;
    }
}

TEST_F(XImport, LoadingByExtensionReachesTheImporterAndBindsEveryVertex) {
    // The upper-case extension shows that the loader ignores case when it picks the importer.
    const std::string path = xtest::writeFile(dir_, "Tri.X", kTriangle);
    EXPECT_TRUE(loadModelByExtension(engine_, 5, path));
    const ModelSlot* m = modelAt(engine_, 5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->positionCount, 3);
    EXPECT_EQ(m->faceCount, 1);
    // The model from the file has no bones of its own, so each vertex marked for automatic binding
    // ends up on bone 1.
    for (int i = 0; i < m->positionCount; ++i) EXPECT_EQ(m->weights[i].primaryBone, 1);  // the one bone besides the root
    EXPECT_TRUE(messages.shown.empty());
}

// Silent means that no message is shown. The log still gets a line, and the slot still receives an
// empty model instead of staying without one.
TEST_F(XImport, AMissingFileIsSilent) {
    EXPECT_FALSE(importX(engine_, 4, (dir_ / "nothing-here.x").string()));
    ASSERT_NE(modelAt(engine_, 4), nullptr);
    EXPECT_EQ(modelAt(engine_, 4)->positionCount, 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(log.lines.empty());
}

}  // namespace
}  // namespace qv
