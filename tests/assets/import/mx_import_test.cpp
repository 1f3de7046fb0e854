// MX models: corner reversal, axis flips, colours, UVs in pixels and the name block.
#include <cstring>
#include <string>
#include <vector>

#include "assets/import/importers.h"
#include "assets/texture_cache.h"
#include "base/gfx/recording_device.h"
#include "tests/assets/import/import_fixture.h"
#include "tests/support/temp_folder.h"
#include "world/engine_state.h"

namespace qv {
namespace {

using testing_support::ImportTest;

// One face record of the file, 168 bytes: four positions and four normals of 16 bytes each, four
// UV pairs of 8, a 32-bit colour and two 16-bit numbers. The texture is an index into the name
// block, with -1 for none.
struct MxFaceSpec {
    float positions[4][3] = {};
    float normals[4][3] = {};
    float uvs[4][2] = {};
    std::int32_t colour = 0;
    std::int16_t texture = 0;
    std::int16_t group = 0;
};

// Appends the value's bytes as they lie in memory, in the host's byte order. T decides how many
// bytes are written, so callers must pass the exact width, hence casts such as std::int32_t{-1}.
template <typename T>
void put(std::string& s, T v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    s.append(b, sizeof v);
}

// Writes a 32-byte header and then the vertex, face and name blocks without gaps. The header holds
// their sizes in bytes at offsets 8, 16 and 24, which the tests for bad files overwrite.
std::string mxFile(const std::vector<MxFaceSpec>& faces, const std::vector<std::string>& names, int vertexRecords = 2) {
    // Filler bytes. The tests expect four positions per face and none from this block, so the
    // importer has to step over it by its size.
    std::string vertices(60 * vertexRecords, '\x11');
    std::string faceBlock;
    for (const MxFaceSpec& f : faces) {
        for (auto& p : f.positions) {
            for (float c : p) put(faceBlock, c);
            put(faceBlock, std::int32_t{-1});
        }
        for (auto& n : f.normals) {
            for (float c : n) put(faceBlock, c);
            put(faceBlock, std::int32_t{-1});
        }
        for (auto& uv : f.uvs) put(faceBlock, uv[0]), put(faceBlock, uv[1]);
        put(faceBlock, f.colour);
        put(faceBlock, f.texture);
        put(faceBlock, f.group);
    }
    std::string nameBlock;
    for (const std::string& n : names) {
        // Longer names are cut to 16 bytes and shorter ones filled with zeros. A name of 16 bytes
        // or more therefore has no terminator in the file.
        std::string field = n.substr(0, 16);
        field.resize(16, '\0');
        nameBlock += field;
    }
    std::string s;
    const std::int32_t header[8] = {7, 7, static_cast<std::int32_t>(vertices.size()), 7,
                                    static_cast<std::int32_t>(faceBlock.size()), 7,
                                    static_cast<std::int32_t>(nameBlock.size()), 7};
    for (std::int32_t h : header) put(s, h);
    return s + vertices + faceBlock + nameBlock;
}

MxFaceSpec sampleFace() {
    MxFaceSpec f;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Record r holds 10r + 1, 10r + 2 and 10r + 3, so record 2 is 21, 22, 23 and a value
            // tells which record it came from. The normals are the same numbers negated.
            f.positions[r][c] = static_cast<float>(r * 10 + c + 1);
            f.normals[r][c] = static_cast<float>(-(r * 10 + c + 1));
        }
        f.uvs[r][0] = 8.0f * (r + 1);
        f.uvs[r][1] = 4.0f * (r + 1);
    }
    // Record 3 repeats the position of record 0, so corners 0 and 3 have equal positions. Their
    // order shows in the normals, which stay different.
    f.positions[3][0] = 1, f.positions[3][1] = 2, f.positions[3][2] = 3;
    f.colour = 0x00123456;
    f.texture = 0;
    f.group = 1;
    return f;
}

class MxImport : public ImportTest {
protected:
    bool import(const std::string& bytes) { return importMx(engine, 0, write("m.mx", bytes)); }
};

TEST_F(MxImport, CornersRunTheOtherWayAndYAndZAreNegated) {
    ASSERT_TRUE(import(mxFile({sampleFace(), sampleFace()}, {"wood", "stone"})));
    ASSERT_EQ(model().faceCount, 2);
    const Face& f = model().faces[1];
    EXPECT_EQ(f.cornerCount, 4);
    EXPECT_EQ(f.group, 1);
    for (int c = 0; c < 4; ++c) {
        // Face 1 starts at entry 4, as each face adds four positions, normals, colours and UVs of
        // its own and shares none with its neighbour.
        EXPECT_EQ(f.corners[c].position, 4 + c);
        EXPECT_EQ(f.corners[c].normal, 4 + c);
        EXPECT_EQ(f.corners[c].colour, 4 + c);
        EXPECT_EQ(f.corners[c].uv, 4 + c);
    }
    // corner 0 takes position record 3
    EXPECT_FLOAT_EQ(model().positions[0].x, 1);
    EXPECT_FLOAT_EQ(model().positions[0].y, -2);
    EXPECT_FLOAT_EQ(model().positions[0].z, -3);
    // corner 3 takes record 0: (1, 2, 3) of the ramp, normals (-1, -2, -3)
    EXPECT_FLOAT_EQ(model().positions[3].x, 1);
    EXPECT_FLOAT_EQ(model().positions[3].y, -2);
    EXPECT_FLOAT_EQ(model().normals[3].x, -1);
    EXPECT_FLOAT_EQ(model().normals[3].y, 2);
    EXPECT_FLOAT_EQ(model().normals[3].z, 3);
    EXPECT_FLOAT_EQ(model().normals[1].x, -21);  // record 2
    // colour from bits 16..23, 8..15, 0..7
    EXPECT_FLOAT_EQ(model().colours[2].x, 0x12);
    EXPECT_FLOAT_EQ(model().colours[2].y, 0x34);
    EXPECT_FLOAT_EQ(model().colours[2].z, 0x56);
    EXPECT_FLOAT_EQ(model().colours[2].w, 255);
    EXPECT_EQ(model().groupCount, 2);
    // The face names texture 0 of the name block, which becomes entry 1 of the model because entry
    // 0 means no texture.
    EXPECT_EQ(model().groups[1].textureIndex, 1);
    EXPECT_EQ(model().vertexColours, 1);
    EXPECT_EQ(model().positionCount, 8);
    EXPECT_EQ(model().normalCount, 8);
}

TEST_F(MxImport, UvsInPixelsAreDividedByTheTextureSize) {
    // without a device the texture is not loaded and has the 32 x 32 size of a failed load;
    // UV pairs are not reversed
    ASSERT_TRUE(import(mxFile({sampleFace()}, {"wood"})));
    // The first pair is (8, 4), giving 0.25 and 0.125. It stays at entry 0, although corner 0
    // takes its position from record 3.
    EXPECT_FLOAT_EQ(model().uvs[0].x, 8.0f / 32);
    EXPECT_FLOAT_EQ(model().uvs[0].y, 4.0f / 32);
    EXPECT_FLOAT_EQ(model().uvs[3].x, 32.0f / 32);
    EXPECT_FLOAT_EQ(model().uvs[3].y, 16.0f / 32);
    // a face without a texture keeps its coordinates
    MxFaceSpec untextured = sampleFace();
    untextured.texture = -1;
    ASSERT_TRUE(import(mxFile({untextured}, {"wood"})));
    // Without a texture there is no size to divide by, so the second pair's 16 is stored as it is.
    EXPECT_FLOAT_EQ(model().uvs[1].x, 16.0f);
    EXPECT_EQ(model().groups[1].textureIndex, 0);
}

TEST_F(MxImport, EmptyNamesAreSkippedForTheCacheButNotForModelEntries) {
    MxFaceSpec f = sampleFace();
    f.group = 0;
    // Two names are not empty, so entries 1 and 2 are put in use, but they are filled from the
    // first two names in file order. The empty second name gives ".bmp", and "third" gets no
    // entry.
    ASSERT_TRUE(import(mxFile({f}, {"first", "", "third"})));
    EXPECT_EQ(model().groupCount, 3);
    EXPECT_EQ(model().textureCount, 3);  // entries 1 and 2 in use
    EXPECT_EQ(model().textures[1].fileName, "first.bmp");
    EXPECT_EQ(model().textures[2].fileName, ".bmp");
    EXPECT_EQ(model().textures[1].inUse, 1);
    EXPECT_EQ(model().textures[2].inUse, 1);
    EXPECT_EQ(model().textures[3].inUse, 0);
    // a name of all 16 bytes has no terminator
    ASSERT_TRUE(import(mxFile({f}, {"0123456789abcdefXYZ"})));
    EXPECT_EQ(model().textures[1].fileName, "0123456789abcdef.bmp");
}

TEST_F(MxImport, BadFilesLeaveTheNewEmptyModel) {
    std::string oversized = mxFile({sampleFace()}, {"a"});
    // Offset 16 is the size of the face block, which now claims far more than the file holds.
    const std::int32_t huge = 0x7fffff00;
    std::memcpy(&oversized[16], &huge, 4);
    std::string negative = mxFile({sampleFace()}, {"a"});
    // Offset 8 is the size of the vertex block. A negative size has to be refused before it is
    // used to find the face block, as it would point ahead of the header.
    const std::int32_t minus = -168;
    std::memcpy(&negative[8], &minus, 4);
    MxFaceSpec badGroup = sampleFace();
    badGroup.group = 128;
    MxFaceSpec badTexture = sampleFace();
    badTexture.texture = -2;
    std::vector<std::string> manyNames(129, "n");
    // 31 bytes are one short of the header, and the cut at 100 falls inside the vertex block,
    // which ends at 32 + 120 = 152. Group 128 is one past the last, and texture -2 lies below the
    // -1 that means none.
    const std::string cases[] = {
        "",
        std::string(31, '\0'),
        oversized,
        negative,
        mxFile({sampleFace()}, {"a"}).substr(0, 100),
        mxFile({badGroup}, {"a"}),
        mxFile({badTexture}, {"a"}),
        mxFile({}, manyNames),
    };
    for (const std::string& bytes : cases) {
        EXPECT_FALSE(import(bytes)) << bytes.size();
        EXPECT_TRUE(isNewEmptyModel());
    }
    // a block size that is not a whole number of records reads the whole records
    std::string ragged = mxFile({sampleFace()}, {"a"}, 0);
    // 268 bytes hold one record of 168 and a rest of 100, which is ignored. With no vertex block
    // and a name size of 0, the old name bytes and the added zeros count as face data, so the file
    // is long enough.
    const std::int32_t faceBytes = 168 + 100;
    std::memcpy(&ragged[16], &faceBytes, 4);
    const std::int32_t noNames = 0;
    std::memcpy(&ragged[24], &noNames, 4);
    ragged += std::string(100, '\0');
    ASSERT_TRUE(import(ragged));
    EXPECT_EQ(model().faceCount, 1);
}

// A 24-bit BMP of the given size, every pixel grey.
std::string bmp(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int row = (width * 3 + 3) / 4 * 4;
    std::string s = "BM";
    // 54 bytes are the 14 of the file header and the 40 of the info header, so the pixels start
    // there.
    put(s, std::int32_t(54 + row * height));
    put(s, std::int32_t{0});
    put(s, std::int32_t{54});
    put(s, std::int32_t{40});
    put(s, std::int32_t(width));
    put(s, std::int32_t(height));
    put(s, std::int16_t{1});
    put(s, std::int16_t{24});
    for (int i = 0; i < 6; ++i) put(s, std::int32_t{0});
    s += std::string(static_cast<std::size_t>(row * height), '\x80');
    return s;
}

// With a device the textures load from the working folder: the face UVs follow the image sizes.
class MxImportWithTextures : public ImportTest {
protected:
    // Members are constructed before this body runs, so guard_ already exists when the working
    // folder changes. The change is needed because textures are opened by bare names such as
    // "wide.bmp".
    MxImportWithTextures() { std::filesystem::current_path(folder_); }
    test::WorkingFolderGuard guard_;
    Engine texturedEngine{platform({.log = true, .notices = false})};
};

TEST_F(MxImportWithTextures, UvsFollowTheTextureSizeAndPicturesAreReplaced) {
    write("wide.bmp", bmp(128, 64));
    write("tall.bmp", bmp(16, 32));
    {
        // Checks first that the loader can read these pictures, so that a failure there is not
        // mistaken for wrong UVs. The device is declared before the engine that points to it and
        // so outlives it.
        gfx::RecordingDevice probeDevice;
        Engine probe{Platform{&probeDevice, nullptr, &clock, nullptr, nullptr}};
        TextureHandle h;
        ASSERT_GE(loadIntoCache(probe, h, "wide.bmp"), 0) << "the image loader must read BMP files";
    }
    // Occupies picture 1 before the import, to show that the import replaces what is there.
    texturedEngine.state().pictureSlots[1] = TextureHandle{1, 77};
    MxFaceSpec first = sampleFace();
    first.uvs[0][0] = 64, first.uvs[0][1] = 32;
    first.texture = 0;
    MxFaceSpec second = sampleFace();
    second.uvs[0][0] = 8, second.uvs[0][1] = 8;
    second.texture = 1;
    ASSERT_TRUE(importMx(texturedEngine, 2, write("m.mx", mxFile({first, second}, {"wide", "tall"}))));
    const ModelSlot& m = *modelAt(texturedEngine, 2);
    // The first face divides by 128 x 64: 64 / 128 and 32 / 64 are both 0.5. The second starts at
    // UV entry 4 and divides by 16 x 32, so (8, 8) becomes 0.5 and 0.25.
    EXPECT_FLOAT_EQ(m.uvs[0].x, 0.5f);
    EXPECT_FLOAT_EQ(m.uvs[0].y, 0.5f);
    EXPECT_FLOAT_EQ(m.uvs[4].x, 0.5f);
    EXPECT_FLOAT_EQ(m.uvs[4].y, 0.25f);
    // pictures 1 and 2 now hold the two textures, in name order
    const auto& pictures = texturedEngine.state().pictureSlots;
    // These stop the test on failure, because the cache index read below is used to address the
    // cache.
    ASSERT_EQ(pictures[1].loaded, 1);
    ASSERT_EQ(pictures[2].loaded, 1);
    const auto& cache = texturedEngine.state().textureCache.entries;
    EXPECT_EQ(cache[pictures[1].cacheIndex].fileName, "wide.bmp");
    EXPECT_EQ(cache[pictures[2].cacheIndex].fileName, "tall.bmp");
    EXPECT_FLOAT_EQ(cache[pictures[1].cacheIndex].width, 128);
    // the model's own texture entries are loaded and sized too
    EXPECT_EQ(m.textures[1].width, 128);
    EXPECT_EQ(m.textures[2].height, 32);
    EXPECT_NE(runtimeAt(texturedEngine, 2)->textures[1], nullptr);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MxImportWithTextures, MissingTextureScalesByThirtyTwo) {
    MxFaceSpec f = sampleFace();
    f.uvs[1][0] = 16, f.uvs[1][1] = 48;
    // A missing picture does not fail the import. The size falls back to 32 x 32, so (16, 48)
    // becomes (0.5, 1.5), and values above 1 are not clamped.
    ASSERT_TRUE(importMx(texturedEngine, 0, write("m.mx", mxFile({f}, {"absent"}))));
    const ModelSlot& m = *modelAt(texturedEngine, 0);
    EXPECT_FLOAT_EQ(m.uvs[1].x, 0.5f);
    EXPECT_FLOAT_EQ(m.uvs[1].y, 1.5f);
    // The picture slot then holds -1, which must not be used as an index into the cache.
    EXPECT_EQ(texturedEngine.state().pictureSlots[1].cacheIndex, -1);
}

}  // namespace
}  // namespace qv
