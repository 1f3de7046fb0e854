#pragma once
// The one result of every reader and loader: what kind of failure, and a message that says why in
// words a user can act on (English, UTF-8). The tools print it; the engine turns it into the message
// box text its content expects.
#include <string>
#include <utility>

namespace qv {

enum class FailureKind {
    None,         // success
    NotFound,     // no such file
    Unreadable,   // the system refused to read it (the message carries the system's error text)
    BadFormat,    // not a file of this format, or damaged
    Truncated,    // shorter than its own counts say
    TooOld,       // a version older than the oldest supported
    TooNew,       // a version newer than the newest supported
    TooLarge,     // beyond a limit of the format or of this runtime
    Unsupported,  // a valid file using something not built
    NoDevice,     // needs a device and there is none
};

struct [[nodiscard]] Result {
    FailureKind kind = FailureKind::None;
    std::string message;

    static Result success() { return {}; }
    static Result failure(FailureKind kind, std::string message) { return {kind, std::move(message)}; }
    bool ok() const { return kind == FailureKind::None; }
    explicit operator bool() const { return ok(); }
};

// The name of a failure kind as the tools' JSON prints it ("bad-format", ...).
inline const char* failureKindName(FailureKind kind) {
    switch (kind) {
        case FailureKind::None: return "none";
        case FailureKind::NotFound: return "not-found";
        case FailureKind::Unreadable: return "unreadable";
        case FailureKind::BadFormat: return "bad-format";
        case FailureKind::Truncated: return "truncated";
        case FailureKind::TooOld: return "too-old";
        case FailureKind::TooNew: return "too-new";
        case FailureKind::TooLarge: return "too-large";
        case FailureKind::Unsupported: return "unsupported";
        case FailureKind::NoDevice: return "no-device";
    }
    return "unknown";
}

}  // namespace qv
