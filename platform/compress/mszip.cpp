/*
 * Inflates data that opens with its 32-bit inflated size and goes on as a chain of blocks, each
 * with two sizes, a signature and a raw deflate stream. Each block is appended to out, whose tail
 * serves as the dictionary for the next one. Errors leave the loop by break so that inflateEnd()
 * still runs; blocks inflated before the error stay in out.
 */
#include "platform/compress/zlib_compression.h"

#include <zlib.h>

#include "base/bytes/byte_reader.h"

namespace qv {
namespace {

constexpr std::size_t kMaxInflated = 256u << 20;  // no real mesh file comes near this

}  // namespace

Result inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out) {
    using enum FailureKind;
    ByteReader file(in);
    // The stated size (of the whole file) sizes the buffer, within what the blocks could hold.
    const std::uint32_t total = file.u32();
    if (file.failed()) return Result::failure(Truncated, "compressed file without its size");
    // A false size cannot reserve much: 1000 input bytes allow at most 64000 + 65536 = 129536.
    out.reserve(std::min<std::size_t>(total, in.size() * 64 + 65536));
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return Result::failure(Unreadable, "inflate could not start");
    Result result;
    while (!file.atEnd()) {
        if (!file.holds(1, 6)) {
            result = Result::failure(Truncated, "compressed block header cut short");
            break;
        }
        const std::size_t inflated = file.u16();
        const std::size_t stored = file.u16();
        // The stored size counts the "CK" signature in front of the deflate stream.
        ByteReader block = file.sub(stored);
        if (stored < 2 || block.failed() || block.u8() != 'C' || block.u8() != 'K') {
            result = Result::failure(BadFormat, "bad compressed block");
            break;
        }
        if (out.size() + inflated > kMaxInflated) {
            result = Result::failure(TooLarge, "compressed file inflates past the limit");
            break;
        }
        // Blocks are separate deflate streams, yet their matches may reach back into earlier
        // blocks, hence a reset and then the last 32 KB of output as history. zlib copies the
        // dictionary, so the pointer need not outlive grow().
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
        // Both must hold: the stream has ended, and it filled exactly the stated size.
        if (r != Z_STREAM_END || zs.avail_out != 0) {
            result = Result::failure(BadFormat, "compressed block does not inflate to its size");
            break;
        }
    }
    inflateEnd(&zs);
    return result;
}

}  // namespace qv
