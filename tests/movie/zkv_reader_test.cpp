// The ZKV reader and writer: the layouts of the three revisions, the stored form kept to the byte, and
// the refusal of files beyond the format's limits or shorter than their counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "movie/zkv_file.h"
#include "tests/movie/movie_fixture.h"
#include "tools/writers/zkv_writer.h"

namespace qv::test {
namespace {

// Checks the reader and the writer of the format against each other and against files put together
// by hand. The small helpers produce raw bytes without the writer, so a mistake shared by reader
// and writer would still show. The round trips write a ZkvFile, read it back and write it again,
// expecting the same bytes. The refusal tests feed in files with a value out of range, files cut
// short and files whose counts promise more than is there, and look at the kind of failure.
std::string le32(std::int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}
std::string lef(float f) {
    std::int32_t v;
    std::memcpy(&v, &f, 4);
    return le32(v);
}
// A text is a 4-byte length and then its bytes, with no terminator: "cam" takes 7 bytes, an empty
// text 4.
std::string text(const std::string& s) { return le32(static_cast<std::int32_t>(s.size())) + s; }

// Everything after the item records of a movie with no files, sounds, subtitles or next movie.
std::string emptyTail(int items) {
    // Four zero values and an empty text make 20 bytes, and each item adds a trailer of 9, so one
    // item gives 29.
    std::string s = le32(0) + le32(0) + le32(0) + le32(0) + text("");
    for (int i = 0; i < items; ++i) s += text("t") + le32(7);
    return s;
}

TEST(ZkvLayout, KeyBytesOfEveryKindInEveryRevision) {
    // The sizes add up from the fields. In 2004050 a kind 0 key is start frame and value (8 bytes)
    // plus 13 floats (52), which makes 60; 2006000 adds a quaternion of 4 floats for 76, and
    // 2006060 one visible byte for 77. Kind 5 has 6 floats (32), kind 6 has 4 (24), and kinds 7 to
    // 9 have just the first 8 bytes, again plus the visible byte in 2006060.
    struct Row {
        std::int32_t version, kind;
        int bytes;
    } rows[] = {{2004050, 0, 60}, {2006000, 0, 76}, {2006060, 0, 77}, {2004050, 4, 60}, {2006060, 4, 77},
                {2004050, 5, 32}, {2006000, 5, 32}, {2006060, 5, 33}, {2004050, 6, 24}, {2006060, 6, 25},
                {2006000, 7, 8},  {2006060, 7, 9},  {2006060, 8, 9},  {2004050, 9, 8},  {2006060, 3, 77}};
    for (const Row& r : rows) {
        EXPECT_EQ(zkvKeyBytes(r.version, r.kind), r.bytes) << r.version << " kind " << r.kind;
        // Each key more makes the written file longer by exactly that much.
        ZkvFile one = movieOf(r.version, 10, {item(r.kind, {key(0)})});
        ZkvFile two = movieOf(r.version, 10, {item(r.kind, {key(0), key(5)})});
        EXPECT_EQ(tools::writeZkv(two).size() - tools::writeZkv(one).size(), static_cast<std::size_t>(r.bytes));
    }
}

// A file assembled by hand, byte by byte: a 2006060 camera key and a 2004050 picture key.
TEST(ZkvLayout, HandWrittenFilesReadFieldByField) {
    std::string camera = "ZKV" + le32(2006060) + le32(90) + le32(1) + text("cam") + le32(1) + le32(5) + le32(1) +
                         le32(2) + le32(3);
    // The visible byte sits between the start frame and the value; a reader that missed it would
    // take every later field one byte off. It is 0 here, since 1 is what keys without the byte
    // get.
    camera += le32(12) + std::string(1, '\0') + le32(4) + lef(1) + lef(2) + lef(3) + lef(7) + lef(8) + lef(9);
    camera += emptyTail(1);
    ZkvFile f;
    ASSERT_TRUE(readZkv(camera.data(), camera.size(), f));
    ASSERT_EQ(f.items.size(), 1u);
    const MovieKey& c = f.items[0].keys[0];
    EXPECT_EQ(c.startFrame, 12);
    EXPECT_EQ(c.visible, 0);
    EXPECT_EQ(c.value, 4);
    EXPECT_EQ(c.position[2], 3.0f);
    EXPECT_EQ(c.target[0], 7.0f);
    EXPECT_EQ(c.target[2], 9.0f);
    EXPECT_EQ(f.items[0].trailerName.bytes, "t");
    EXPECT_EQ(f.items[0].trailerStyle, 7);

    std::string picture = "ZKV" + le32(2004050) + le32(500) + le32(1) + text("pic") + le32(1) + le32(0) + le32(0) +
                          le32(0) + le32(0);
    picture += le32(3) + le32(9);
    for (float v : {10.f, 20.f, 30.f, 0.f, 0.f, 45.f, 2.f, 3.f, 1.f, 255.f, 128.f, 64.f, 32.f}) picture += lef(v);
    // The file entries come after all item records: three texts, the second being the file name,
    // then the style.
    picture += text("dir") + text("a.png") + text("x") + le32(21);
    picture += emptyTail(1);
    // f still holds the camera movie, so the read has to replace the old content: items added
    // behind it would leave the camera at index 0.
    ASSERT_TRUE(readZkv(picture.data(), picture.size(), f));
    const MovieKey& p = f.items[0].keys[0];
    EXPECT_EQ(p.visible, 1);  // older revisions show every key
    EXPECT_EQ(p.value, 9);
    EXPECT_EQ(p.rotation[2], 45.0f);
    EXPECT_EQ(p.quaternion[3], 0.0f);  // 2004050 stores no quaternion
    EXPECT_EQ(p.scale[1], 3.0f);
    EXPECT_EQ(p.colour[3], 32.0f);
    EXPECT_EQ(f.items[0].fileName.bytes, "a.png");
    EXPECT_EQ(f.items[0].style, 21);
    EXPECT_EQ(f.frameCount, 500);  // stored as written; the player clamps it
    EXPECT_EQ(tools::writeZkv(f), picture);
}

TEST(ZkvLayout, KindsWithoutFilesHaveNoFileEntry) {
    // A kind-7 item between two pictures: its keys are 9 bytes and the pictures' file names stay in place.
    ZkvFile file = movieOf(2006060, 30, {item(0, {key(0)}, "first.png"), item(7, {key(0, 3), key(4, 5)}),
                                         item(3, {key(0)}, "ignored"), item(0, {key(0)}, "second.png")});
    file.items[2].fileName = "";  // kind 3 has a file entry; left empty
    const std::string bytes = tools::writeZkv(file);
    ZkvFile back;
    ASSERT_TRUE(readZkv(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.items[1].keys[1].value, 5);
    EXPECT_EQ(back.items[0].fileName.bytes, "first.png");
    // A reader that expected an entry for the kind 7 item would give it the empty one of item 2
    // and run out of step, so second.png would not reach item 3.
    EXPECT_EQ(back.items[3].fileName.bytes, "second.png");
    EXPECT_EQ(tools::writeZkv(back), bytes);
}

TEST(ZkvLayout, HeaderListsAndStoredFormRoundTrip) {
    for (std::int32_t version : {2004050, 2006000, 2006060}) {
        // The count of -3 has to survive as it is; raising it to 1 happens when a movie is loaded
        // into the world, not here.
        ZkvFile f = movieOf(version, -3, {item(6, {key(0)}), item(5, {keyAt(0, 1, 2, 3), keyAt(40, 4, 5, 6)})});
        f.musicFlag = 1;
        f.musicName = "bgm";
        f.musicFile = "bgm.mid";
        f.soundCount = 3;
        f.sounds = {{"a", "a.wav"}, {"b", "b.wav"}};
        f.subtitleCount = 2;
        f.subtitles = {"\x82\xA0"};  // Shift-JIS あ
        f.reserved = -9;
        f.nextMovie = "next.zkv";
        // Length and bytes are kept apart so that an odd length can be written back; reduced to 0
        // it would change the file.
        f.items[0].name.length = -4;  // an empty text written with a negative length
        f.items[0].name.bytes.clear();
        f.trailing = "tail bytes";
        const std::string bytes = tools::writeZkv(f);
        ZkvFile back;
        ASSERT_TRUE(readZkv(bytes.data(), bytes.size(), back)) << version;
        EXPECT_EQ(back.musicFile.bytes, "bgm.mid");
        ASSERT_EQ(back.sounds.size(), 2u);
        EXPECT_EQ(back.sounds[1].file.bytes, "b.wav");
        ASSERT_EQ(back.subtitles.size(), 1u);
        EXPECT_EQ(back.subtitles[0].bytes, "\x82\xA0");
        EXPECT_EQ(back.nextMovie.bytes, "next.zkv");
        EXPECT_EQ(back.items[0].name.length, -4);
        EXPECT_EQ(back.trailing, "tail bytes");
        EXPECT_EQ(tools::writeZkv(back), bytes) << version;
    }
}

// A key count below 1 stores no key: the item is read keyless, the items after it in place, and the
// count written back as it was.
TEST(ZkvLayout, ItemsWithoutKeysAreReadAndKeepTheirCount) {
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        std::string bytes = "ZKV" + le32(2006060) + le32(90) + le32(2);
        bytes += text("none") + le32(count) + le32(0) + le32(0) + le32(0) + le32(0);
        bytes += text("cam") + le32(1) + le32(5) + le32(0) + le32(0) + le32(0);
        bytes += le32(12) + std::string(1, '\1') + le32(4) + lef(1) + lef(2) + lef(3) + lef(7) + lef(8) + lef(9);
        bytes += text("") + text("none.png") + text("") + le32(0);  // the keyless picture's file entry
        bytes += emptyTail(2);
        ZkvFile f;
        const Result read = readZkv(bytes.data(), bytes.size(), f);
        ASSERT_TRUE(read) << count << ": " << read.message;
        ASSERT_EQ(f.items.size(), 2u);
        EXPECT_TRUE(f.items[0].keys.empty());
        EXPECT_EQ(f.items[0].emptyKeyCount, count);
        EXPECT_EQ(f.items[0].fileName.bytes, "none.png");
        ASSERT_EQ(f.items[1].keys.size(), 1u);
        EXPECT_EQ(f.items[1].keys[0].startFrame, 12);
        EXPECT_EQ(f.items[1].keys[0].target[2], 9.0f);
        EXPECT_EQ(tools::writeZkv(f), bytes) << count;
    }
    // A count above 0 with no key given is written as 0.
    ZkvFile f = movieOf(2006060, 10, {item(6, {})});
    // Written as 3, the count would promise three keys that are not in the file, and the reader
    // would take the following bytes for them.
    f.items[0].emptyKeyCount = 3;
    const std::string bytes = tools::writeZkv(f);
    ZkvFile back;
    ASSERT_TRUE(readZkv(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.items[0].emptyKeyCount, 0);
}

TEST(ZkvLayout, MusicTextsOnlyWhenTheFlagIsOne) {
    ZkvFile f = movieOf(2006060, 10, {});
    // With a flag other than 1 the writer leaves the music texts out and the reader does not look
    // for them. The subtitle stored behind them would be misread if the two disagreed.
    f.musicFlag = 2;
    f.musicFile = "never written";
    f.subtitleCount = 2;
    f.subtitles = {"s"};
    const std::string bytes = tools::writeZkv(f);
    ZkvFile back;
    ASSERT_TRUE(readZkv(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.musicFlag, 2);
    EXPECT_TRUE(back.musicFile.bytes.empty());
    EXPECT_EQ(back.subtitles[0].bytes, "s");
}

// One way to spoil a valid file. The lambdas convert to the plain function pointer because they
// capture nothing; says must appear in the message, so a refusal for another reason does not pass.
struct Refusal {
    const char* name;
    void (*change)(ZkvFile&);
    FailureKind kind;
    const char* says;
};

TEST(ZkvRefusals, FilesBeyondTheLimits) {
    // The two cases with a count of 17 and no entries expect TooLarge, not Truncated, so the count
    // itself has to be checked before any entry is read.
    const Refusal rows[] = {
        {"257 items", [](ZkvFile& f) { f.items.assign(257, item(6, {key(0)})); }, FailureKind::TooLarge, "257"},
        {"17 keys", [](ZkvFile& f) { f.items[0].keys.assign(17, key(0)); }, FailureKind::TooLarge, "key count of 17"},
        {"long name", [](ZkvFile& f) { f.items[0].name = std::string(256, 'n'); }, FailureKind::TooLarge, "256 bytes"},
        {"long subtitle", [](ZkvFile& f) { f.subtitleCount = 2, f.subtitles = {std::string(300, 's')}; },
         FailureKind::TooLarge, "subtitle 1"},
        {"17 sounds", [](ZkvFile& f) { f.soundCount = 17; }, FailureKind::TooLarge, "sound count is 17"},
        {"17 subtitles", [](ZkvFile& f) { f.subtitleCount = 17; }, FailureKind::TooLarge, "subtitle count is 17"},
        {"18001 frames", [](ZkvFile& f) { f.frameCount = 18001; }, FailureKind::TooLarge, "18001 frames"},
        {"version 2005000", [](ZkvFile& f) { f.version = 2005000; }, FailureKind::Unsupported, "2005000"},
        {"version 2004000", [](ZkvFile& f) { f.version = 2004000; }, FailureKind::TooOld, "2004000"},
        {"version 2006061", [](ZkvFile& f) { f.version = 2006061; }, FailureKind::TooNew, "2006061"},
    };
    for (const Refusal& r : rows) {
        ZkvFile f = movieOf(2006060, 60, {item(0, {key(0)}, "p.png")});
        r.change(f);
        const std::string bytes = tools::writeZkv(f);
        ZkvFile back;
        const Result result = readZkv(bytes.data(), bytes.size(), back);
        EXPECT_EQ(result.kind, r.kind) << r.name << ": " << result.message;
        EXPECT_NE(result.message.find(r.says), std::string::npos) << r.name << ": " << result.message;
    }
    // 2004050 files clamp their frame count instead.
    ZkvFile old = movieOf(2004050, 50000, {item(0, {key(0)})});
    const std::string bytes = tools::writeZkv(old);
    ZkvFile back;
    EXPECT_TRUE(readZkv(bytes.data(), bytes.size(), back));
}

TEST(ZkvRefusals, EveryCutOfAFileIsRefusedAsTruncated) {
    ZkvFile f = movieOf(2006060, 60, {item(0, {key(0), key(9)}, "p.png"), item(5, {key(0)}), item(9, {key(0, 1)})});
    f.musicFlag = 1;
    f.musicFile = "m.mid";
    f.soundCount = 2;
    f.sounds = {{"s", "s.wav"}};
    f.subtitleCount = 2;
    f.subtitles = {"hello"};
    f.nextMovie = "n.zkv";
    const std::string bytes = tools::writeZkv(f);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ZkvFile back;
        // The whole buffer is passed with a smaller length. A reader that looked beyond that
        // length would find the real bytes, accept the file and so fail the check below.
        const Result r = readZkv(bytes.data(), cut, back);
        ASSERT_FALSE(r) << "cut at " << cut;
        // The magic (3 bytes) and the version (4) end at byte 7; in a shorter piece either may be
        // found lacking first.
        if (cut >= 7) {
            EXPECT_EQ(r.kind, FailureKind::Truncated) << cut << ": " << r.message;
        } else {
            EXPECT_TRUE(r.kind == FailureKind::BadFormat || r.kind == FailureKind::Truncated) << cut;
        }
    }
}

TEST(ZkvRefusals, HugeCountsInASmallFileAreRefusedBeforeAnythingIsMade) {
    // 200 is below the limit of 256 items, so the file is refused for what is missing, not for the
    // count.
    std::string bytes = "ZKV" + le32(2006060) + le32(60) + le32(200);  // 200 items promised, none there
    ZkvFile back;
    const Result r = readZkv(bytes.data(), bytes.size(), back);
    EXPECT_EQ(r.kind, FailureKind::Truncated);
    EXPECT_TRUE(back.items.empty());
    // 16 keys are the most an item may have; at 77 bytes each for kind 0 they need 1232 bytes, and
    // the file ends right after the record.
    bytes = "ZKV" + le32(2006060) + le32(60) + le32(1) + text("x") + le32(16) + le32(0) + le32(0) + le32(0) + le32(0);
    EXPECT_EQ(readZkv(bytes.data(), bytes.size(), back).kind, FailureKind::Truncated);
}

}  // namespace
}  // namespace qv::test
