#pragma once
// The base of our binary readers' parsers: a ByteReader over the file and the first failure met, with
// its kind. Later failures never replace the first, so the message names where the file went wrong.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/result.h"

namespace qv {

class CheckedParse {
protected:
    CheckedParse(const void* data, std::size_t size) : in_(data, size) {}

    // The parse's result: success, or the first failure ("the file ends early" when nothing said more).
    Result result(bool ok) const {
        if (ok) return Result::success();
        return Result::failure(kind_, why_.empty() ? "the file ends early" : why_);
    }
    // Records a failure; `format` takes up to three long long values.
    bool fail(FailureKind kind, const char* format, long long a = 0, long long b = 0, long long c = 0) {
        if (why_.empty()) {
            char text[200];
            std::snprintf(text, sizeof text, format, a, b, c);
            why_ = text;
            kind_ = kind;
        }
        return false;
    }
    // False, with the named part as the place, once the reader has run past the end.
    bool ended(const char* what) { return !in_.failed() || cutShort(what); }
    // The file is shorter than what its counts announce.
    bool cutShort(const char* what) {
        if (why_.empty()) {
            why_ = std::string("the file ends inside the ") + what;
            kind_ = FailureKind::Truncated;
        }
        return false;
    }
    // A count within 0..capacity.
    bool count(std::int64_t value, std::int64_t capacity, const char* what) {
        if (value >= 0 && value <= capacity) return true;
        char format[120];
        std::snprintf(format, sizeof format, "%s count %%lld is outside 0..%%lld", what);
        return fail(value < 0 ? FailureKind::BadFormat : FailureKind::TooLarge, format, value, capacity);
    }
    // `n` records of `bytes` bytes each are still in the file.
    bool holds(std::uint64_t n, std::uint64_t bytes, const char* what) {
        if (in_.holds(n, bytes)) return true;
        char format[120];
        std::snprintf(format, sizeof format, "%s count %%lld is more than the rest of the file holds", what);
        return fail(FailureKind::Truncated, format, static_cast<long long>(n));
    }
    // A text of an int32 byte count (0..255) and its bytes.
    bool string(std::string& out, const char* what) {
        const std::int32_t n = in_.i32();
        if (!ended(what)) return false;
        if (n < 0 || n > 255) {
            char format[120];
            std::snprintf(format, sizeof format, "a %s name of %%lld bytes (at most 255)", what);
            return fail(FailureKind::BadFormat, format, n);
        }
        if (!in_.holds(static_cast<std::uint64_t>(n), 1)) return cutShort(what);
        out.assign(reinterpret_cast<const char*>(in_.pointer()), static_cast<std::size_t>(n));
        in_.skip(static_cast<std::size_t>(n));
        return true;
    }

    // The motion table of the engine's 2D formats: per entry an int32 "defined" flag, then for a
    // defined entry its name and its length in frames. `Motion` has `defined`, `name` and `length`.
    template <class Motion>
    bool motionEntries(std::vector<Motion>& motions, std::int64_t n) {
        for (std::int64_t m = 0; m < n; ++m) {
            Motion& motion = motions[static_cast<std::size_t>(m)];
            motion.defined = in_.i32();
            if (!ended("motions")) return false;
            if (motion.defined != 1) continue;
            if (!string(motion.name, "motion")) return false;
            motion.length = in_.i32();
            if (!ended("motions")) return false;
        }
        return true;
    }

    ByteReader in_;

private:
    std::string why_;
    FailureKind kind_ = FailureKind::Truncated;
};

// The 3-byte magic and the int32 version that start each of the engine's own formats; a failure names
// the format ("not a ZKA file (no "ZKA" at the start)").
inline Result readMagicAndVersion(const void* data, std::size_t size, const char (&magic)[4], std::int32_t& version) {
    ByteReader in(data, size);
    char found[3] = {};
    in.bytes(found, 3);
    version = in.i32();
    if (in.failed() || found[0] != magic[0] || found[1] != magic[1] || found[2] != magic[2])
        return Result::failure(FailureKind::BadFormat,
                               std::string("not a ") + magic + " file (no \"" + magic + "\" at the start)");
    return Result::success();
}

}  // namespace qv
