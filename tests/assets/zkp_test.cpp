#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "assets/bind_pose.h"
#include "assets/geometry_ops.h"
#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "assets/zkp_reader.h"
#include "world/sjis_literals.h"
#include "tests/assets/assets_fixture.h"
#include "base/process/usable_cores.h"
#include "tests/assets/zkp_model_builder.h"
#include "tools/writers/image_writers.h"
#include "tools/writers/zkp_writer.h"

namespace qv {
namespace {

// Little-endian bytes written by hand, to pin the layout without the project's writer.
struct Bytes {
    std::string s;
    Bytes& raw(std::string_view v) { return s.append(v), *this; }
    Bytes& u8(int v) { return s.push_back(static_cast<char>(v)), *this; }
    Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes& i32(std::int64_t v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>((v >> 16) & 0xFFFF)); }
    Bytes& f32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        return i32(u);
    }
    Bytes& str(std::string_view v) { return i32(static_cast<std::int64_t>(v.size())).raw(v); }
};

ModelSlot& slot(test::AssetsFixture& f, int i) { return *f.engine.state().modelSlots[i]; }

void expectDefaultModel(test::AssetsFixture& f, int i) {
    ASSERT_NE(f.engine.state().modelSlots[i], nullptr);
    const ModelSlot& m = slot(f, i);
    EXPECT_EQ(m.fileName, sjis::kNewModelFile);
    EXPECT_EQ(m.positionCount, 0);
    EXPECT_EQ(m.faceCount, 0);
    EXPECT_EQ(m.groupCount, 1);
    EXPECT_EQ(m.boneCount, 2);
    EXPECT_EQ(m.motionCount, 1);
}

TEST(ZkpLayout, A2006000FileWrittenByHand) {
    test::AssetsFixture f("zkp-hand");
    Bytes b;
    b.raw("ZKP").i32(2006000).i32(1).i32(1).i32(0).i32(1);
    b.f32(1).f32(2).f32(3);                 // position
    b.f32(0).f32(1).f32(0);                 // normal
    b.f32(0.25f).f32(0.75f);                // UV
    b.u16(1).u16(0).f32(0.5f).i32(0);       // weight
    b.u16(1).u8(1).i32(0).i32(0).i32(0).i32(0).i32(0);  // one face, one corner, group 0
    b.u16(2).i32(0).i32(1).str("a.zki");    // texture 0 not in use: no name follows
    b.u16(0).f32(1.5f);                     // displacement
    b.i32(1).str("g").i32(1).f32(1).f32(2).f32(3).f32(4).i32(2).u8(7).i32(8).i32(9).f32(10).f32(11);
    b.i32(1).i32(12).i32(1).i32(0).i32(13).i32(14).i32(15);
    b.i32(0).i32(1).i32(1).f32(3.5f).u16(5);  // lighting, vertex colours, simple pass, inflation, subdivision
    b.i32(2);
    b.i32(0);                                // motion 0 not defined: nothing more
    b.i32(1).i32(1).i32(5).u16(7).u16(1).f32(1).f32(2).f32(3).f32(4).str("m").i32(40);
    b.i32(2);
    b.str("root").i32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1);
    b.i32(1).i32(3).f32(1).f32(2).f32(3).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1);  // motion 0 keys
    b.i32(0);                                                                               // motion 1 keys
    b.str("b").i32(0).f32(0).f32(4).f32(0).f32(0).f32(0).f32(1).f32(0).f32(2).f32(2).f32(2);
    b.i32(0);
    b.i32(2);
    for (int k = 0; k < 2; ++k) b.i32(k * 10).f32(k).f32(0).f32(0).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1);
    f.write("hand.zkp", b.s);

    ASSERT_TRUE(loadModelByExtension(f.engine, 1, "hand.zkp"));
    EXPECT_TRUE(f.messages.shown.empty());
    const ModelSlot& m = slot(f, 1);
    EXPECT_EQ(m.version, 2006000);
    EXPECT_EQ(m.fileName, "hand.zkp");
    EXPECT_EQ(m.positions[0].z, 3);
    EXPECT_EQ(m.uvs[0].y, 0.75f);
    EXPECT_EQ(m.weights[0].primaryBone, 1);
    EXPECT_EQ(m.weights[0].primaryWeight, 0.5f);
    EXPECT_EQ(m.faces[0].cornerCount, 1);
    EXPECT_EQ(m.textureCount, 2);
    EXPECT_EQ(m.textures[0].inUse, 0);
    EXPECT_EQ(m.textures[0].fileName, "");
    EXPECT_EQ(m.textures[1].fileName, "a.zki");
    EXPECT_EQ(m.displacementScale, 1.5f);
    EXPECT_EQ(m.groups[0].name, "g");
    EXPECT_EQ(m.groups[0].colour[3], 4);
    EXPECT_EQ(m.groups[0].displayMode, DisplayMode::Wireframe);
    EXPECT_EQ(m.groups[0].reservedByte, 7);
    EXPECT_EQ(m.groups[0].reserved3, 11);
    EXPECT_EQ(m.groups[0].doubleSided, 1);
    EXPECT_EQ(m.groups[0].reserved4, 12);
    EXPECT_EQ(m.groups[0].specular, 0);
    EXPECT_EQ(m.groups[0].specularColour[2], 15);
    EXPECT_EQ(m.lighting, 0);
    EXPECT_EQ(m.simplePassInflation, 3.5f);
    EXPECT_EQ(m.subdivisionLevel, 5);
    EXPECT_EQ(m.motionCount, 2);
    EXPECT_EQ(m.motions[0].defined, 0);
    EXPECT_EQ(m.motions[0].track(0), nullptr);
    EXPECT_EQ(m.motions[1].name, "m");
    EXPECT_EQ(m.motions[1].length, 40);
    ASSERT_NE(m.motions[1].track(0), nullptr);
    EXPECT_EQ(m.motions[1].track(0)->keyCount, 1);
    EXPECT_EQ(m.motions[1].track(0)->keys[0].textureIndex, 1);
    EXPECT_EQ(m.motions[1].track(0)->keys[0].values[3], 4);
    EXPECT_EQ(m.boneCount, 2);
    EXPECT_EQ(m.boneKeyCapacity, 2);
    EXPECT_EQ(m.bones[0].name, "root");
    EXPECT_EQ(m.bones[0].keyTables[0].keys[0].frame, 3);
    EXPECT_EQ(m.bones[0].keyTables[0].keys[0].position.z, 3);
    EXPECT_EQ(m.boneRests[1].position.y, 4);
    EXPECT_EQ(m.boneRests[1].scale.x, 2);
    EXPECT_EQ(m.bones[1].keyTables[0].keyCount, 0);
    ASSERT_EQ(m.bones[1].keyTables[1].keyCount, 2);
    EXPECT_EQ(m.bones[1].keyTables[1].keys[1].frame, 10);
    EXPECT_EQ(m.bones[1].keyTables[1].keys.size(), 2u);  // memory follows content
    EXPECT_EQ(m.animated, 0);  // two bones, two motions, but bone 1 has no keys in motion 0
}

TEST(ZkpLayout, EveryVersionReadsBackWhatItCarries) {
    for (std::int32_t version : {kZkp2006, kZkp2005, kZkp2004}) {
        SCOPED_TRACE(version);
        test::AssetsFixture f("zkp-versions");
        auto source = test::sampleModel();
        f.write("model.Zkp", tools::writeZkp(*source, version));
        ASSERT_TRUE(loadModelByExtension(f.engine, 5, "model.Zkp"));
        EXPECT_TRUE(f.messages.shown.empty());
        const ModelSlot& m = slot(f, 5);
        EXPECT_EQ(m.version, version);
        EXPECT_EQ(m.positionCount, 4);
        EXPECT_EQ(m.positions[2].y, 1);
        EXPECT_EQ(m.colours[0].y, 20);
        EXPECT_EQ(m.faceCount, 2);
        EXPECT_EQ(m.faces[0].corners[3].uv, 3);
        EXPECT_EQ(m.faces[0].group, 1);
        EXPECT_EQ(m.weights[1].secondaryBone, 1);
        EXPECT_EQ(m.textures[1].fileName, "tex\\skin.zki");
        EXPECT_EQ(m.groups[1].name, "face");
        EXPECT_EQ(m.groups[1].specularColour[2], 99);
        EXPECT_EQ(m.vertexColours, 1);
        EXPECT_EQ(m.fillMode, FillStyle::Solid);
        EXPECT_EQ(m.rebuild, 1);
        // The face normal is computed after loading: the quad faces -z in a left-handed system.
        EXPECT_FLOAT_EQ(m.faces[0].normal.z, 1.0f);
        // Subdivision level is stored from 2006000 on; earlier files keep 4.
        EXPECT_EQ(m.subdivisionLevel, version == kZkp2006 ? 2 : 4);

        if (version == kZkp2004) {
            // One default motion; bones keep their defaults and one zero key per non-empty count.
            EXPECT_EQ(m.motionCount, 1);
            EXPECT_EQ(m.motions[0].name, sjis::kMotionName);
            EXPECT_EQ(m.motions[0].length, 60);
            EXPECT_NE(m.motions[0].track(1), nullptr);
            EXPECT_EQ(m.boneCount, 3);
            EXPECT_EQ(m.bones[1].name, sjis::kBoneName);
            EXPECT_EQ(m.bones[2].parent, 0);
            EXPECT_EQ(m.boneRests[2].position.y, 0);
            for (int b = 0; b < 3; ++b) {
                ASSERT_EQ(m.bones[b].keyTables.size(), 1u);
                EXPECT_EQ(m.bones[b].keyTables[0].keyCount, 1);
                const BoneKey& k = m.bones[b].keyTables[0].keys[0];
                EXPECT_EQ(k.rotation.w, 0);
                EXPECT_EQ(k.scale.x, 0);
            }
            EXPECT_EQ(m.animated, 0);
            continue;
        }
        EXPECT_EQ(m.motionCount, 3);
        EXPECT_EQ(m.motions[2].name, "run");
        EXPECT_EQ(m.motions[1].defined, 0);
        // 2005000 stores no group tracks: defined motions get empty ones.
        ASSERT_NE(m.motions[0].track(1), nullptr);
        EXPECT_EQ(m.motions[0].track(1)->keyCount, version == kZkp2006 ? 2 : 0);
        EXPECT_EQ(m.motions[1].track(1), nullptr);
        EXPECT_EQ(m.bones[2].name, "hand");
        EXPECT_EQ(m.bones[2].parent, 1);
        EXPECT_EQ(m.boneRests[2].rotation.z, 0.5f);
        EXPECT_EQ(m.bones[1].keyTables[1].keyCount, 1);  // the undefined motion's keys
        EXPECT_EQ(m.bones[1].keyTables[1].keys[0].position.x, 3);
        EXPECT_EQ(m.bones[2].keyTables[2].keys[2].frame, 10);
        EXPECT_EQ(m.animated, 1);
    }
}

TEST(ZkpLayout, A2004002BoneWithNoKeysHasNone) {
    test::AssetsFixture f("zkp-2004-nokeys");
    auto source = test::sampleModel();
    source->bones[2].keyTables[0].keys.clear();
    source->bones[2].keyTables[0].keyCount = 0;
    source->bones[1].keyTables[0].keyCount = 5000;  // counts only: no key data follows in this version
    source->bones[1].keyTables[0].keys.clear();
    f.write("old.zkp", tools::writeZkp(*source, kZkp2004));
    ASSERT_TRUE(loadModelByExtension(f.engine, 0, "old.zkp"));
    const ModelSlot& m = slot(f, 0);
    EXPECT_EQ(m.bones[2].keyTables[0].keyCount, 0);
    EXPECT_EQ(m.bones[1].keyTables[0].keyCount, 1);
    EXPECT_EQ(m.bones[1].keyTables[0].keys[0].frame, 0);
}

TEST(ZkpLayout, Version2005IndicesAreUnsigned16Bit) {
    test::AssetsFixture f("zkp-2005-wide");
    auto source = test::sampleModel();
    source->positionCount = 65535;
    source->positions.resize(65535);
    source->weights.resize(65535);
    source->positions[65534] = {7, 8, 9};
    source->positions[40000] = {4, 5, 6};
    source->faces[1].corners[0].position = 65534;
    source->faces[1].corners[1].position = 40000;  // above 32767: would turn negative if read signed
    f.write("big.zkp", tools::writeZkp(*source, kZkp2005));
    ASSERT_TRUE(loadModelByExtension(f.engine, 0, "big.zkp"));
    const ModelSlot& m = slot(f, 0);
    EXPECT_EQ(m.positionCount, 65535);
    EXPECT_EQ(m.faces[1].corners[0].position, 65534);
    EXPECT_EQ(m.faces[1].corners[1].position, 40000);
    EXPECT_EQ(m.positions[m.faces[1].corners[0].position].z, 9);

    // Index 65535 lies past every pool a 16-bit count can describe.
    source->faces[1].corners[0].position = 65535;
    f.write("past.zkp", tools::writeZkp(*source, kZkp2005));
    EXPECT_FALSE(loadModelByExtension(f.engine, 0, "past.zkp"));
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_NE(f.messages.shown[0].find("position 65535"), std::string::npos);
}

TEST(ZkpVersions, OldNewAndBetweenVersions) {
    const std::string tooOld = "現在 ZKP 2005 or 2006 しか対応していません。\n\nv.zkp";
    const std::string tooNew =
        "ＺＫＰ形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\nv.zkp";
    const struct {
        std::int32_t version;
        bool read;
        const std::string* message;
    } cases[] = {{2004001, false, &tooOld}, {0, false, &tooOld},     {2006001, false, &tooNew},
                 {2006060, false, &tooNew}, {2005500, true, nullptr}, {2004500, true, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        test::AssetsFixture f("zkp-version");
        f.write("v.zkp", Bytes().raw("ZKP").i32(c.version).s + std::string(64, '\x01'));
        EXPECT_EQ(loadModelByExtension(f.engine, 9, "v.zkp"), c.read);
        if (c.message) {
            ASSERT_EQ(f.messages.shown.size(), 1u);
            EXPECT_EQ(f.messages.shown[0], *c.message);
            expectDefaultModel(f, 9);
        } else {
            // Between two known versions nothing is read: a default model named after the file.
            EXPECT_TRUE(f.messages.shown.empty());
            EXPECT_EQ(slot(f, 9).fileName, "v.zkp");
            EXPECT_EQ(slot(f, 9).positionCount, 0);
        }
    }
}

TEST(ZkpFlags, AnimatedAndDisplacement) {
    const struct {
        int bones, motions, bone1Keys;
        int animated;
    } cases[] = {{3, 1, 2, 1}, {3, 1, 1, 0}, {2, 1, 2, 0}, {2, 2, 2, 1}, {1, 2, 2, 0}, {3, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bones << " bones " << c.motions << " motions " << c.bone1Keys << " keys");
        test::AssetsFixture f("zkp-animated");
        auto m = test::sampleModel();
        m->boneCount = c.bones;
        m->motionCount = c.motions;
        m->bones[1].keyTables[0].keys.resize(c.bone1Keys, test::boneKey(0, 0));
        for (int k = 0; k < c.bone1Keys; ++k) m->bones[1].keyTables[0].keys[k].frame = k;
        m->bones[1].keyTables[0].keyCount = c.bone1Keys;
        m->bones[2].parent = 0;
        f.write("a.zkp", tools::writeZkp(*m, kZkp2006));
        ASSERT_TRUE(loadModelByExtension(f.engine, 0, "a.zkp"));
        EXPECT_EQ(slot(f, 0).animated, c.animated);
    }
    for (int shaderLevel : {0, 3}) {
        test::AssetsFixture f("zkp-displacement");
        f.engine.state().shaderLevel = shaderLevel;
        auto m = test::sampleModel();
        m->displacementTexture = 1;
        f.write("d.zkp", tools::writeZkp(*m, kZkp2006));
        ASSERT_TRUE(loadModelByExtension(f.engine, 0, "d.zkp"));
        EXPECT_EQ(slot(f, 0).shadingType, shaderLevel ? ShadingType::Displaced : ShadingType::Expanded);
        EXPECT_EQ(slot(f, 0).rebuild, 1);
    }
}

TEST(ZkpLayout, ADisplayModeThatNamesNoneIsKeptAsTheFileHasIt) {
    for (std::int32_t mode : {9, -3}) {
        test::AssetsFixture f("zkp-display-mode");
        auto m = test::sampleModel();
        m->groups[1].displayMode = fromStored<DisplayMode>(mode);
        f.write("g.zkp", tools::writeZkp(*m, kZkp2006));
        ASSERT_TRUE(loadModelByExtension(f.engine, 0, "g.zkp"));
        EXPECT_EQ(storedValue(slot(f, 0).groups[1].displayMode), mode);
    }
}

TEST(ZkpTextures, InUseEntriesAreLoadedWithTheirSizes) {
    test::AssetsFixture f("zkp-textures");
    f.write("tex/skin.zki", tools::writeZki(3, 2, std::vector<std::uint8_t>(24, 9)));
    f.write("t.zkp", tools::writeZkp(*test::sampleModel(), kZkp2006));
    ASSERT_TRUE(loadModelByExtension(f.engine, 4, "t.zkp"));
    EXPECT_EQ(f.device.count("CreateTexture"), 1u);  // entry 0 is not in use
    EXPECT_NE(f.engine.state().modelRuntimes[4]->textures[1], nullptr);
    EXPECT_EQ(slot(f, 4).textures[1].width, 3);
    EXPECT_EQ(slot(f, 4).textures[1].height, 2);
}

// The reader makes the face records without zeros first, so it must write every byte of each: faces
// of one to four corners, read into storage that held other bytes just before, equal byte for byte the
// records the writer was given (zero corners past the count, zero padding, a zero normal).
TEST(ZkpLayout, FacesAreWrittenWholeOverStorageThatHeldOtherBytes) {
    auto source = test::sampleModel();
    source->faces.clear();
    for (int f = 0; f < 3000; ++f) {
        Face face;
        std::memset(static_cast<void*>(&face), 0, sizeof face);  // the padding too, for the comparison
        face.cornerCount = static_cast<std::uint8_t>(1 + f % 4);
        for (int k = 0; k < face.cornerCount; ++k) face.corners[k] = Corner{(f + k) % 4, 0, 0, (f * 3 + k) % 4};
        face.group = f % 2;
        source->faces.push_back(face);
    }
    source->faceCount = static_cast<std::int32_t>(source->faces.size());
    for (std::int32_t version : {kZkp2006, kZkp2005, kZkp2004}) {
        SCOPED_TRACE(version);
        const std::string bytes = tools::writeZkp(*source, version);
        {
            // Storage of the same size, filled and freed: the next array of that size likely reuses it.
            std::vector<unsigned char> dirty(source->faces.size() * sizeof(Face), 0xA5);
            volatile unsigned char kept = dirty[dirty.size() / 2];
            (void)kept;
        }
        auto m = std::make_unique<ModelSlot>();
        ASSERT_TRUE(readZkp(bytes.data(), bytes.size(), version, *m));
        ASSERT_EQ(m->faces.size(), source->faces.size());
        for (std::size_t f = 0; f < m->faces.size(); ++f)
            ASSERT_EQ(std::memcmp(&m->faces[f], &source->faces[f], sizeof(Face)), 0) << "face " << f;
    }
    // No faces at all: none are made.
    source->faces.clear();
    source->faceCount = 0;
    const std::string none = tools::writeZkp(*source, kZkp2006);
    ModelSlot empty;
    ASSERT_TRUE(readZkp(none.data(), none.size(), kZkp2006, empty));
    EXPECT_TRUE(empty.faces.empty());
    EXPECT_EQ(empty.faceCount, 0);
}

// Files that break a limit are refused with a message naming the file and the fault, and the slot
// keeps the new default model.
TEST(ZkpRefusals, BrokenFilesAreRefusedWithAMessage) {
    using Edit = void (*)(ModelSlot&);
    const struct {
        const char* fault;
        const char* expect;  // part of the message
        Edit edit;
    } cases[] = {
        {"groups", "group count 129", [](ModelSlot& m) { m.groupCount = 129; }},
        {"bones", "bone count 129", [](ModelSlot& m) { m.boneCount = 129; }},
        {"textures", "texture count 129", [](ModelSlot& m) { m.textureCount = 129; }},
        {"textures negative", "texture count -1", [](ModelSlot& m) { m.textureCount = -1; }},
        {"motions", "motion count 101", [](ModelSlot& m) { m.motionCount = 101; }},
        {"track keys", "17 keys", [](ModelSlot& m) { m.motions[0].track(1)->keyCount = 17; }},
        {"corners", "5 corners", [](ModelSlot& m) { m.faces[1].cornerCount = 5; }},
        {"position index", "position 4", [](ModelSlot& m) { m.faces[1].corners[2].position = 4; }},
        {"negative index", "UV -1", [](ModelSlot& m) { m.faces[0].corners[0].uv = -1; }},
        {"colour index", "colour 1", [](ModelSlot& m) { m.faces[0].corners[0].colour = 1; }},
        {"face group", "group 128", [](ModelSlot& m) { m.faces[0].group = 128; }},
        {"group texture", "texture 128", [](ModelSlot& m) { m.groups[0].textureIndex = 128; }},
        {"key texture", "names texture 200", [](ModelSlot& m) { m.motions[0].track(1)->keys[0].textureIndex = 200; }},
        {"parent", "parent 3", [](ModelSlot& m) { m.bones[2].parent = 3; }},
        {"weight bone", "bone past the table", [](ModelSlot& m) { m.weights[3].primaryBone = 128; }},
        {"bone keys", "bone key count 1000", [](ModelSlot& m) { m.bones[2].keyTables[2].keyCount = 1000; }},
        {"positions", "more than the rest of the file", [](ModelSlot& m) { m.positionCount = 1000000; }},
        {"displacement", "displacement texture 300", [](ModelSlot& m) { m.displacementTexture = 300; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        test::AssetsFixture f("zkp-refusals");
        auto m = test::sampleModel();
        c.edit(*m);
        f.write("broken.zkp", tools::writeZkp(*m, kZkp2006));
        EXPECT_FALSE(loadModelByExtension(f.engine, 7, "broken.zkp"));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].find(c.expect), std::string::npos) << f.messages.shown[0];
        EXPECT_NE(f.messages.shown[0].find("broken.zkp"), std::string::npos);
        expectDefaultModel(f, 7);
    }
}

TEST(ZkpRefusals, NamesLongerThanTheirField) {
    // A record cannot hold a 256-byte name, so the length in front of "hand" is raised by hand.
    std::string bytes = tools::writeZkp(*test::sampleModel(), kZkp2006);
    const std::size_t at = bytes.find("hand");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at - 4, 4, Bytes().i32(256).s);
    ModelSlot m;
    Result r = readZkp(bytes.data(), bytes.size(), kZkp2006, m);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.message.find("256 bytes"), std::string::npos) << r.message;
    bytes.replace(at - 4, 4, Bytes().i32(255).s);  // 255 is allowed, and then the file is cut short
    ModelSlot m2;
    r = readZkp(bytes.data(), bytes.size(), kZkp2006, m2);
    EXPECT_EQ(r.kind, FailureKind::Truncated);
    EXPECT_NE(r.message.find("more than the rest"), std::string::npos) << r.message;
}

TEST(ZkpRefusals, EveryCutOfAFileIsRefusedAndNothingElseIsTouched) {
    for (std::int32_t version : {kZkp2006, kZkp2005, kZkp2004}) {
        const std::string whole = tools::writeZkp(*test::sampleModel(), version);
        for (std::size_t cut = 7; cut < whole.size(); ++cut) {
            ModelSlot m;
            const Result r = readZkp(whole.data(), cut, version, m);
            ASSERT_FALSE(r.ok()) << version << " cut at " << cut;
            EXPECT_FALSE(r.message.empty());
        }
        ModelSlot m;
        const Result r = readZkp(whole.data(), whole.size(), version, m);
        EXPECT_TRUE(r.ok()) << r.message;
    }
    // Through the loader: the other slots keep what they held.
    test::AssetsFixture f("zkp-cut");
    f.write("good.zkp", tools::writeZkp(*test::sampleModel(), kZkp2006));
    ASSERT_TRUE(loadModelByExtension(f.engine, 0, "good.zkp"));
    std::string cut = tools::writeZkp(*test::sampleModel(), kZkp2006);
    cut.resize(cut.size() / 2);
    f.write("cut.zkp", cut);
    EXPECT_FALSE(loadModelByExtension(f.engine, 1, "cut.zkp"));
    EXPECT_NE(f.messages.shown.at(0).find("cut.zkp"), std::string::npos);
    EXPECT_EQ(slot(f, 0).positionCount, 4);
    expectDefaultModel(f, 1);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The loader makes the face and smooth normals while it reads the faces; they must be, to the bit,
// those of computeNormals over the record the reader gives: triangles and quads sharing positions,
// faces without area, lines and points, positions no face uses, and a file with no positions at all.
TEST(ZkpNormals, MadeWhileReadingAreThoseOfComputeNormals) {
    auto source = test::sampleModel();
    const int np = 300;
    source->positionCount = np;
    source->positions.resize(np);
    source->weights.assign(np, VertexWeight{1, 0, 1.0f, 0});
    for (int k = 0; k < np; ++k)
        source->positions[k] = {static_cast<float>((k * 37) % 11) * 0.3f, static_cast<float>((k * 53) % 7) * 0.7f,
                                static_cast<float>((k * 29) % 13) * 0.11f};
    source->faces.clear();
    for (int f = 0; f < 700; ++f) {
        Face face;
        const int a = (f * 7) % (np - 20), b = (f * 13 + 1) % (np - 20), c = (f * 31 + 2) % (np - 20);
        const int corners[4] = {a, f % 41 == 0 ? a : b, c, (f * 3 + 5) % (np - 20)};
        face.cornerCount = static_cast<std::uint8_t>(f % 17 == 0 ? 2 : f % 29 == 0 ? 1 : f % 5 == 0 ? 4 : 3);
        for (int k = 0; k < face.cornerCount; ++k) face.corners[k] = Corner{corners[k], 0, 0, corners[k] % 4};
        face.group = f % 2;
        source->faces.push_back(face);
    }
    source->faceCount = static_cast<std::int32_t>(source->faces.size());
    auto noPositions = test::sampleModel();
    noPositions->positionCount = 0;
    noPositions->positions.clear();
    noPositions->weights.clear();
    for (Face& face : noPositions->faces)
        for (Corner& c : face.corners) c.position = 0;

    for (const ModelSlot* model : {source.get(), noPositions.get()})
        for (std::int32_t version : {kZkp2004, kZkp2005, kZkp2006}) {
            SCOPED_TRACE(::testing::Message() << "version " << version << ", positions " << model->positionCount);
            test::AssetsFixture f("zkp-normals");
            const std::string bytes = tools::writeZkp(*model, version);
            f.write("m.zkp", bytes);
            ASSERT_TRUE(loadModelByExtension(f.engine, 0, "m.zkp"));
            auto reference = std::make_unique<ModelSlot>();
            ModelSlot& plain = *reference;
            ASSERT_TRUE(readZkp(bytes.data(), bytes.size(), version, plain));
            ASSERT_TRUE(computeNormals(&plain));
            const ModelSlot& loaded = slot(f, 0);
            ASSERT_EQ(loaded.faces.size(), plain.faces.size());
            ASSERT_EQ(loaded.smoothNormals.size(), plain.smoothNormals.size());
            auto sameBytes = [](const auto& a, const auto& b) {
                return a.size() == b.size() &&
                       (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
            };
            EXPECT_TRUE(sameBytes(loaded.faces, plain.faces));
            EXPECT_TRUE(sameBytes(loaded.smoothNormals, plain.smoothNormals));
        }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A model large enough for the loader to bind it on threads while it decodes its faces: a sheet of
// 130 x 130 positions in triangles and quads, 10 bones along it, most positions marked for binding.
std::unique_ptr<ModelSlot> largeBoundModel() {
    auto m = test::sampleModel();
    constexpr int kSide = 130;
    m->positionCount = kSide * kSide;
    m->positions.clear();
    m->weights.clear();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            m->positions.push_back({x * 0.5f, y * 0.25f, static_cast<float>((x * 7 + y * 3) % 5) * 0.1f});
            m->weights.push_back(VertexWeight{1, 0, 1.0f, (x + y) % 7 == 0 ? 0 : 1});
        }
    m->faces.clear();
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const int a = y * kSide + x, b = a + 1, c = a + kSide + 1, d = a + kSide;
            Face face;
            face.group = (x / 16) % 2;
            if (x % 9 == 0) {
                face.cornerCount = 4;
                const int corners[4] = {a, b, c, d};
                for (int k = 0; k < 4; ++k) face.corners[k] = Corner{corners[k], 0, 0, k};
                m->faces.push_back(face);
                continue;
            }
            face.cornerCount = 3;
            const int first[3] = {a, b, c}, second[3] = {a, c, d};
            for (int k = 0; k < 3; ++k) face.corners[k] = Corner{first[k], 0, 0, k};
            m->faces.push_back(face);
            for (int k = 0; k < 3; ++k) face.corners[k] = Corner{second[k], 1, 0, k};
            m->faces.push_back(face);
        }
    m->faceCount = static_cast<std::int32_t>(m->faces.size());
    m->boneCount = 10;
    for (int b = 3; b < m->boneCount; ++b) {
        m->bones[b].parent = b - 1;
        m->bones[b].name = "bone" + std::to_string(b);
        m->bones[b].keyTables.resize(3);
        m->boneRests[b].position = {6.0f, (b % 2) * 4.0f, 0.5f};
    }
    return m;
}

template <typename A, typename B>
bool sameBytes(const A& a, const B& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

// The loader binds a large model on threads while it decodes the faces; the model, its normals, its
// bones and the rest pose are those of reading it, making its normals, then binding it on one thread.
TEST(ZkpLoad, ALargeModelBoundWhileItsFacesAreDecodedIsBoundAsAfterTheLoad) {
    const auto source = largeBoundModel();
    ASSERT_TRUE(bindingThreadCount(*source) > 1 || qv::usableCoreCount() <= 1);
    for (std::int32_t version : {kZkp2005, kZkp2006}) {
        SCOPED_TRACE(::testing::Message() << "version " << version);
        test::AssetsFixture f("zkp-bound-beside");
        const std::string bytes = tools::writeZkp(*source, version);
        f.write("big.zkp", bytes);
        ASSERT_TRUE(loadModelByExtension(f.engine, 0, "big.zkp"));
        auto reference = std::make_unique<ModelSlot>();
        ModelSlot& plain = *reference;
        ASSERT_TRUE(readZkp(bytes.data(), bytes.size(), version, plain));
        ASSERT_TRUE(computeNormals(&plain));
        auto restPose = std::make_unique<ModelRuntime>();
        buildBindMatrices(plain, restPose->pose);
        ASSERT_TRUE(bindVerticesToBones(&plain, restPose.get(), 1));
        const ModelSlot& loaded = slot(f, 0);
        EXPECT_TRUE(sameBytes(loaded.weights, plain.weights));
        EXPECT_TRUE(sameBytes(loaded.boneCentres, plain.boneCentres));
        EXPECT_TRUE(sameBytes(loaded.boneCentreCounts, plain.boneCentreCounts));
        EXPECT_TRUE(sameBytes(loaded.faces, plain.faces));
        EXPECT_TRUE(sameBytes(loaded.smoothNormals, plain.smoothNormals));
        EXPECT_TRUE(sameBytes(f.engine.state().modelRuntimes[0]->pose.bindMatrices, restPose->pose.bindMatrices));
        // Not every position was marked, and the marked ones went to more than one bone.
        std::set<int> bones;
        for (const VertexWeight& w : loaded.weights)
            if (w.autoBind == 1) bones.insert(w.primaryBone);
        EXPECT_GT(bones.size(), 2u);
        EXPECT_EQ(loaded.weights[0].primaryBone, 1);  // position 0 is not marked: the file's bone
        EXPECT_TRUE(f.messages.shown.empty());
    }
}

// The loader reads the faces after the rest of the file (to bind while it decodes them), yet a broken
// file gets the message the reader gives front to back: the first fault, a face's before a later one.
TEST(ZkpLoad, ThePartsAfterTheFacesReadFirstStillReportTheFirstFault) {
    using Edit = void (*)(ModelSlot&);
    const struct {
        const char* faults;
        Edit edit;
    } cases[] = {
        {"a face index and a parent", [](ModelSlot& m) { m.faces[1].corners[2].position = 4; m.bones[2].parent = 3; }},
        {"a face group and a group texture", [](ModelSlot& m) { m.faces[0].group = 128; m.groups[0].textureIndex = 128; }},
        {"a parent alone", [](ModelSlot& m) { m.bones[2].parent = 3; }},
        {"corners and a bone count", [](ModelSlot& m) { m.faces[1].cornerCount = 5; m.boneCount = 129; }},
        {"nothing", [](ModelSlot&) {}},
    };
    for (const auto& c : cases)
        for (std::int32_t version : {kZkp2005, kZkp2006}) {
            SCOPED_TRACE(::testing::Message() << c.faults << ", version " << version);
            auto m = test::sampleModel();
            c.edit(*m);
            const std::string bytes = tools::writeZkp(*m, version);
            ModelSlot plain;
            const Result expect = readZkp(bytes.data(), bytes.size(), version, plain);
            test::AssetsFixture f("zkp-first-fault");
            f.write("m.zkp", bytes);
            const Result got = loadModelFile(f.engine, 0, "m.zkp");
            EXPECT_EQ(got.ok(), expect.ok());
            EXPECT_EQ(got.kind, expect.kind);
            if (!expect.ok()) {
                EXPECT_EQ(got.message, "m.zkp: " + expect.message);
            }
        }
    // Every cut of a file, through the loader: the reader's own message each time.
    const std::string whole = tools::writeZkp(*test::sampleModel(), kZkp2006);
    test::AssetsFixture f("zkp-first-fault-cuts");
    for (std::size_t cut = 7; cut < whole.size(); ++cut) {
        ModelSlot plain;
        const Result expect = readZkp(whole.data(), cut, kZkp2006, plain);
        f.write("cut.zkp", whole.substr(0, cut));
        const Result got = loadModelFile(f.engine, 1, "cut.zkp");
        ASSERT_FALSE(got.ok()) << "cut at " << cut;
        EXPECT_EQ(got.message, "cut.zkp: " + expect.message) << "cut at " << cut;
    }
}

}  // namespace
}  // namespace qv
