// ZKA files of every supported version, the messages of the loader and its refusals.
#include <gtest/gtest.h>

#include <memory>

#include "assets/animation_loader.h"
#include "assets/zka_reader.h"
#include "tests/assets/assets_fixture.h"
#include "tests/support/anim2d_content.h"
#include "tools/writers/zka_writer.h"
#include "world/sjis_literals.h"

namespace qv {
namespace {

using test::HandBytes;

// The pointer is borrowed: the slot owns the record, so fetch it again after a load that may
// replace it. The index is not checked here, and an empty slot gives null.
const AnimationSlot* slotOf(test::AssetsFixture& f, int i) { return f.engine.state().animationSlots[i].get(); }

// Two images, a root and two layers (the second hangs from the first), two motions.
std::unique_ptr<AnimationSlot> sampleAnimation() {
    auto a = std::make_unique<AnimationSlot>();
    test::addImage(*a, "body.png", 10, 20);
    test::addImage(*a, "arm.png", 3, 4);
    // The count is kept beside the vector, so the two have to be changed together.
    a->motionCount = 2;
    a->motions.resize(2);
    a->motions[1].defined = 1;
    a->motions[1].name = "wave";
    a->motions[1].length = 90;
    test::startLayers(*a);
    // The arguments are frame 30, x 5, y 6, angle 45, image 1 and flag 0.
    AnimationKey red = test::zkaKey(30, 5, 6, 45, 1, 0);
    // Fields get values that differ from one another and from the defaults of a new key, so a
    // swapped or skipped field shows up after reading back.
    red.red = 10, red.green = 20, red.blue = 30, red.alpha = 40, red.scaleX = 2, red.scaleY = 3;
    test::addLayer(*a, 0, {test::zkaKey(0, 1, 2), red}, "body");
    AnimationLayer& arm = test::addLayer(*a, 1, {test::zkaKey(0, 7, 8, 0, 1)}, "arm");
    // This layer has one key in motion 0 and three in motion 1, so a reader that mixes up motions
    // gets the wrong list length.
    arm.keyLists[1] = {test::zkaKey(0), test::zkaKey(10), test::zkaKey(20)};
    return a;
}

TEST(ZkaLayout, EveryVersionReadsBackWhatItsLayoutHolds) {
    const auto a = sampleAnimation();
    // 2003000 is left out because its layout has one layer whose keys hold just a frame and an
    // image number; it has a test of its own below.
    for (std::int32_t version : {kZka2004, kZka2004050}) {
        SCOPED_TRACE(version);
        const std::string bytes = tools::writeZka(*a, version);
        AnimationSlot b;
        // The second call runs only when the assertion fails, to fetch the reason for the output.
        ASSERT_TRUE(readZka(bytes.data(), bytes.size(), b)) << readZka(bytes.data(), bytes.size(), b).message;
        EXPECT_EQ(b.version, version);
        ASSERT_EQ(b.imageCount(), 2);
        EXPECT_EQ(b.images[1].name, "arm.png");
        EXPECT_EQ(b.images[0].pivotX, 10);
        EXPECT_EQ(b.images[0].pivotY, 20);
        EXPECT_EQ(b.motionCount, 2);
        EXPECT_EQ(b.motions[1].name, "wave");
        EXPECT_EQ(b.motions[1].length, 90);
        // The root counts as a layer, so two added layers make three.
        ASSERT_EQ(b.layerCount, 3);
        EXPECT_EQ(b.layers[2].parent, 1);
        // 2004000 layers carry no name.
        EXPECT_EQ(b.layers[1].name, version == kZka2004050 ? "body" : "");
        const auto& keys = b.keyList(1, 0);
        ASSERT_EQ(keys.size(), 2u);
        const AnimationKey& k = keys[1];
        EXPECT_EQ(k.frame, 30);
        EXPECT_EQ(k.flag, 0);
        EXPECT_EQ(k.x, 5);
        EXPECT_EQ(k.angle, 45);
        EXPECT_EQ(k.scaleY, 3);
        EXPECT_EQ(k.image, 1);
        EXPECT_EQ(k.red, 10);
        EXPECT_EQ(k.alpha, 40);
        EXPECT_EQ(b.keyList(2, 1).size(), 3u);
        // Writing the record again must give the same bytes. That also covers fields without a
        // line of their own here, such as green and blue.
        EXPECT_EQ(tools::writeZka(b, version), bytes);
    }
}

TEST(ZkaLayout, PivotBlocksAreAsLongAsTheImageName) {
    // "a.png" has 5 bytes: five pivot-x values, then five pivot-y values; the first of each counts.
    HandBytes b;
    b.raw("ZKA").i32(2004050).i32(2).str("a.png");
    // The fillers differ from the values that count. A reader that took a single pivot-x per image
    // would find 99 where it expects pivot-y, not 8.
    b.i32(7).i32(99).i32(99).i32(99).i32(99);
    b.i32(8).i32(77).i32(77).i32(77).i32(77);
    b.str("").i32(1).i32(1).str("m").i32(33);  // an empty name has empty blocks; one motion of 33 frames
    // The layer count of 2 includes the root, which has no data in the file, so a single layer
    // follows.
    b.i32(2).i32(1).str("L").i32(0).i32(1);     // one layer with one key
    // A key starts with its frame and ends with its alpha, both 4 here. Checking these two shows
    // that the fields between them take up the right number of bytes.
    b.i32(4).i32(1).f32(0).f32(0).f32(0).f32(1).f32(1).i32(0).i32(1).i32(2).i32(3).i32(4);
    AnimationSlot a;
    ASSERT_TRUE(readZka(b.s.data(), b.s.size(), a));
    EXPECT_EQ(a.images[0].pivotX, 7);
    EXPECT_EQ(a.images[0].pivotY, 8);
    // With an empty name there is no pivot value to take, so the pivot stays 0.
    EXPECT_EQ(a.images[1].pivotX, 0);
    EXPECT_EQ(a.motions[0].length, 33);
    EXPECT_EQ(a.keyList(1, 0)[0].frame, 4);
    EXPECT_EQ(a.keyList(1, 0)[0].alpha, 4);
}

TEST(ZkaLayout, Version2003000NumbersImagesFromOneOnTheEntryList) {
    // The placeholder entry and two names give two images; key numbers 2, 1 and 0 show images 1, 0, 0.
    HandBytes b;
    b.raw("ZKA").i32(2003000).i32(3).i32(0).str("one.png").str("two.png");
    // A motion of 45 frames with three keys, stored as pairs of frame and image number: (0, 2),
    // (10, 1) and (20, 0).
    b.i32(45).i32(3).i32(0).i32(2).i32(10).i32(1).i32(20).i32(0);
    AnimationSlot a;
    ASSERT_TRUE(readZka(b.s.data(), b.s.size(), a));
    ASSERT_EQ(a.imageCount(), 2);
    EXPECT_EQ(a.images[1].name, "two.png");
    EXPECT_EQ(a.motionCount, 1);
    EXPECT_EQ(a.motions[0].length, 45);
    EXPECT_EQ(a.motions[0].defined, 1);
    // This layout stores neither a name nor a defined flag for its motion, so the reader has to
    // fill in both.
    EXPECT_EQ(a.motions[0].name, sjis::kMotionName);
    ASSERT_EQ(a.layerCount, 2);
    EXPECT_EQ(a.layers[1].defined, 1);
    EXPECT_EQ(a.layers[1].parent, 0);
    const auto& keys = a.keyList(1, 0);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].image, 1);
    // An image number becomes an index by taking one off: 2 gives 1 and 1 gives 0. The number 0
    // would give -1 and is held at 0 instead.
    EXPECT_EQ(keys[1].image, 0);
    EXPECT_EQ(keys[2].image, 0);
    EXPECT_EQ(keys[2].frame, 20);
    // Every other field keeps its default.
    EXPECT_EQ(keys[0].flag, 1);
    EXPECT_EQ(keys[0].scaleX, 1);
    EXPECT_EQ(keys[0].red, 255);
    // The writer numbers images from 1 again: only the 0 becomes a 1.
    HandBytes again;
    again.raw("ZKA").i32(2003000).i32(3).i32(0).str("one.png").str("two.png");
    again.i32(45).i32(3).i32(0).i32(2).i32(10).i32(1).i32(20).i32(1);
    // The result is compared with bytes built by hand, not with the input, since numbers 0 and 1
    // both became image 0 and can't be told apart any more.
    EXPECT_EQ(tools::writeZka(a, kZka2003), again.s);
}

TEST(ZkaLayout, EveryCutShortFileIsRefusedAndNothingIsReadPastItsEnd) {
    const auto a = sampleAnimation();
    for (std::int32_t version : {kZka2003, kZka2004, kZka2004050}) {
        const std::string bytes = tools::writeZka(*a, version);
        // The magic takes 3 bytes and the version 4, so the first cut at 7 leaves a whole header
        // and nothing after it. The last cut lacks a single byte, so even the final field must be
        // checked against the end.
        for (std::size_t n = 7; n < bytes.size(); ++n) {
            const std::string cut = bytes.substr(0, n);  // its own allocation: the sanitizer sees any overread
            AnimationSlot b;
            EXPECT_FALSE(readZka(cut.data(), cut.size(), b)) << version << " cut at " << n;
        }
    }
}

// One way to damage a sound animation. The cases change a fresh sample each time, so a refusal
// comes from that change alone.
struct Refusal {
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*spoil)(AnimationSlot&);
    FailureKind kind;
};

TEST(ZkaLayout, FilesPastTheTablesAreRefused) {
    // The kinds follow a pattern: too many entries is TooLarge, while a value that can't be right,
    // such as an index outside its table, a negative count or an overlong name, is BadFormat. Keep
    // to it when adding a case.
    const Refusal cases[] = {
        {"33 images", [](AnimationSlot& a) { a.images.resize(33); }, FailureKind::TooLarge},
        {"9 layers", [](AnimationSlot& a) { while (a.layerCount < 9) test::addLayer(a, 0, {test::zkaKey(0)}); },
         FailureKind::TooLarge},
        {"101 motions",
         [](AnimationSlot& a) {
             // Count and vector grow together, so there is an entry for each of the 101 motions
             // counted.
             a.motionCount = 101;
             a.motions.resize(101);
         },
         FailureKind::TooLarge},
        {"9 keys in a list",
         [](AnimationSlot& a) { a.layers[1].keyLists[0].assign(9, test::zkaKey(0)); }, FailureKind::TooLarge},
        {"an image index of 32", [](AnimationSlot& a) { a.layers[1].keyLists[0][0].image = 32; }, FailureKind::BadFormat},
        {"a negative image index", [](AnimationSlot& a) { a.layers[2].keyLists[0][0].image = -1; }, FailureKind::BadFormat},
        {"a parent outside the layers", [](AnimationSlot& a) { a.layers[2].parent = 8; }, FailureKind::BadFormat},
        {"a name of 256 bytes", [](AnimationSlot& a) { a.images[0].name.assign(256, 'x'); }, FailureKind::BadFormat},
        {"a negative layer count", [](AnimationSlot& a) { a.layerCount = -1; }, FailureKind::BadFormat},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = sampleAnimation();
        c.spoil(*a);
        // The writer puts out the damaged content as it stands; the refusal must come from the
        // reader.
        const std::string bytes = tools::writeZka(*a, kZka2004050);
        AnimationSlot b;
        const Result r = readZka(bytes.data(), bytes.size(), b);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.kind, c.kind) << r.message;
        EXPECT_FALSE(r.message.empty());
    }
}

TEST(ZkaLayout, Version2003000ImageNumbersPastTheTableAreRefused) {
    // Past the last image, and below the first (the lowest number, one less than which is no int).
    for (const std::int32_t number : {34, -1, INT32_MIN}) {
        HandBytes b;
        // The count of 2 is the placeholder and one name. Then come a length of 60 frames and one
        // key at frame 0 with the number under test.
        b.raw("ZKA").i32(2003000).i32(2).i32(0).str("one.png").i32(60).i32(1).i32(0).i32(number);
        AnimationSlot a;
        EXPECT_FALSE(readZka(b.s.data(), b.s.size(), a)) << number;
    }
    AnimationSlot a;
    HandBytes many;
    // 34 entries less the placeholder make 33 images. The file ends right after the count, so
    // TooLarge rather than Truncated shows that the count is judged before an entry is read.
    many.raw("ZKA").i32(2003000).i32(34);
    EXPECT_EQ(readZka(many.s.data(), many.s.size(), a).kind, FailureKind::TooLarge);
}

// --- the loader ---

struct VersionCase {
    std::int32_t version;
    FailureKind kind;     // None when the file is read
    const char* message;  // the start of the message shown, or null for none
};

TEST(ZkaLoader, VersionsOutsideTheSupportedOnesAreRefusedWithTheirMessage) {
    // The refused versions lie one step outside the range: 2002999 just below 2003000 and 2004051
    // just above 2004050.
    const VersionCase cases[] = {
        {2002999, FailureKind::TooOld, "ＺＫＡ形式のバージョンが古いので\n読み込むことができません。\n\nold.zka"},
        {2004051, FailureKind::TooNew,
         "ＺＫＡ形式のバージョンが新しいので\n読み込むことができません。\n最新版へバージョンアップして下さい。\n\nold.zka"},
        {2003500, FailureKind::None, nullptr},  // between two supported versions: empty, but loaded
        {2004010, FailureKind::None, nullptr},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.version);
        // A new fixture for each version starts with empty slots and no messages, so the counts
        // below belong to this load alone.
        test::AssetsFixture f("zka-version");
        HandBytes b;
        // One image is announced and named. For the versions between the supported ones it must
        // stay unread, which the image count of 0 checks below.
        b.raw("ZKA").i32(c.version).i32(1).str("x.png");
        f.write("old.zka", b.s);
        const Result r = loadAnimationFile(f.engine, 2, "old.zka");
        EXPECT_EQ(r.kind, c.kind) << r.message;
        // Both sides are booleans: the version number appears in the result's message exactly when
        // the load fails. The text shown to the user is separate and is compared in full below.
        EXPECT_EQ(r.message.find(std::to_string(c.version)) != std::string::npos, !r.ok()) << r.message;
        const bool read = r.ok();
        if (c.message) {
            ASSERT_EQ(f.messages.shown.size(), 1u);
            EXPECT_EQ(f.messages.shown[0], c.message);
        } else {
            EXPECT_TRUE(f.messages.shown.empty());
        }
        // Past the magic the slot holds a new record, active; only a read version makes it loaded.
        const AnimationSlot* a = slotOf(f, 2);
        ASSERT_NE(a, nullptr);
        // This flag in the engine state is not the record's own loaded field. For 2002999 the
        // first is 1 and the second 0.
        EXPECT_EQ(f.engine.state().animationLoaded[2], 1);
        EXPECT_EQ(a->loaded, read ? 1 : 0);
        EXPECT_EQ(a->imageCount(), 0);
        EXPECT_EQ(a->layerCount, 2);
        EXPECT_EQ(a->slotIndex, 2);
    }
}

TEST(ZkaLoader, AWrongMagicOrAMissingFileKeepsTheSlotAsItWas) {
    test::AssetsFixture f("zka-magic");
    const auto a = sampleAnimation();
    f.write("good.zka", tools::writeZka(*a, kZka2004050));
    // A good load comes first so that there is a record the failures below could destroy.
    ASSERT_TRUE(loadAnimation(f.engine, 0, "good.zka"));
    const AnimationSlot* before = slotOf(f, 0);
    std::string lower = tools::writeZka(*a, kZka2004050);
    // Only the case of the three letters changes, which shows that the magic is compared exactly.
    lower[0] = 'z', lower[1] = 'k', lower[2] = 'a';
    f.write("lower.zka", lower);
    // This file is shorter than the magic itself and must get the same answer as a wrong magic.
    f.write("short.zka", "ZK");
    EXPECT_EQ(loadAnimationFile(f.engine, 0, "lower.zka").kind, FailureKind::BadFormat);
    EXPECT_EQ(loadAnimationFile(f.engine, 0, "short.zka").kind, FailureKind::BadFormat);
    EXPECT_EQ(loadAnimationFile(f.engine, 0, "missing.zka").kind, FailureKind::NotFound);
    EXPECT_EQ(loadAnimationFile(f.engine, 0, "").kind, FailureKind::NotFound);
    // One message per failed call, in the order of the calls. A missing file and an empty name
    // share the kind NotFound but are worded differently.
    ASSERT_EQ(f.messages.shown.size(), 4u);
    EXPECT_EQ(f.messages.shown[0], "lower.zka は、ＺＫＡ形式ではありません。");
    EXPECT_EQ(f.messages.shown[1], "short.zka は、ＺＫＡ形式ではありません。");
    EXPECT_EQ(f.messages.shown[2], "missing.zka を開くことができませんでした。");
    EXPECT_EQ(f.messages.shown[3], "ファイル名が指定されていません。");
    // The same address means the record was not replaced, so reading through the old pointer on
    // the next line is still valid.
    EXPECT_EQ(slotOf(f, 0), before);
    EXPECT_EQ(before->loaded, 1);
}

TEST(ZkaLoader, ABrokenFileIsNamedAndLeavesAnEmptyRecord) {
    test::AssetsFixture f("zka-broken");
    auto a = sampleAnimation();
    // Layers come after images and motions in the file, so the reader has already met good data
    // when it reaches the nine keys. The image count of 0 at the end shows that none of it is left
    // in the slot.
    a->layers[1].keyLists[0].assign(9, test::zkaKey(0));
    f.write("broken.zka", tools::writeZka(*a, kZka2004050));
    const Result r = loadAnimationFile(f.engine, 1, "broken.zka");
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_NE(f.messages.shown[0].find(r.message), std::string::npos) << r.message;  // the reader's reason, shown
    EXPECT_NE(f.messages.shown[0].find("broken.zka"), std::string::npos);
    EXPECT_NE(f.messages.shown[0].find("9 keys"), std::string::npos);
    // Unlike a wrong magic, a failure past the header does replace the record, so the slot is not
    // null but holds an unloaded one.
    ASSERT_NE(slotOf(f, 1), nullptr);
    EXPECT_EQ(slotOf(f, 1)->loaded, 0);
    EXPECT_EQ(slotOf(f, 1)->imageCount(), 0);
}

TEST(ZkaLoader, SlotsOutsideTheTableAreRefusedWithoutTouchingIt) {
    test::AssetsFixture f("zka-slot");
    f.write("a.zka", tools::writeZka(*sampleAnimation(), kZka2004050));
    // The slots run from 0 to 7, so 8 and -1 are the nearest indices outside on either side.
    EXPECT_EQ(loadAnimationFile(f.engine, 8, "a.zka").kind, FailureKind::TooLarge);
    EXPECT_EQ(loadAnimationFile(f.engine, -1, "a.zka").kind, FailureKind::TooLarge);
    for (const auto& s : f.engine.state().animationSlots) EXPECT_EQ(s, nullptr);
    // The other entry points ignore such slots too.
    setAnimationPosition(f.engine, 9, 1, 2);
    setAnimationFrame(f.engine, -3, 1);
    EXPECT_FALSE(animationActive(f.engine, 8));
}

TEST(ZkaLoader, ImagesTakeTheirFileSizeAndVersion2004000PivotsAreHalfOfIt) {
    test::AssetsFixture f("zka-images");
    ASSERT_TRUE(test::writeSolidPng(f.folder / "body.png", 64, 48));
    ASSERT_TRUE(test::writeSolidPng(f.folder / "arm.png", 7, 9));
    const auto a = sampleAnimation();
    // The same slot is loaded three times, so the later rounds also replace a record that already
    // has its textures.
    for (std::int32_t version : {kZka2004, kZka2004050, kZka2003}) {
        SCOPED_TRACE(version);
        f.write("a.zka", tools::writeZka(*a, version));
        ASSERT_TRUE(loadAnimation(f.engine, 3, "a.zka"));
        const AnimationSlot& b = *slotOf(f, 3);
        EXPECT_EQ(b.loaded, 1);
        EXPECT_EQ(b.fileName, "a.zka");
        ASSERT_NE(b.images[0].texture, nullptr);
        EXPECT_EQ(b.images[0].width, 64);
        EXPECT_EQ(b.images[0].height, 48);
        EXPECT_EQ(b.images[1].width, 7);
        // 2004050 keeps the file's pivots; older files turn about the centre (truncated).
        EXPECT_EQ(b.images[0].pivotX, version == kZka2004050 ? 10 : 32);
        EXPECT_EQ(b.images[0].pivotY, version == kZka2004050 ? 20 : 24);
        // The arm can't tell the versions apart: half of 7 by 9 is 3, 4 once truncated, the same
        // as its stored pivot. The body's checks do that.
        EXPECT_EQ(b.images[1].pivotX, version == kZka2004050 ? 3 : 3);
        EXPECT_EQ(b.images[1].pivotY, version == kZka2004050 ? 4 : 4);
    }
    EXPECT_TRUE(f.messages.shown.empty());
}

TEST(ZkaLoader, AnImageThatCannotBeReadIs32By32WithoutATexture) {
    test::AssetsFixture f("zka-noimage");
    f.write("a.zka", tools::writeZka(*sampleAnimation(), kZka2004));
    ASSERT_TRUE(loadAnimation(f.engine, 0, "a.zka"));
    const AnimationImage& image = slotOf(f, 0)->images[0];
    EXPECT_EQ(image.texture, nullptr);
    EXPECT_EQ(image.width, 32);
    EXPECT_EQ(image.pivotX, 16);
}

TEST(ZkaLoader, ANewRecordHasTheDefaults) {
    const AnimationSlot a(5);
    EXPECT_EQ(a.version, 2004050);
    EXPECT_EQ(a.imageCount(), 0);
    EXPECT_EQ(a.layerCount, 2);
    EXPECT_EQ(a.motionCount, 1);
    EXPECT_EQ(a.motions[0].defined, 1);
    EXPECT_EQ(a.motions[0].name, sjis::kMotionName);
    EXPECT_EQ(a.motionLength(0), 60);
    // There is no motion 42, and the answer is still 60 rather than a read outside the list.
    EXPECT_EQ(a.motionLength(42), 60);
    EXPECT_EQ(a.slotIndex, 5);
    EXPECT_EQ(a.loaded, 0);
    // Every layer and motion holds one key: frame 0, visible, unscaled, image 0, opaque white.
    const auto& keys = a.keyList(1, 99);
    // Motion 99 lies far above the motion count of 1 but already has its list, so callers can ask
    // for it without checking the count.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].flag, 1);
    EXPECT_EQ(keys[0].scaleX, 1.0f);
    EXPECT_EQ(keys[0].scaleY, 1.0f);
    EXPECT_EQ(keys[0].red, 255);
    EXPECT_EQ(keys[0].alpha, 255);
}

}  // namespace
}  // namespace qv
