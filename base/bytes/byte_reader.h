#pragma once
// A bounded reader over a file held in memory. Every read checks what remains; a read past the end
// fails and leaves the reader failed (later reads give 0 and move nothing), so a loader can check once
// after a block of reads. Little-endian by default; the big-endian reads serve the IFF formats.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes/bit_copy.h"

namespace qv {

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const void* data, std::size_t size) : p_(static_cast<const std::uint8_t*>(data)), size_(size) {}
    explicit ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}
    explicit ByteReader(std::span<const std::uint8_t> bytes) : ByteReader(bytes.data(), bytes.size()) {}

    std::size_t remaining() const { return failed_ ? 0 : size_ - pos_; }
    std::size_t position() const { return pos_; }
    std::size_t size() const { return size_; }
    bool failed() const { return failed_; }
    bool atEnd() const { return remaining() == 0; }
    // True when `count` items of `itemBytes` bytes each are still in the file (no product that could
    // overflow is formed).
    bool holds(std::uint64_t count, std::uint64_t itemBytes) const {
        return !failed_ && (itemBytes == 0 || count <= (size_ - pos_) / itemBytes);
    }
    // Marks the reader failed, as a read past the end would (for a value found out of range).
    void fail() { failed_ = true; }

    bool skip(std::size_t n) {
        if (!take(n)) return false;
        pos_ += n;
        return true;
    }
    bool bytes(void* out, std::size_t n) {
        if (!take(n)) return false;
        if (n) std::memcpy(out, p_ + pos_, n);
        pos_ += n;
        return true;
    }
    const std::uint8_t* pointer() const { return p_ + pos_; }
    // The next n bytes as a reader of their own, which this one steps over; when fewer remain both
    // this reader and the one returned are failed.
    ByteReader sub(std::size_t n) {
        if (!take(n)) {
            ByteReader none;
            none.failed_ = true;
            return none;
        }
        ByteReader r(p_ + pos_, n);
        pos_ += n;
        return r;
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(le(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(le(2)); }
    std::int16_t i16() { return static_cast<std::int16_t>(le(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(le(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(le(4)); }
    std::uint64_t u64() { return le(8); }
    float f32() { return bitsAs<float>(u32()); }
    double f64() { return bitsAs<double>(u64()); }
    std::uint16_t u16be() { return static_cast<std::uint16_t>(be(2)); }
    std::uint32_t u32be() { return static_cast<std::uint32_t>(be(4)); }
    float f32be() { return bitsAs<float>(u32be()); }

    // Little-endian values at a place already checked with holds() (for tight loops over records).
    static std::uint32_t u32at(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    static std::uint16_t u16at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
    static std::int32_t le32(const std::uint8_t* p) { return static_cast<std::int32_t>(u32at(p)); }
    static std::int32_t le16(const std::uint8_t* p) { return static_cast<std::int32_t>(u16at(p)); }

private:
    bool take(std::size_t n) {
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            return false;
        }
        return true;
    }
    std::uint64_t le(std::size_t n) {
        if (!take(n)) return 0;
        std::uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p_ + pos_, n);
        } else {
            for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p_[pos_ + i]) << (8 * i);
        }
        pos_ += n;
        return v;
    }
    std::uint64_t be(std::size_t n) {
        if (!take(n)) return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) v = (v << 8) | p_[pos_ + i];
        pos_ += n;
        return v;
    }

    const std::uint8_t* p_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace qv
