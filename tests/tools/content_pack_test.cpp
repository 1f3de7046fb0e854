// The content pack the page unpacks: what is packed comes back byte for byte, and a damaged pack is
// refused with its kind instead of being read past its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/web/content_pack.h"

namespace qv::tools {
namespace {

// Packs files in memory with packFiles and feeds the bytes, whole or spoilt, to unpackFiles. The
// first test compares the count, order, names and bytes that come back, with embedded zero bytes,
// a non-ASCII name and an empty file among the inputs. The second runs a table of bad packs,
// nearly all derived from one good two-file pack, and compares the failure kind.
TEST(ContentPack, FilesComeBackAsPacked) {
    const std::vector<PackedFile> files = {
        {"Movie.ZKV", std::string("ZKV\0\x10\x9c\x1e\0", 8)},
        {"Demo/テーマ.mid", "MThd"},
        {"System/empty", ""},
    };
    std::vector<PackedFile> back;
    ASSERT_TRUE(unpackFiles(packFiles(files), back).ok());
    ASSERT_EQ(back.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(back[i].name, files[i].name);
        EXPECT_EQ(back[i].bytes, files[i].bytes);
    }
}

TEST(ContentPack, DamagedPacksAreRefused) {
    const std::string good = packFiles({{"a.txt", "hello"}, {"b/c.txt", "world!"}});
    struct Case {
        const char* what;
        std::string pack;
        FailureKind kind;
    };
    // The packs patched by index keep the length of the good one, so only the overwritten bytes
    // can cause the refusal.
    std::string badVersion = good;
    badVersion[4] = 2;
    std::string hugeName = good;
    hugeName[12] = '\xff';
    hugeName[13] = '\xff';
    // The count now claims far more files than the data could hold, yet the kind expected is
    // TooLarge, not Truncated.
    std::string manyFiles = good;
    manyFiles[8] = '\xff';
    manyFiles[9] = '\xff';
    manyFiles[10] = '\xff';
    const Case cases[] = {
        {"empty", "", FailureKind::BadFormat},
        {"another format", "PK\3\4" + good.substr(4), FailureKind::BadFormat},
        {"a later version", badVersion, FailureKind::BadFormat},
        {"a name longer than the pack", hugeName, FailureKind::Truncated},
        {"more files than a pack holds", manyFiles, FailureKind::TooLarge},
        {"the last file cut short", good.substr(0, good.size() - 1), FailureKind::Truncated},
        {"the names cut short", good.substr(0, 20), FailureKind::Truncated},
    };
    for (const Case& c : cases) {
        std::vector<PackedFile> back;
        const Result r = unpackFiles(c.pack, back);
        EXPECT_EQ(r.kind, c.kind) << c.what << ": " << r.message;
    }
}

}  // namespace
}  // namespace qv::tools
