/*
 * Assembles an object file in memory, big-endian. Each chained call appends one finished chunk to
 * a shared string, so chunks stand in the file in call order, and build() puts the FORM header in
 * front. The static helpers return bytes without touching that string, which lets a test nest them
 * or hand them to raw(). Contents are not checked, so incomplete and damaged files can be built as
 * easily as good ones.
 */
#pragma once
// Builds LightWave object files of the early layout for the tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qv::testing_support {

class LwoBuilder {
public:
    static std::string be32(std::uint32_t v) {
        return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    static std::string be16(std::uint16_t v) { return {char(v >> 8), char(v)}; }
    static std::string f32(float f) {
        std::uint32_t u;
        static_assert(sizeof u == sizeof f);
        __builtin_memcpy(&u, &f, 4);
        return be32(u);
    }
    // A zero-terminated name padded to an even length.
    static std::string name(const std::string& n) {
        // The terminator counts towards the length: "S" gives 2 bytes as it is, "AB" gives 3 and
        // is padded to 4.
        std::string s = n + '\0';
        if (s.size() % 2) s += '\0';
        return s;
    }
    static std::string chunk(const std::string& tag, const std::string& body) { return tag + be32(body.size()) + body; }
    // The size has 16 bits here against 32 in chunk(), so a body may hold at most 65535 bytes.
    static std::string sub(const std::string& tag, const std::string& body) { return tag + be16(body.size()) + body; }

    LwoBuilder& points(std::initializer_list<std::initializer_list<float>> pts) {
        std::string body;
        for (auto p : pts)
            for (float c : p) body += f32(c);
        chunks_ += chunk("PNTS", body);
        return *this;
    }
    LwoBuilder& surfaces(std::initializer_list<std::string> names) {
        std::string body;
        for (const auto& n : names) body += name(n);
        chunks_ += chunk("SRFS", body);
        return *this;
    }
    // Values as they stand in the POLS chunk: count, indices, surface, ...
    LwoBuilder& polygons(std::initializer_list<int> values) {
        std::string body;
        // Negative values keep their low 16 bits: -2 is stored as FF FE.
        for (int v : values) body += be16(static_cast<std::uint16_t>(v));
        chunks_ += chunk("POLS", body);
        return *this;
    }
    LwoBuilder& surf(const std::string& n, const std::string& subChunks) {
        chunks_ += chunk("SURF", name(n) + subChunks);
        return *this;
    }
    static std::string colr(int r, int g, int b) { return sub("COLR", std::string{char(r), char(g), char(b), 0}); }
    LwoBuilder& raw(const std::string& bytes) {
        chunks_ += bytes;
        return *this;
    }
    // The 4 added bytes are the LWOB tag, which the FORM size covers.
    std::string build() const { return "FORM" + be32(chunks_.size() + 4) + "LWOB" + chunks_; }

private:
    std::string chunks_;
};

}  // namespace qv::testing_support
