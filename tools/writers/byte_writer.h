#pragma once
// Little-endian bytes as the engine's own formats store them; texts are an int32 byte count and the
// bytes without terminator.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qv::tools {

struct ByteWriter {
    std::string bytes;
    void raw(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
    void u8(std::uint32_t v) { bytes.push_back(static_cast<char>(v & 0xFF)); }
    // Each value goes in as one append of its little-endian bytes.
    void u16(std::uint32_t v) {
        const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
        bytes.append(b, 2);
    }
    void i32(std::int64_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                           static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
        bytes.append(b, 4);
    }
    void f32(float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        i32(u);
    }
    void text(std::string_view s) {
        i32(static_cast<std::int64_t>(s.size()));
        raw(s.data(), s.size());
    }
};

}  // namespace qv::tools
