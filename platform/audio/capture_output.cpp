#include "platform/audio/capture_output.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace qv {

namespace {

constexpr std::uint32_t kHeaderBytes = 44;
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
    out->temporary_ = path + ".partial-" + std::to_string(::getpid());
    out->file_ = std::fopen(out->temporary_.c_str(), "wb");
    if (!out->file_) {
        Result failure = Result::failure(FailureKind::Unreadable, out->temporary_ + ": " + std::strerror(errno));
        out.reset();
        return failure;
    }
    std::uint8_t h[kHeaderBytes];
    header(h, 0);
    if (std::fwrite(h, 1, sizeof h, out->file_) != sizeof h) out->failed_ = true;
    return Result::success();
}

CaptureOutput::~CaptureOutput() {
    if (file_) {
        std::fclose(file_);
        std::remove(temporary_.c_str());
    }
}

std::size_t CaptureOutput::framesWanted(double nowMs) {
    if (!started_) {
        started_ = true;
        originMs_ = nowMs;
    }
    const double elapsed = nowMs - originMs_;
    if (elapsed <= 0) return 0;
    const auto due = static_cast<std::uint64_t>(std::floor(elapsed * kRate / 1000.0));
    return due > written_ ? static_cast<std::size_t>(due - written_) : 0;
}

void CaptureOutput::submit(const float* interleaved, std::size_t frames) {
    if (!file_ || failed_ || frames == 0) return;
    if ((written_ + frames) * 4 > kMaxDataBytes) {
        failed_ = true;  // a WAV file ends at 4 GB
        return;
    }
    std::vector<std::uint8_t> bytes(frames * 4);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        float v = interleaved[i];
        v = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
        const auto s = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
        put16(&bytes[i * 2], static_cast<std::uint16_t>(s));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    written_ += frames;
}

Result CaptureOutput::finish() {
    if (!file_) return Result::failure(FailureKind::Unreadable, path_ + ": the capture was already finished");
    std::uint8_t h[kHeaderBytes];
    header(h, static_cast<std::uint32_t>(written_ * 4));
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h &&
              std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (!ok || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(temporary_.c_str());
        return Result::failure(FailureKind::Unreadable, path_ + ": the capture could not be written (" + why + ")");
    }
    return Result::success();
}

}  // namespace qv
