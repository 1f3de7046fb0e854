// The stored-form JSON that pack refuses: each refusal names the field that is wrong, and a format the
// tool does not write is told apart from a damaged description.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tools/writers/pack_formats.h"

namespace qv {
namespace {

// The message is compared whole, so both the path in front of the colon and the wording after it
// are fixed here. JSON without a "format" is reported under "movie", while "zka" and "zkb" put
// their own name in front. Only a format outside the three known ones counts as Unsupported; each
// other row is BadFormat.
TEST(StoredJsonRefusal, EachRefusalNamesTheFieldThatIsWrong) {
    struct Case {
        const char* json;
        FailureKind kind;
        std::string message;
    } cases[] = {
        {R"([1, 2])", FailureKind::BadFormat, "movie: is not a JSON object"},
        {R"({"format": "zkx"})", FailureKind::Unsupported, R"(format: "zkx" is none of "zkv", "zka" and "zkb")"},
        {R"({"format": "zka", "version": 5})", FailureKind::BadFormat, "zka.version: is outside 2003000..2004050"},
        {R"({"format": "zkb"})", FailureKind::BadFormat, R"(zkb: needs "version")"},
        {R"({"version": 2006060, "frameCount": 1.5})", FailureKind::BadFormat, "movie.frameCount: is not a whole number"},
        {R"({"version": 2006060, "frameCount": 1, "items": [{"kind": 1, "keys": 3}]})", FailureKind::BadFormat,
         "items[0].keys: needs 0 to 16 keys"},
        {R"({"version": 2006060, "frameCount": 1, "items": [{"kind": 1, "keys": [], "keyCount": 2}]})",
         FailureKind::BadFormat, "items[0].keyCount: is given only for an item without keys, as 0 or less"},
        {R"({"version": 2006060, "frameCount": 1, "items": [{"kind": 6, "keys": [{"startFrame": 0}], "keyCount": -1}]})",
         FailureKind::BadFormat, "items[0].keyCount: is given only for an item without keys, as 0 or less"},
    };
    // The two keyCount rows test both halves of one rule: 2 is refused although the keys are empty
    // because it is above 0, and -1 is refused because the item has a key.
    for (const Case& c : cases) {
        std::string bytes = "untouched";
        // The parser throws on malformed text, so a row must be well-formed JSON and wrong only in
        // its content.
        const Result packed = tools::packStoredJson(nlohmann::json::parse(c.json), bytes);
        EXPECT_EQ(packed.kind, c.kind) << c.json;
        EXPECT_EQ(packed.message, c.message) << c.json;
    }
}

TEST(StoredJsonRefusal, TheFirstFailureIsKeptWhenLaterFieldsAreWrongToo) {
    std::string bytes;
    // Both fields hold text where a number belongs. Exact equality means the frameCount failure
    // may neither replace nor extend the one for version.
    const Result packed = tools::packStoredJson(nlohmann::json::parse(R"({"version": "x", "frameCount": "y"})"), bytes);
    EXPECT_EQ(packed.message, "movie.version: is not a whole number");
}

}  // namespace
}  // namespace qv
