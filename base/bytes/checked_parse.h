#pragma once
// The base of our binary readers' parsers: a ByteReader over the file and the first failure met, with
// its kind. Later failures never replace the first, so the message names where the file went wrong.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes/byte_reader.h"
#include "base/result.h"

namespace qv {

// The first failure a parse meets. Later failures never replace it, so the message names where the
// file went wrong first. Parsers that are not byte readers (a token parser and what it feeds) share one.
class FirstFailure {
public:
    bool recorded() const { return !message_.empty(); }
    // Records a failure unless one is already recorded; false, for `return record(...)`.
    bool record(FailureKind kind, std::string message) {
        if (!recorded()) {
            message_ = std::move(message);
            kind_ = kind;
        }
        return false;
    }
    bool record(Result failure) { return failure.ok() ? false : record(failure.kind, std::move(failure.message)); }
    // The recorded failure, or `kind` with `message` when none is.
    Result orElse(FailureKind kind, const char* message) const {
        return recorded() ? Result::failure(kind_, message_) : Result::failure(kind, message);
    }
    // The recorded failure (success when none), leaving none recorded: a parser that reads its parts out
    // of order takes one part's failure aside and records it again after the part that comes first.
    Result take() {
        if (!recorded()) return Result::success();
        Result failure = Result::failure(kind_, std::move(message_));
        message_.clear();
        return failure;
    }

private:
    std::string message_;
    FailureKind kind_ = FailureKind::None;
};

class CheckedParse {
protected:
    CheckedParse(const void* data, std::size_t size) : in_(data, size) {}
    // A reader whose messages name its format ("TGA: file ends inside its header"): the prefix goes in
    // front of the failure the parse returns.
    CheckedParse(const void* data, std::size_t size, const char* prefix) : in_(data, size), prefix_(prefix) {}

    // The parse's result: success, or the first failure ("the file ends early" when nothing said more).
    Result result(bool ok) const {
        if (ok) return Result::success();
        Result failure = failure_.orElse(FailureKind::Truncated, "the file ends early");
        failure.message.insert(0, prefix_);
        return failure;
    }
    // Records a failure; `format` takes up to three long long values.
    bool fail(FailureKind kind, const char* format, long long a = 0, long long b = 0, long long c = 0) {
        if (!failure_.recorded()) {
            char text[200];
            std::snprintf(text, sizeof text, format, a, b, c);
            failure_.record(kind, text);
        }
        return false;
    }
    // Records a failure whose message is already made (one with texts in it, or in another language).
    bool failWith(FailureKind kind, std::string message) { return failure_.record(kind, std::move(message)); }
    bool failureRecorded() const { return failure_.recorded(); }
    FirstFailure& firstFailure() { return failure_; }
    // False, with the named part as the place, once the reader has run past the end.
    bool ended(const char* what) { return !in_.failed() || cutShort(what); }
    // The file is shorter than what its counts announce.
    bool cutShort(const char* what) {
        return failure_.record(FailureKind::Truncated, std::string("the file ends inside the ") + what);
    }
    // An index inside its pool of `pool` entries; an empty pool accepts index 0, which files without that
    // pool carry.
    bool poolIndex(std::int64_t value, std::size_t pool, const char* what, std::int64_t face) {
        if ((value >= 0 && static_cast<std::uint64_t>(value) < pool) || (pool == 0 && value == 0)) return true;
        char format[120];
        std::snprintf(format, sizeof format, "face %%lld names %s %%lld of a pool of %%lld", what);
        return fail(FailureKind::BadFormat, format, face, value, static_cast<long long>(pool));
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
    FirstFailure failure_;
    const char* prefix_ = "";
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
