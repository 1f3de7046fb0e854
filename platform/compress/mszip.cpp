#include "platform/compress/mszip.h"

#include <zlib.h>

#include "platform/bytes/byte_reader.h"

namespace qv {
namespace {

constexpr std::size_t kMaxInflated = 256u << 20;  // no real mesh file comes near this

}  // namespace

bool inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out, std::string& error) {
    ByteReader file(in);
    // The stated size (of the whole file) sizes the buffer, within what the blocks could hold.
    const std::uint32_t total = file.u32();
    if (file.failed()) {
        error = "compressed file without its size";
        return false;
    }
    out.reserve(std::min<std::size_t>(total, in.size() * 64 + 65536));
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        error = "inflate could not start";
        return false;
    }
    bool ok = true;
    while (!file.atEnd()) {
        if (!file.holds(1, 6)) {
            error = "compressed block header cut short";
            ok = false;
            break;
        }
        const std::size_t inflated = file.u16();
        const std::size_t stored = file.u16();
        // The stored size counts the "CK" signature in front of the deflate stream.
        ByteReader block = file.sub(stored);
        if (stored < 2 || block.failed() || block.u8() != 'C' || block.u8() != 'K') {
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
        zs.next_in = const_cast<Bytef*>(block.pointer());
        zs.avail_in = static_cast<uInt>(block.remaining());
        zs.next_out = target;
        zs.avail_out = static_cast<uInt>(inflated);
        const int r = inflate(&zs, Z_FINISH);
        if (r != Z_STREAM_END || zs.avail_out != 0) {
            error = "compressed block does not inflate to its size";
            ok = false;
            break;
        }
    }
    inflateEnd(&zs);
    return ok;
}

}  // namespace qv
