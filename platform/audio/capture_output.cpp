/*
 * Turns float stereo into a 16-bit WAV whose length follows the clock values given to
 * framesWanted(), not the time a run takes. create() writes a header with zero sizes, submit()
 * appends samples after it, and finish() goes back to fill in the real sizes and commits the file.
 * written_ ties them together: it tells framesWanted() what is already covered and finish() how
 * much data to state.
 */
#include "platform/audio/capture_output.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;
// The RIFF size field holds 36 + dataBytes in 32 bits, so data within this limit cannot wrap it.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

void header(std::uint8_t* h, std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 2);
    put32(h + 24, CaptureOutput::kRate);
    put32(h + 28, CaptureOutput::kRate * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

}  // namespace

Result CaptureOutput::create(const std::string& path, std::unique_ptr<CaptureOutput>& out) {
    out.reset(new CaptureOutput);
    out->path_ = path;
    if (Result opened = out->file_.open(path); !opened) {
        out.reset();
        return opened;
    }
    out->open_ = true;
    std::uint8_t h[kHeaderBytes];
    header(h, 0);
    if (Result written = out->file_.write(std::string_view(reinterpret_cast<const char*>(h), sizeof h)); !written) {
        out.reset();
        return written;
    }
    return Result::success();
}

std::size_t CaptureOutput::framesWanted(double nowMs) {
    if (!started_) {
        started_ = true;
        originMs_ = nowMs;
    }
    const double elapsed = nowMs - originMs_;
    if (elapsed <= 0) return 0;
    // Due frames are counted from the origin, not from the last call, so rounding does not build
    // up: 10 ms gives 441 frames, 15 ms gives floor(661.5) = 661, so 220 more, and 20 ms gives
    // 882, so 221 more.
    const auto due = static_cast<std::uint64_t>(std::floor(elapsed * kRate / 1000.0));
    return due > written_ ? static_cast<std::size_t>(due - written_) : 0;
}

void CaptureOutput::submit(const float* interleaved, std::size_t frames) {
    if (!open_ || full_ || frames == 0) return;
    if ((written_ + frames) * 4 > kMaxDataBytes) {
        full_ = true;  // a WAV file ends at 4 GB: what came before is kept
        return;
    }
    std::vector<std::uint8_t> bytes(frames * 4);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        float v = interleaved[i];
        // Clamped first, since a louder mix would not fit in 16 bits; 1.0 becomes 32767 and -1.0
        // becomes -32767.
        v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
        const auto s = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
        put16(&bytes[i * 2], static_cast<std::uint16_t>(s));
    }
    // A failed write sticks in the writer and is reported by finish().
    if (file_.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) written_ += frames;
}

Result CaptureOutput::finish() {
    if (!open_) return Result::failure(FailureKind::Unreadable, path_ + ": the capture was already finished");
    // Cleared before any write, so a second finish() is refused even when this one fails.
    open_ = false;
    std::uint8_t h[kHeaderBytes];
    header(h, static_cast<std::uint32_t>(written_ * 4));
    if (Result r = file_.writeAt(0, std::string_view(reinterpret_cast<const char*>(h), sizeof h)); !r) return r;
    return file_.commit();
}

}  // namespace qv
