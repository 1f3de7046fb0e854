// ZKB files of both versions, the messages of the loader and its refusals.
#include <gtest/gtest.h>

#include <memory>

#include "assets/flat_model_loader.h"
#include "assets/zkb_reader.h"
#include "tests/assets/assets_fixture.h"
#include "tests/support/anim2d_content.h"
#include "tools/writers/zkb_writer.h"
#include "world/sjis_literals.h"

namespace qv {
namespace {

using test::HandBytes;

// Null means the slot is empty. The slot keeps ownership, so the pointer is dead once the figure
// is released or replaced.
const FlatModelSlot* slotOf(test::AssetsFixture& f, int i) { return f.engine.state().zkbSlots[i].get(); }

// A quad and a triangle on three bones, two textures (one only reserved), two groups, two motions.
std::unique_ptr<FlatModelSlot> sampleFigure() {
    auto f = std::make_unique<FlatModelSlot>();
    // An entry is a parent, a position and an angle: bone 2 hangs from bone 1 at 5, 5 with a rest
    // angle of -30. Bone 0 names itself as parent.
    test::setBones(*f, {{0, 0, 0, 0}, {0, 10, 0, 15}, {1, 5, 5, -30}});
    test::addVertex(*f, 0, 0, 0);
    // This vertex is shared by two bones: bone 1 as primary with a weight of 0.25, and bone 2 as
    // secondary.
    test::addVertex(*f, 10, 0, 1, 2, 0.25f);
    test::addVertex(*f, 10, 10, 2);
    test::addVertex(*f, 0, 10, 1);
    f->weights[3].extra = 77;
    // The pools have their own sizes: four positions and four UVs but two colours. Corners
    // therefore index each pool separately.
    f->colours = {{255, 0, 0, 255}, {0, 255, 0, 128}};
    f->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    FlatFace quad;
    quad.visible = 1;
    quad.cornerCount = 4;
    // A corner is a position, a colour and a UV index. The colour index alternates between 0 and 1
    // because there are just two colours.
    quad.corners = {FlatCorner{0, 0, 0}, FlatCorner{1, 1, 1}, FlatCorner{2, 0, 2}, FlatCorner{3, 1, 3}};
    quad.group = 1;
    // The triangle is a copy of the quad and still has the fourth corner in memory; the corner
    // count of 3 leaves it out.
    FlatFace tri = quad;
    tri.cornerCount = 3;
    tri.visible = 0;
    tri.group = 0;
    f->faces = {quad, tri};
    f->textures.resize(2);
    f->textures[0].inUse = 1;
    f->textures[0].fileName = "skin.png";
    f->textures[1].inUse = 2;  // in use 2 carries no name
    f->groups.resize(2);
    f->groups[0].name = "g0";
    f->groups[1].name = "g1";
    f->groups[1].textureIndex = 0;
    f->groups[1].colour[0] = 100, f->groups[1].colour[3] = 200;
    f->groups[1].displayMode = 4;
    f->groups[1].reservedByte = 9;
    // The value uses all four bytes, so a field read too narrow would not match.
    f->groups[1].reserved[4] = 0xDEADBEEF;
    // These differ from the defaults of a new record where that test lists them, such as lighting
    // 1 and inflation 1.0, so a setting the reader skips is noticed.
    f->lighting = 0, f->vertexColours = 1, f->simplePass = 1, f->simplePassInflation = 1.5f;
    f->motionCount = 2;
    f->boneKeyCapacity = 2;
    f->motions.resize(2);
    f->motions[1].defined = 1;
    f->motions[1].name = "bend";
    f->motions[1].length = 40;
    // Each bone needs a list per motion before the lines below may index list 1.
    for (FlatBone& b : f->bones) b.keyLists.resize(2);
    // Bone 1 has keys in motion 0 alone, bone 2 in motion 1 alone, and bone 0 has none. Lists put
    // on the wrong bone or motion are therefore caught.
    f->bones[1].keyLists[0] = {test::zkbKey(0), test::zkbKey(30, 1, 2, 45, 2, 3)};
    f->bones[2].keyLists[1] = {test::zkbKey(5, 0, 0, 10)};
    return f;
}

TEST(ZkbLayout, BothVersionsReadTheSameLayout) {
    const auto f = sampleFigure();
    // Holds the first version's bytes without the header, for comparison in the second round.
    std::string first;
    for (std::int32_t version : {kZkb2004, kZkb2004020}) {
        SCOPED_TRACE(version);
        const std::string bytes = tools::writeZkb(*f, version);
        FlatModelSlot g;
        const Result r = readZkb(bytes.data(), bytes.size(), g);
        ASSERT_TRUE(r) << r.message;
        EXPECT_EQ(g.version, version);
        ASSERT_EQ(g.positions.size(), 4u);
        EXPECT_EQ(g.positions[2].y, 10);
        // The reader also sizes the skinned positions to match the positions, so both can be
        // indexed by the same vertex number.
        EXPECT_EQ(g.skinnedPositions.size(), 4u);
        EXPECT_EQ(g.colours[1].w, 128);
        EXPECT_EQ(g.uvs[3].y, 1);
        EXPECT_EQ(g.weights[1].secondaryBone, 2);
        EXPECT_EQ(g.weights[1].primaryWeight, 0.25f);
        EXPECT_EQ(g.weights[3].extra, 77);
        ASSERT_EQ(g.faces.size(), 2u);
        EXPECT_EQ(g.faces[0].cornerCount, 4);
        EXPECT_EQ(g.faces[0].corners[3].uv, 3);
        EXPECT_EQ(g.faces[0].group, 1);
        EXPECT_EQ(g.faces[1].visible, 0);
        ASSERT_EQ(g.textures.size(), 2u);
        EXPECT_EQ(g.textures[0].fileName, "skin.png");
        EXPECT_EQ(g.textures[1].inUse, 2);
        EXPECT_EQ(g.textures[1].fileName, "");
        ASSERT_EQ(g.groups.size(), 2u);
        EXPECT_EQ(g.groups[1].name, "g1");
        EXPECT_EQ(g.groups[1].colour[3], 200);
        EXPECT_EQ(g.groups[1].displayMode, 4);
        EXPECT_EQ(g.groups[1].reservedByte, 9);
        EXPECT_EQ(g.groups[1].reserved[4], 0xDEADBEEFu);
        EXPECT_EQ(g.lighting, 0);
        EXPECT_EQ(g.vertexColours, 1);
        EXPECT_EQ(g.simplePassInflation, 1.5f);
        EXPECT_EQ(g.motionCount, 2);
        EXPECT_EQ(g.boneKeyCapacity, 2);
        EXPECT_EQ(g.motions[1].name, "bend");
        EXPECT_EQ(g.motions[1].length, 40);
        ASSERT_EQ(g.boneCount(), 3);
        EXPECT_EQ(g.bones[2].parent, 1);
        EXPECT_EQ(g.bones[2].rest.angle, -30);
        EXPECT_EQ(g.keyList(1, 0)[1].angle, 45);
        EXPECT_EQ(g.keyList(1, 0)[1].scaleY, 3);
        EXPECT_EQ(g.keyList(2, 1)[0].frame, 5);
        // A list without keys stays empty; the reader does not put a default key in it.
        EXPECT_TRUE(g.keyList(0, 1).empty());
        // The byte comparison covers the fields that have no line of their own above.
        EXPECT_EQ(tools::writeZkb(g, version), bytes);
        // Only the version differs between the two files.
        if (first.empty()) first = bytes.substr(7);
        else EXPECT_EQ(bytes.substr(7), first);
    }
}

TEST(ZkbLayout, OnlyTheFirstSixBytesOfACornerCount) {
    // One position, one face of 3 corners: 4 + 1 + 3 x 16 + 4 bytes, the last 10 of each corner ignored.
    HandBytes b;
    // The three counts stand together ahead of the data: one position, no colours and no UVs. The
    // position itself is 1, 2.
    b.raw("ZKB").i32(2004000).u16(1).u16(0).u16(0).f32(1).f32(2);
    // The weight of the one position has no count of its own: two bone numbers, a weight of 1 and
    // the extra value.
    b.u16(0).u16(0).f32(1).i32(0);
    b.u16(1).i32(1).u8(3);
    for (int c = 0; c < 3; ++c) {
        // Colour and UV index 0 are accepted here although both pools are empty, so a reader that
        // demands an index below the pool size without exception would refuse this file.
        b.u16(0).u16(0).u16(0);
        // If one of these pairs of bytes were taken for an index, it would be 0xEEEE, far past the
        // pools.
        for (int k = 0; k < 10; ++k) b.u8(0xEE);
    }
    // The group follows the last corner directly, so reading 6 back proves that a corner takes 16
    // bytes. The file has no groups at all, which shows that the number is not checked against the
    // group count.
    b.i32(6);
    b.u16(0).i32(0).i32(1).i32(0).i32(0).f32(1).i32(1).i32(1).str("m").i32(20).i32(0);
    FlatModelSlot f;
    const Result r = readZkb(b.s.data(), b.s.size(), f);
    ASSERT_TRUE(r) << r.message;
    ASSERT_EQ(f.faces.size(), 1u);
    EXPECT_EQ(f.faces[0].group, 6);
    EXPECT_EQ(f.motions[0].length, 20);
    EXPECT_EQ(f.boneCount(), 0);
}

TEST(ZkbLayout, EveryCutShortFileIsRefused) {
    // One version is enough, since the test above shows that both share the same layout after the
    // header.
    const std::string bytes = tools::writeZkb(*sampleFigure(), kZkb2004020);
    // The cuts start right after the magic and version and go up to one byte short of the whole
    // file.
    for (std::size_t n = 7; n < bytes.size(); ++n) {
        const std::string cut = bytes.substr(0, n);
        FlatModelSlot f;
        EXPECT_FALSE(readZkb(cut.data(), cut.size(), f)) << "cut at " << n;
    }
}

// Here a case has no expected kind; the test asks for a refusal with some message.
struct Refusal {
    const char* what;
    void (*spoil)(FlatModelSlot&);
};

TEST(ZkbLayout, FilesPastTheTablesOrPoolsAreRefused) {
    // Indices equal to the pool size are the first wrong ones: position 4 of four and colour 2 of
    // two. The UV case uses the second face, which is not visible, so hidden faces are checked as
    // well.
    const Refusal cases[] = {
        {"5 corners", [](FlatModelSlot& f) { f.faces[0].cornerCount = 5; }},
        {"a position past the pool", [](FlatModelSlot& f) { f.faces[0].corners[1].position = 4; }},
        {"a colour past the pool", [](FlatModelSlot& f) { f.faces[0].corners[1].colour = 2; }},
        {"a UV past the pool", [](FlatModelSlot& f) { f.faces[1].corners[2].uv = 9; }},
        {"129 textures", [](FlatModelSlot& f) { f.textures.resize(129); }},
        {"129 groups", [](FlatModelSlot& f) { f.groups.resize(129); }},
        {"129 bones", [](FlatModelSlot& f) { f.bones.resize(129); }},
        {"101 motions",
         [](FlatModelSlot& f) {
             f.motionCount = 101;
             f.motions.resize(101);
         }},
        {"a name of 300 bytes", [](FlatModelSlot& f) { f.groups[0].name.assign(300, 'g'); }},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = sampleFigure();
        c.spoil(*f);
        const std::string bytes = tools::writeZkb(*f, kZkb2004);
        // Without this, a writer that gave up and returned nothing would make the refusal below
        // pass for the wrong reason.
        ASSERT_FALSE(bytes.empty());
        FlatModelSlot g;
        const Result r = readZkb(bytes.data(), bytes.size(), g);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.message.empty());
    }
}

TEST(ZkbLayout, AKeyCountPastTheFileIsRefusedBeforeAnythingIsMade) {
    auto f = sampleFigure();
    // With this list emptied, the file ends in its key count, so the last 4 bytes can be
    // overwritten to change that count and nothing else.
    f->bones[2].keyLists[1].clear();
    std::string bytes = tools::writeZkb(*f, kZkb2004);
    // The last bone's last key count, 0, becomes two billion.
    bytes.replace(bytes.size() - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    FlatModelSlot g;
    const Result r = readZkb(bytes.data(), bytes.size(), g);
    // The new count is 0x7FFFFFFF, or 2147483647, with no bytes left behind it. Truncated shows
    // that it was compared with the rest of the file, not used to allocate first.
    EXPECT_EQ(r.kind, FailureKind::Truncated);
}

// --- the loader ---

TEST(ZkbLoader, VersionsAndMagicsGetTheirMessages) {
    struct Case {
        std::string bytes;
        FailureKind kind;
        const char* message;
    };
    // The sample without its 7 header bytes. Joined to the headers below it leaves files that
    // differ from a good one in the header alone.
    const std::string body = tools::writeZkb(*sampleFigure(), kZkb2004).substr(7);
    HandBytes old, young, zkp;
    // 2003999 is one below the lower version and 2004021 one above the higher, so both limits are
    // tested at their edge.
    old.raw("ZKB").i32(2003999);
    young.raw("ZKB").i32(2004021);
    // The version is a valid one here, so the magic is the only ground for refusal.
    zkp.raw("ZKP").i32(2004000);
    const Case cases[] = {
        {old.s + body, FailureKind::TooOld, "ＺＫＢ形式のバージョンが古いので\n読み込むことができません。\n\nfig.zkb"},
        {young.s + body, FailureKind::TooNew,
         "ＺＫＢ形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\nfig.zkb"},
        {zkp.s + body, FailureKind::BadFormat, "fig.zkb は、ＺＫＢ形式ではありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        test::AssetsFixture f("zkb-version");
        f.write("fig.zkb", c.bytes);
        EXPECT_EQ(loadFlatModelFile(f.engine, 4, "fig.zkb").kind, c.kind);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0], c.message);
        // A refused version leaves the slot empty and its flag 0, whereas the ZKA loader puts a
        // new record in the slot in that case.
        EXPECT_EQ(slotOf(f, 4), nullptr);
        EXPECT_EQ(f.engine.state().zkbLoaded[4], 0);
    }
}

TEST(ZkbLoader, AVersionBetweenTheTwoReadsNothingAndKeepsTheSlot) {
    test::AssetsFixture f("zkb-between");
    HandBytes between;
    // Nine positions are announced but none follow. A reader that tried the body would fail for
    // lack of data, so Unsupported shows that it was left alone.
    between.raw("ZKB").i32(2004010).u16(9);
    f.write("between.zkb", between.s);
    EXPECT_EQ(loadFlatModelFile(f.engine, 0, "between.zkb").kind, FailureKind::Unsupported);  // an empty slot: 0, without a message
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(slotOf(f, 0), nullptr);

    f.write("fig.zkb", tools::writeZkb(*sampleFigure(), kZkb2004020));
    ASSERT_TRUE(loadFlatModel(f.engine, 0, "fig.zkb"));
    const FlatModelSlot* before = slotOf(f, 0);
    EXPECT_TRUE(loadFlatModel(f.engine, 0, "between.zkb"));  // a held record is kept and renamed
    EXPECT_EQ(slotOf(f, 0), before);
    EXPECT_EQ(before->fileName, "between.zkb");
    // The bones are still those of fig.zkb: the load changed the name and took nothing from the
    // file.
    EXPECT_EQ(before->boneCount(), 3);
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(ZkbLoader, ABrokenFileIsNamedAndTheFigureAlreadyThereStays) {
    test::AssetsFixture f("zkb-broken");
    f.write("fig.zkb", tools::writeZkb(*sampleFigure(), kZkb2004));
    // Slot 31 is the last one; the next test has 32 refused.
    ASSERT_TRUE(loadFlatModel(f.engine, 31, "fig.zkb"));
    const FlatModelSlot* before = slotOf(f, 31);
    auto bad = sampleFigure();
    // The face comes after the vertex data, so the reader fails partway through a file that began
    // well.
    bad->faces[0].cornerCount = 7;
    f.write("bad.zkb", tools::writeZkb(*bad, kZkb2004));
    const Result r = loadFlatModelFile(f.engine, 31, "bad.zkb");
    EXPECT_EQ(r.kind, FailureKind::BadFormat);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_NE(f.messages.shown[0].find(r.message), std::string::npos) << r.message;  // the reader's reason, shown
    EXPECT_NE(f.messages.shown[0].find("bad.zkb"), std::string::npos);
    EXPECT_NE(f.messages.shown[0].find("7 corners"), std::string::npos);
    // A broken ZKA file replaces the record with an empty one, but here the old figure stays whole
    // and keeps its name.
    EXPECT_EQ(slotOf(f, 31), before);
    EXPECT_EQ(before->fileName, "fig.zkb");
}

TEST(ZkbLoader, ALoadedFigureIsActiveWithItsTexturesAndReleaseAllEmptiesEverySlot) {
    test::AssetsFixture f("zkb-load");
    ASSERT_TRUE(test::writeSolidPng(f.folder / "skin.png", 20, 10));
    f.write("fig.zkb", tools::writeZkb(*sampleFigure(), kZkb2004));
    EXPECT_FALSE(loadFlatModel(f.engine, 32, "fig.zkb"));
    EXPECT_FALSE(loadFlatModel(f.engine, 1, ""));
    ASSERT_TRUE(loadFlatModel(f.engine, 1, "fig.zkb"));
    // A second slot is filled so that the release at the end has more than one record to drop.
    ASSERT_TRUE(loadFlatModel(f.engine, 2, "fig.zkb"));
    // Two loads failed but one message was shown: the empty name is reported, while slot 32 is
    // refused silently.
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0], "ファイル名が指定されていません。");
    const FlatModelSlot& g = *slotOf(f, 1);
    EXPECT_TRUE(flatModelActive(f.engine, 1));
    EXPECT_EQ(g.loaded, 1);
    EXPECT_EQ(g.rebuild, 1);
    EXPECT_EQ(g.fillMode, 2);
    EXPECT_EQ(g.fileName, "fig.zkb");
    ASSERT_NE(g.textures[0].texture, nullptr);
    EXPECT_EQ(g.textures[0].width, 20);
    EXPECT_EQ(g.textures[0].height, 10);
    // The reserved texture has no file name, so nothing is loaded for it.
    EXPECT_EQ(g.textures[1].texture, nullptr);
    EXPECT_EQ(flatModelMotionLength(f.engine, 1, 1), 40);
    // A missing motion and an empty slot both give 0 here, unlike the record's own motionLength,
    // which gives 60 for a motion it lacks.
    EXPECT_EQ(flatModelMotionLength(f.engine, 1, 2), 0);
    EXPECT_EQ(flatModelMotionLength(f.engine, 5, 0), 0);
    setFlatModelMotion(f.engine, 1, 1);
    setFlatModelMotion(f.engine, 1, 2);  // no such motion: ignored
    setFlatModelFrame(f.engine, 1, 12);
    // Five different values go in, and the checks on the first and last catch arguments passed on
    // in the wrong order.
    setFlatModelPlacement(f.engine, 1, 3, 4, 5, 6, 7);
    EXPECT_EQ(g.currentMotion, 1);
    EXPECT_EQ(g.currentFrame, 12);
    EXPECT_EQ(g.displayX, 3);
    EXPECT_EQ(g.displayScaleY, 7);
    // This destroys the record g refers to, so g must not be used from here on; the loop below
    // asks the slots again.
    releaseFlatModels(f.engine);
    for (int i = 0; i < kZkbSlotCount; ++i) {
        EXPECT_EQ(slotOf(f, i), nullptr);
        EXPECT_EQ(f.engine.state().zkbLoaded[i], 0);
    }
}

TEST(ZkbLoader, ANewRecordHasTheDefaults) {
    const FlatModelSlot f;
    // A new record's version is neither of the two file versions, 2004000 and 2004020. Reading a
    // file replaces it with the file's own.
    EXPECT_EQ(f.version, 2006000);
    EXPECT_EQ(f.fileName, sjis::kNewFlatModelFile);
    EXPECT_TRUE(f.positions.empty());
    EXPECT_EQ(f.modelColour[3], 255);
    EXPECT_EQ(f.motionCount, 1);
    EXPECT_EQ(f.motions[0].name, sjis::kMotionName);
    EXPECT_EQ(f.motionLength(0), 60);
    // As with ZKA records, a motion number past the list gives the default length of 60.
    EXPECT_EQ(f.motionLength(50), 60);
    EXPECT_EQ(f.lighting, 1);
    EXPECT_EQ(f.vertexColours, 0);
    EXPECT_EQ(f.simplePassInflation, 1.0f);
    EXPECT_EQ(f.boneCount(), 2);
    EXPECT_EQ(f.fillMode, 2);
    EXPECT_EQ(f.displayScaleX, 1.0f);
    EXPECT_EQ(f.loaded, 0);
}

}  // namespace
}  // namespace qv
