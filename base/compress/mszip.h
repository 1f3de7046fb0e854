#pragma once
// MSZIP, the compression of DirectX's compressed X files (and of cabinets): an uint32 total size, then
// blocks of an uint16 inflated size, an uint16 stored size (counting the "CK" that follows) and a raw
// deflate stream whose dictionary is the output of the blocks before it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "base/result.h"

namespace qv {

// Inflated bytes; grown without clearing, since every byte is written by inflate before it is read.
class InflatedBytes {
public:
    std::uint8_t* grow(std::size_t n) {
        if (n > capacity_ - size_) {
            const std::size_t capacity = std::max(capacity_ * 2, size_ + n);
            auto bigger = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[capacity]);
            if (size_) std::memcpy(bigger.get(), bytes_.get(), size_);
            bytes_ = std::move(bigger);
            capacity_ = capacity;
        }
        std::uint8_t* at = bytes_.get() + size_;
        size_ += n;
        return at;
    }
    void reserve(std::size_t n) {
        if (n > capacity_) {
            const std::size_t used = size_;
            grow(n - size_);
            size_ = used;
        }
    }
    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The platform's inflater.
class Compression {
public:
    virtual ~Compression() = default;
    // Inflates every block of `in` onto `out`; fails, saying why, on a damaged stream or one that
    // would inflate past 256 MiB.
    virtual Result inflateMsZip(std::span<const std::uint8_t> in, InflatedBytes& out) = 0;
};

// What a caller without an inflater says.
inline constexpr const char* kNoInflater = "compressed files need an inflater, which this program does not have";

}  // namespace qv
