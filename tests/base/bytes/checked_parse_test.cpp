// The first-failure record of the readers' parses, and the checks they share.
#include <gtest/gtest.h>

#include <string>

#include "base/bytes/checked_parse.h"

namespace qv {
namespace {

// The record keeps one failure, kind and message together. The second record call returns false
// like the first but changes nothing, and orElse gives its own arguments only when nothing was
// recorded.
TEST(FirstFailure, TheFirstFailureStaysWhateverFollows) {
    FirstFailure f;
    EXPECT_FALSE(f.recorded());
    EXPECT_FALSE(f.record(FailureKind::Truncated, "the file ends inside the faces"));
    EXPECT_FALSE(f.record(FailureKind::BadFormat, "face 3 has 7 corners (at most 4)"));
    EXPECT_TRUE(f.recorded());
    const Result r = f.orElse(FailureKind::BadFormat, "damaged file");
    EXPECT_EQ(r.kind, FailureKind::Truncated);
    EXPECT_EQ(r.message, "the file ends inside the faces");
}

TEST(FirstFailure, NothingRecordedGivesTheFallback) {
    const FirstFailure f;
    const Result r = f.orElse(FailureKind::BadFormat, "damaged file");
    EXPECT_EQ(r.kind, FailureKind::BadFormat);
    EXPECT_EQ(r.message, "damaged file");
}

// take hands the failure out and leaves the record empty, so a parse can set a failure aside,
// check an earlier part of the file, and then put it back.
TEST(FirstFailure, ATakenFailureGivesWayToOneFromAnEarlierPartOfTheFile) {
    FirstFailure f;
    f.record(FailureKind::TooLarge, "bone count 300 is outside 0..128");
    Result later = f.take();
    EXPECT_EQ(later.kind, FailureKind::TooLarge);
    EXPECT_EQ(later.message, "bone count 300 is outside 0..128");
    EXPECT_FALSE(f.recorded());
    // Taking from an empty record gives a success, not a failure without a message.
    EXPECT_TRUE(f.take().ok());

    // The order matters here. The face failure is recorded while the record is empty, so the bone
    // count put back next finds the place taken. Put back first, the bone count would be the one
    // returned.
    f.record(FailureKind::BadFormat, "face 0 names position 9 of a pool of 3");
    f.record(std::move(later));
    const Result r = f.orElse(FailureKind::Truncated, "the file ends early");
    EXPECT_EQ(r.kind, FailureKind::BadFormat);
    EXPECT_EQ(r.message, "face 0 names position 9 of a pool of 3");
}

TEST(FirstFailure, ASuccessPutBackRecordsNothing) {
    FirstFailure f;
    // The answer is false for a success too, so only recorded() tells whether a failure is held.
    EXPECT_FALSE(f.record(Result::success()));
    EXPECT_FALSE(f.recorded());
    // The success took no place, so this still counts as the first failure.
    f.record(FailureKind::Truncated, "the file ends inside the header");
    EXPECT_EQ(f.orElse(FailureKind::BadFormat, "damaged file").kind, FailureKind::Truncated);
}

// A parse over no bytes, to reach the shared checks.
class Checks : CheckedParse {
public:
    // The checks called here work on their arguments alone, so null with a size of 0 is enough.
    Checks() : CheckedParse(nullptr, 0) {}
    Result poolIndex(std::int64_t value, std::size_t pool) {
        // The name and the 5 go only into the message: value 3 with pool 3 reads "face 5 names
        // colour 3 of a pool of 3".
        return result(CheckedParse::poolIndex(value, pool, "colour", 5));
    }
    Result failedWith(FailureKind kind, std::string message) { return result(failWith(kind, std::move(message))); }
};

// A parse whose messages name its format.
class Named : CheckedParse {
public:
    Named() : CheckedParse(nullptr, 0, "TGA: ") {}
    Result failed(FailureKind kind, const char* why) { return result(fail(kind, why)); }
    // False with nothing recorded falls back to Truncated and "the file ends early", which gets
    // the format's name in front as well.
    Result endedEarly() { return result(false); }
    Result passed() { return result(true); }
    Result failedTwice() {
        // The answer is dropped so that the parse runs on into a second failure. The Result built
        // from that second one must still carry this message.
        fail(FailureKind::Truncated, "file ends inside its header");
        return result(fail(FailureKind::BadFormat, "not a TGA header this reader takes"));
    }
};

TEST(CheckedParse, ANamedParsePutsItsNameBeforeTheOneFailureItReturns) {
    Result r = Named().failed(FailureKind::TooLarge, "image size out of range");
    EXPECT_EQ(r.kind, FailureKind::TooLarge);
    EXPECT_EQ(r.message, "TGA: image size out of range");
    r = Named().failedTwice();
    EXPECT_EQ(r.kind, FailureKind::Truncated);
    EXPECT_EQ(r.message, "TGA: file ends inside its header");
    r = Named().endedEarly();
    EXPECT_EQ(r.kind, FailureKind::Truncated);
    EXPECT_EQ(r.message, "TGA: the file ends early");
    r = Named().passed();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.message, "");
}

TEST(CheckedParse, AnIndexIsInsideItsPoolOrZeroForAnEmptyPool) {
    // An index is accepted when 0 <= value < pool, or when both are 0. The value is signed and 64
    // bits wide, so -1 is refused and printed as -1 instead of turning into a huge index.
    struct Case {
        std::int64_t value;
        std::size_t pool;
        const char* message;  // null: accepted
    };
    const Case cases[] = {
        {0, 3, nullptr},
        {2, 3, nullptr},
        {3, 3, "face 5 names colour 3 of a pool of 3"},
        {-1, 3, "face 5 names colour -1 of a pool of 3"},
        {0, 0, nullptr},  // files without the pool carry 0
        {1, 0, "face 5 names colour 1 of a pool of 0"},
        {-1, 0, "face 5 names colour -1 of a pool of 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.pool));
        // A new Checks for each case, since a recorded failure stays and would show up in the
        // cases after it.
        const Result r = Checks().poolIndex(c.value, c.pool);
        if (!c.message) {
            EXPECT_TRUE(r.ok()) << r.message;
            continue;
        }
        EXPECT_EQ(r.kind, FailureKind::BadFormat);
        EXPECT_EQ(r.message, c.message);
    }
}

TEST(CheckedParse, AMadeMessageIsKeptWordForWord) {
    // A message with a percent sign and with text in another language is not a format.
    const Result r = Checks().failedWith(FailureKind::TooLarge, "関数の数 300 が上限の 100 を超えています (100%)");
    EXPECT_EQ(r.kind, FailureKind::TooLarge);
    EXPECT_EQ(r.message, "関数の数 300 が上限の 100 を超えています (100%)");
}

}  // namespace
}  // namespace qv
