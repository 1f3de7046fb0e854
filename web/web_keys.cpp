/*
 * Turns a browser key name into a Windows virtual-key number by trying the computed ranges first
 * (letters, digits, function keys, keypad digits) and then a table of names. The number parser
 * takes nothing but digits after its prefix, so a name such as "NumpadEnter" fails there and is
 * found in the table. No state is kept between calls.
 */
#include "web/web_keys.h"

#include <array>
#include <utility>

namespace qv::web {

namespace {

// Gives -1 when the prefix differs, nothing follows it or a non-digit does. The n > 99 test comes
// before the multiplication, so the result stops at 999 and a long run of digits cannot overflow.
int numberAfter(std::string_view code, std::string_view prefix) {
    if (code.size() <= prefix.size() || code.substr(0, prefix.size()) != prefix) return -1;
    int n = 0;
    for (char c : code.substr(prefix.size())) {
        if (c < '0' || c > '9' || n > 99) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

constexpr std::array<std::pair<std::string_view, int>, 43> kNamedKeys{{
    {"Backspace", 0x08}, {"Tab", 0x09}, {"Enter", 0x0D}, {"NumpadEnter", 0x0D},
    {"ShiftLeft", 0x10}, {"ShiftRight", 0x10}, {"ControlLeft", 0x11}, {"ControlRight", 0x11},
    {"AltLeft", 0x12}, {"AltRight", 0x12}, {"Pause", 0x13}, {"CapsLock", 0x14}, {"Escape", 0x1B},
    {"Space", 0x20}, {"PageUp", 0x21}, {"PageDown", 0x22}, {"End", 0x23}, {"Home", 0x24},
    {"ArrowLeft", 0x25}, {"ArrowUp", 0x26}, {"ArrowRight", 0x27}, {"ArrowDown", 0x28},
    {"Insert", 0x2D}, {"Delete", 0x2E}, {"NumpadMultiply", 0x6A}, {"NumpadAdd", 0x6B},
    {"NumpadSubtract", 0x6D}, {"NumpadDecimal", 0x6E}, {"NumpadDivide", 0x6F},
    {"Semicolon", 0xBA}, {"Equal", 0xBB}, {"Comma", 0xBC}, {"Minus", 0xBD}, {"Period", 0xBE},
    {"Slash", 0xBF}, {"Backquote", 0xC0}, {"BracketLeft", 0xDB}, {"Backslash", 0xDC},
    {"BracketRight", 0xDD}, {"Quote", 0xDE}, {"IntlYen", 0xDC}, {"IntlRo", 0xE2}, {"ContextMenu", 0x5D},
}};

}  // namespace

int virtualKeyOfCode(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    // "F5" gives 0x70 + 5 - 1 = 0x74; "F25" is out of range and ends as 0.
    if (const int f = numberAfter(code, "F"); f >= 1 && f <= 24) return 0x70 + f - 1;
    if (const int n = numberAfter(code, "Numpad"); n >= 0 && n <= 9) return 0x60 + n;
    for (const auto& [name, key] : kNamedKeys)
        if (name == code) return key;
    return 0;
}

}  // namespace qv::web
