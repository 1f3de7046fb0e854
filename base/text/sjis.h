#pragma once
// Shift-JIS (CP932) <-> UTF-8 at the edges: content carries Shift-JIS, the machine speaks UTF-8.
#include <string>
#include <string_view>

namespace qv {

// Bytes that do not convert are replaced by '?'; never fails.
std::string sjisToUtf8(std::string_view sjis);
std::string utf8ToSjis(std::string_view utf8);
bool isValidUtf8(std::string_view text);

// The first byte of a two-byte Shift-JIS character.
inline bool isSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace qv
