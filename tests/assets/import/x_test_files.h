/*
 * Builds the bytes of .x files in memory and writes them to a scratch folder for an importer to
 * read. BinaryX appends tokens through chained calls; file() puts a header in front for the plain
 * binary form, while body() hands the bare tokens to compress(), which adds its own header and
 * block framing. Nothing checks the nesting or meaning of the tokens, so a test can build broken
 * files as easily as good ones. tempFolder() and writeFile() then turn the bytes into a path.
 */
#pragma once
// Builders of small .x files for the X tests: the text form as written, the same content in the
// binary token form, and the compressed forms in MSZIP blocks.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace qv::xtest {

// Binary token stream.
class BinaryX {
public:
    // doubles changes only how floats() stores its values. The default header of file() announces
    // 32-bit floats, so a builder made with true needs a header that says 0064.
    explicit BinaryX(bool doubles = false) : doubles_(doubles) {}
    // The length is a 32-bit count with no terminator after the text: name("Mesh") gives 2 + 4 + 4
    // = 10 bytes. string() differs by its closing token.
    BinaryX& name(const std::string& s) { return token(1).u32(static_cast<std::uint32_t>(s.size())).raw(s); }
    BinaryX& string(const std::string& s) { return token(2).u32(static_cast<std::uint32_t>(s.size())).raw(s).token(0x14); }
    BinaryX& integer(std::uint32_t v) { return token(3).u32(v); }
    BinaryX& ints(std::initializer_list<std::uint32_t> v) { return ints(std::vector<std::uint32_t>(v)); }
    BinaryX& ints(const std::vector<std::uint32_t>& v) {
        token(6).u32(static_cast<std::uint32_t>(v.size()));
        for (std::uint32_t x : v) u32(x);
        return *this;
    }
    BinaryX& floats(std::initializer_list<double> v) { return floats(std::vector<double>(v)); }
    // The count is the number of values, not of bytes or words, so it is the same for both widths.
    BinaryX& floats(const std::vector<double>& v) {
        token(7).u32(static_cast<std::uint32_t>(v.size()));
        for (double x : v) {
            if (doubles_) {
                // memcpy takes the bit pattern without breaking the aliasing rules. The low half
                // goes first: 1.0 becomes the words 0 and 0x3FF00000.
                std::uint64_t b;
                std::memcpy(&b, &x, 8);
                u32(static_cast<std::uint32_t>(b)).u32(static_cast<std::uint32_t>(b >> 32));
            } else {
                const float f = static_cast<float>(x);
                std::uint32_t b;
                std::memcpy(&b, &f, 4);
                u32(b);
            }
        }
        return *this;
    }
    // The bytes are filler. No length is written because a GUID always has 16 bytes.
    BinaryX& guid() {
        token(5);
        bytes_.append(16, '\x11');
        return *this;
    }
    BinaryX& open() { return token(0x0a); }
    BinaryX& close() { return token(0x0b); }
    // Shifting instead of copying memory gives low byte first on any host; u32() does the same.
    BinaryX& token(std::uint16_t t) {
        bytes_.push_back(static_cast<char>(t & 0xff));
        bytes_.push_back(static_cast<char>(t >> 8));
        return *this;
    }
    BinaryX& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        return *this;
    }
    BinaryX& raw(const std::string& s) {
        bytes_ += s;
        return *this;
    }
    // The header must be exactly 16 characters, since nothing pads or cuts it.
    std::string file(const char* header = "xof 0303bin 0032") const { return header + bytes_; }
    const std::string& body() const { return bytes_; }

private:
    bool doubles_;
    std::string bytes_;
};

// The compressed form of a file body: total size, then blocks of at most blockSize inflated bytes,
// each deflated with the blocks before it as its dictionary.
inline std::string compress(const std::string& header16, const std::string& body, std::size_t blockSize = 32768) {
    // header16 must already be 16 bytes long. The total counts it plus the inflated body, but not
    // this size field or the block heads: a body of 40000 bytes gives 40016.
    std::string out = header16;
    const std::uint32_t total = static_cast<std::uint32_t>(body.size() + 16);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((total >> (8 * i)) & 0xff));
    for (std::size_t at = 0; at < body.size(); at += blockSize) {
        // n is stored in 16 bits, so blockSize must stay below 65536; it must also be above 0, or
        // the loop would not advance. A body of 40000 bytes splits into 32768 and 7232.
        const std::size_t n = std::min(blockSize, body.size() - at);
        z_stream zs{};
        // Negative window bits select raw deflate without the zlib header and checksum, which is
        // what an MSZIP block holds.
        deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (at > 0) {
            // Deflate looks back at most 32768 bytes, so only the tail of the earlier body is
            // given. The dictionary has to be set before the first deflate call.
            const std::size_t dict = std::min<std::size_t>(at, 32768);
            deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(body.data() + at - dict), static_cast<uInt>(dict));
        }
        // deflateBound covers the worst case, which lets a single Z_FINISH call complete the
        // block.
        std::string packed(deflateBound(&zs, n) + 16, '\0');
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + at));
        zs.avail_in = static_cast<uInt>(n);
        zs.next_out = reinterpret_cast<Bytef*>(packed.data());
        zs.avail_out = static_cast<uInt>(packed.size());
        deflate(&zs, Z_FINISH);
        packed.resize(zs.total_out);
        deflateEnd(&zs);
        // The stored size includes the two bytes of "CK": 50 packed bytes are written as 52.
        const std::uint32_t stored = static_cast<std::uint32_t>(packed.size() + 2);
        out.push_back(static_cast<char>(n & 0xff));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(stored & 0xff));
        out.push_back(static_cast<char>(stored >> 8));
        out += "CK";
        out += packed;
    }
    return out;
}

// A folder of its own under the build's test-tmp.
inline std::filesystem::path tempFolder(const std::string& name) {
    const char* base = std::getenv("QV_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) /
                                ("x-" + name + "-" + std::to_string(::getpid()));
    // Starting empty also means that a second call with the same name in one process deletes the
    // files of the first. The process id in the name keeps parallel runs apart.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string writeFile(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
    const auto path = dir / name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

}  // namespace qv::xtest
