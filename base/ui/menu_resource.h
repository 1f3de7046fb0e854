#pragma once
// Menu 141 of the main window: its titles, items and command numbers, as the menu bar draws them.
#include <cstddef>

namespace qv {

enum MenuCommand : int {
    kCommandExit = 40007,
    kCommandWebPage = 40010,
    kCommandOpenMovie = 40012,
    kCommandMidiMci = 40013,
    kCommandMidiDirectMusic = 40014,
};

struct MenuItem {
    const char* text;  // UTF-8; null for a separator
    int command;
};

struct MenuTitle {
    const char* text;
    const MenuItem* items;
    std::size_t itemCount;
};

inline constexpr MenuItem kFileMenuItems[] = {
    {"ZKＶ ( リアルタイムムービー )", kCommandOpenMovie},
    {"MID ( MCI )", kCommandMidiMci},
    {"MID ( DirectMusic )", kCommandMidiDirectMusic},
    {nullptr, 0},
    {"終了", kCommandExit},
};
inline constexpr MenuItem kOtherMenuItems[] = {
    {"最新版のダウンロードはこちらへ", kCommandWebPage},
};
inline constexpr MenuTitle kMenu141[] = {
    {"ファイル", kFileMenuItems, sizeof kFileMenuItems / sizeof kFileMenuItems[0]},
    {"その他", kOtherMenuItems, sizeof kOtherMenuItems / sizeof kOtherMenuItems[0]},
};
inline constexpr std::size_t kMenu141Count = sizeof kMenu141 / sizeof kMenu141[0];

}  // namespace qv
