#pragma once
// A text held in a 256-byte field, as the engine's records store names: the bytes
// as they came from the file (Shift-JIS), always NUL-terminated, cut to 255 bytes.
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace qv {

template <std::size_t N = 256>
struct FixedText {
    std::array<char, N> bytes{};

    FixedText() = default;
    FixedText(std::string_view s) { assign(s); }

    void assign(std::string_view s) {
        const std::size_t n = s.size() < N - 1 ? s.size() : N - 1;
        if (n) std::memcpy(bytes.data(), s.data(), n);
        bytes[n] = '\0';
    }
    FixedText& operator=(std::string_view s) {
        assign(s);
        return *this;
    }
    const char* c_str() const { return bytes.data(); }
    std::size_t size() const { return std::strlen(bytes.data()); }
    bool empty() const { return bytes[0] == '\0'; }
    std::string str() const { return std::string(c_str()); }
    std::string_view view() const { return std::string_view(c_str()); }
    bool operator==(std::string_view s) const { return view() == s; }
};

using Text256 = FixedText<256>;

}  // namespace qv
