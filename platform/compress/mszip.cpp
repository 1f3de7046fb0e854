#include "platform/compress/mszip.h"

#include <zlib.h>

namespace qv {
namespace {

constexpr std::size_t kMaxInflated = 256u << 20;  // no real mesh file comes near this

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out, std::string& error) {
    if (in.size() < 4) {
        error = "compressed file without its size";
        return false;
    }
    // The stated size (of the whole file) sizes the buffer, within what the blocks could hold.
    const std::uint32_t total = le32(in.data());
    out.reserve(std::min<std::size_t>(total, in.size() * 64 + 65536));
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        error = "inflate could not start";
        return false;
    }
    std::size_t p = 4;
    bool ok = true;
    while (p < in.size()) {
        if (in.size() - p < 6) {
            error = "compressed block header cut short";
            ok = false;
            break;
        }
        const std::size_t inflated = le16(in.data() + p);
        const std::size_t stored = le16(in.data() + p + 2);
        if (stored < 2 || stored > in.size() - p - 4 || in[p + 4] != 'C' || in[p + 5] != 'K') {
            error = "bad compressed block";
            ok = false;
            break;
        }
        if (out.size() + inflated > kMaxInflated) {
            error = "compressed file inflates past the limit";
            ok = false;
            break;
        }
        inflateReset(&zs);
        if (out.size() > 0) {
            const std::size_t dict = std::min<std::size_t>(out.size(), 32768);
            inflateSetDictionary(&zs, out.data() + out.size() - dict, static_cast<uInt>(dict));
        }
        std::uint8_t* target = out.grow(inflated);
        zs.next_in = const_cast<Bytef*>(in.data() + p + 6);
        zs.avail_in = static_cast<uInt>(stored - 2);
        zs.next_out = target;
        zs.avail_out = static_cast<uInt>(inflated);
        const int r = inflate(&zs, Z_FINISH);
        if (r != Z_STREAM_END || zs.avail_out != 0) {
            error = "compressed block does not inflate to its size";
            ok = false;
            break;
        }
        p += 4 + stored;
    }
    inflateEnd(&zs);
    return ok;
}

}  // namespace qv
