// The page's keys reach scripts as the Windows virtual-key codes, and its address's own options are
// taken out before the runtime's command line is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/page_options.h"
#include "web/web_keys.h"

namespace qv::web {
namespace {

// The table mixes two kinds of expectation: a real key gives its virtual-key code, and any other
// name gives 0. Left and right modifiers share one code, so ShiftRight gives the plain 0x10, and
// NumpadEnter gives the same 0x0D as Enter.
TEST(PageKeys, CodesAreWindowsVirtualKeys) {
    struct Case {
        const char* code;
        int vk;
    };
    // Numbered keys count up from a base: F12 is 0x70 + 11 = 0x7B and Numpad9 is 0x60 + 9 = 0x69.
    // The zero rows need the whole name to match, letter case included: Keya, KeyAB and F1x all
    // fail.
    const Case cases[] = {
        {"KeyA", 'A'},        {"KeyZ", 'Z'},        {"Digit0", '0'},        {"Digit9", '9'},
        {"Space", 0x20},      {"Enter", 0x0D},      {"NumpadEnter", 0x0D},  {"Escape", 0x1B},
        {"ArrowLeft", 0x25},  {"ArrowUp", 0x26},    {"ArrowRight", 0x27},   {"ArrowDown", 0x28},
        {"ShiftRight", 0x10}, {"ControlLeft", 0x11}, {"AltRight", 0x12},    {"F1", 0x70},
        {"F12", 0x7B},        {"Numpad0", 0x60},    {"Numpad9", 0x69},      {"NumpadAdd", 0x6B},
        {"Minus", 0xBD},      {"Quote", 0xDE},      {"IntlYen", 0xDC},
        // Names that are no key of the table, or only look like one.
        {"", 0},              {"Key", 0},           {"Keya", 0},            {"KeyAB", 0},
        {"F0", 0},            {"F25", 0},           {"Numpad10", 0},        {"Digit", 0},
        {"MetaLeft", 0},      {"F1x", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualKeyOfCode(c.code), c.vk) << c.code;
}

TEST(PageOptions, TakesItsOwnOptionsAndLeavesTheRestInOrder) {
    // The page's options stand between foreign ones, and the frame list is unsorted with 100 given
    // twice.
    std::vector<std::string> args = {"--data", "/content", "--capture", "600,100,300,100", "--fixed-step",
                                     "16.667", "--passes-per-frame", "4", "--verbose", "--capture-sound", "10"};
    const PageOptions page = takePageOptions(args);
    EXPECT_EQ(page.error, "");
    // The list comes back ascending and without duplicates: 600,100,300,100 becomes 100, 300, 600.
    EXPECT_EQ(page.captureFrames, (std::vector<long>{100, 300, 600}));
    EXPECT_EQ(page.passesPerFrame, 4);
    EXPECT_EQ(page.captureSoundSeconds, 10);
    // The call edits the vector it is given. A foreign option keeps its value next to it, so
    // 16.667 still follows --fixed-step.
    EXPECT_EQ(args, (std::vector<std::string>{"--data", "/content", "--fixed-step", "16.667", "--verbose"}));
}

TEST(PageOptions, RefusesBadValuesByName) {
    struct Case {
        std::vector<std::string> args;
        const char* errorStart;
    };
    // Counts are tried just outside their range, 0 and 1001 for 1 to 1000.
    const Case cases[] = {
        {{"--capture"}, "option --capture needs a value"},
        {{"--capture", "10,,20"}, "option --capture takes frame numbers"},
        {{"--capture", "0"}, "option --capture takes frame numbers"},
        {{"--capture", "12a"}, "option --capture takes frame numbers"},
        {{"--capture", "10,"}, "option --capture takes frame numbers"},
        {{"--passes-per-frame", "0"}, "option --passes-per-frame takes a count from 1 to 1000"},
        {{"--passes-per-frame", "1001"}, "option --passes-per-frame takes a count from 1 to 1000"},
        {{"--passes-per-frame", "-3"}, "option --passes-per-frame takes a count from 1 to 1000"},
        {{"--capture-sound", "0"}, "option --capture-sound takes seconds from 1 to 600"},
        {{"--capture-sound", "10.5"}, "option --capture-sound takes seconds from 1 to 600"},
    };
    // Each case is copied because the table is const and takePageOptions changes its argument.
    for (Case c : cases) {
        const PageOptions page = takePageOptions(c.args);
        // rfind from position 0 matches only at the start, so the end of the message is free to
        // vary.
        EXPECT_EQ(page.error.rfind(c.errorStart, 0), 0u) << page.error;
    }
}

}  // namespace
}  // namespace qv::web
