/*
 * Feeds key presses, releases and mouse calls to MenuState and checks which command comes out and
 * whether the menu loop is still open. The table test sends whole key sequences through press(),
 * while the others call the state step by step and look at the selection and the consumed flag.
 * Releases matter as much as presses, because Alt opens the bar only when it is let go. The last
 * test pins the texts and command numbers of the menu tables.
 */
#include <gtest/gtest.h>

#include "base/ui/menu_state.h"

namespace qv {
namespace {

// These are the Windows virtual-key codes.
constexpr int kAlt = 0x12, kF10 = 0x79, kReturn = 0x0D, kEscape = 0x1B, kLeft = 0x25, kUp = 0x26, kRight = 0x27,
              kDown = 0x28;

// Presses and releases each key; the command chosen by the last Enter, if any.
int press(MenuState& m, std::initializer_list<int> keys) {
    int command = 0;
    for (int k : keys) {
        const auto r = m.keyDown(k);
        // Zero means that no command was chosen, so a later key does not wipe out an earlier
        // choice.
        if (r.command) command = r.command;
        m.keyUp(k);
    }
    return command;
}

// Dropping a menu selects its first item at once. In the 終了 row the first Down drops onto item 0,
// the next two reach items 1 and 2, and the fourth steps over the separator at 3 to item 4.
TEST(MenuState, KeyboardReachesEveryCommand) {
    struct Case {
        const char* what;
        std::initializer_list<int> keys;
        int command;
    };
    const Case cases[] = {
        {"F10 then Enter drops the file menu, Enter takes its first item", {kF10, kReturn, kReturn}, kCommandOpenMovie},
        {"Alt alone selects the bar, Down drops", {kAlt, kDown, kDown, kReturn}, kCommandMidiMci},
        {"down past the separator to 終了", {kF10, kDown, kDown, kDown, kDown, kReturn}, kCommandExit},
        {"up from the first item wraps to 終了", {kF10, kDown, kUp, kReturn}, kCommandExit},
        {"right moves to その他", {kF10, kRight, kReturn, kReturn}, kCommandWebPage},
        {"right while dropped drops the next menu", {kF10, kDown, kRight, kReturn}, kCommandWebPage},
        {"left wraps from the first title", {kF10, kLeft, kDown, kReturn}, kCommandWebPage},
        {"the third item", {kF10, kDown, kDown, kDown, kReturn}, kCommandMidiDirectMusic},
        {"Escape un-drops, Escape leaves", {kF10, kDown, kEscape, kEscape, kReturn}, 0},
    };
    for (const Case& c : cases) {
        MenuState m;
        EXPECT_EQ(press(m, c.keys), c.command) << c.what;
        // Choosing a command closes the menu just as the last Escape does.
        EXPECT_FALSE(m.inMenuLoop()) << c.what;
    }
}

TEST(MenuState, TheMenuLoopAndWhatItTakes) {
    MenuState m;
    EXPECT_FALSE(m.keyDown('A').consumed);  // closed: keys are the program's
    m.keyDown(kAlt);
    EXPECT_TRUE(m.keyUp(kAlt).consumed);
    EXPECT_TRUE(m.inMenuLoop());
    EXPECT_FALSE(m.dropped());
    EXPECT_TRUE(m.keyDown('A').consumed);  // open: every key is the menu's
    m.keyDown(kAlt);
    m.keyUp(kAlt);
    EXPECT_FALSE(m.inMenuLoop());  // Alt again leaves

    // Alt with another key between press and release opens nothing (Alt+Enter).
    m.keyDown(kAlt);
    // Tells the menu that something else arrived while Alt was held, which cancels the opening on
    // release.
    m.otherInput();
    m.keyUp(kAlt);
    EXPECT_FALSE(m.inMenuLoop());
}

TEST(MenuState, Mouse) {
    MenuState m;
    m.pressTitle(0);
    EXPECT_TRUE(m.dropped());
    EXPECT_EQ(m.selectedItem(), 0);
    // While a menu is dropped, moving over another title switches to it without a click.
    m.hoverTitle(1);
    EXPECT_EQ(m.selectedTitle(), 1);
    // Back to the first menu, the one with a separator at index 3.
    m.hoverTitle(0);
    m.hoverItem(3);  // the separator is never selected
    EXPECT_EQ(m.selectedItem(), 0);
    // Choosing the separator gives no command and keeps the menu open.
    EXPECT_EQ(m.chooseItem(3).command, 0);
    EXPECT_TRUE(m.inMenuLoop());
    m.hoverItem(4);
    EXPECT_EQ(m.chooseItem(4).command, kCommandExit);
    EXPECT_FALSE(m.inMenuLoop());

    m.pressTitle(1);
    m.pressTitle(1);  // the open title again closes
    EXPECT_FALSE(m.inMenuLoop());
    m.pressTitle(0);
    // The press that closes the menu is consumed; with nothing open, the same press is left to the
    // program.
    EXPECT_TRUE(m.pressOutside().consumed);
    EXPECT_FALSE(m.inMenuLoop());
    EXPECT_FALSE(m.pressOutside().consumed);
    EXPECT_EQ(m.chooseItem(0).command, 0);  // nothing dropped
}

TEST(MenuResource, TheTextsOfMenu141) {
    ASSERT_EQ(kMenu141Count, 2u);
    EXPECT_STREQ(kMenu141[0].text, "ファイル");
    EXPECT_STREQ(kMenu141[1].text, "その他");
    ASSERT_EQ(kMenu141[0].itemCount, 5u);
    EXPECT_STREQ(kFileMenuItems[0].text, "ZKＶ ( リアルタイムムービー )");
    EXPECT_STREQ(kFileMenuItems[1].text, "MID ( MCI )");
    EXPECT_STREQ(kFileMenuItems[2].text, "MID ( DirectMusic )");
    // A null text marks the separator.
    EXPECT_EQ(kFileMenuItems[3].text, nullptr);
    EXPECT_STREQ(kFileMenuItems[4].text, "終了");
    EXPECT_STREQ(kOtherMenuItems[0].text, "最新版のダウンロードはこちらへ");
    EXPECT_EQ(kFileMenuItems[0].command, 40012);
    EXPECT_EQ(kFileMenuItems[1].command, 40013);
    EXPECT_EQ(kFileMenuItems[2].command, 40014);
    EXPECT_EQ(kFileMenuItems[4].command, 40007);
    EXPECT_EQ(kOtherMenuItems[0].command, 40010);
}

}  // namespace
}  // namespace qv
