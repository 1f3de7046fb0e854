#pragma once
// The mixed sound between an export's passes and its output: the passes mix 1/60 s each, a frame carries
// exactly its own 1/fps s, which the passes up to its own may not have mixed yet (at 24 fps a frame lasts
// two and a half passes); the rest waits here for the next frame.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/result.h"
#include "tools/export/export_output.h"

namespace qv::tools {

class SoundQueue {
public:
    void add(const std::vector<float>& stereo) { waiting_.insert(waiting_.end(), stereo.begin(), stereo.end()); }
    std::size_t waitingFrames() const { return waiting_.size() / 2; }
    // Hands what is there of the samples up to `through` (counted from the start) to the output.
    Result handThrough(std::uint64_t through, ExportOutput& output) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(through > handed_ ? through - handed_ : 0, waitingFrames()));
        if (n == 0) return Result::success();
        Result added = output.addSound(waiting_.data(), n);
        waiting_.erase(waiting_.begin(), waiting_.begin() + std::ptrdiff_t(n * 2));
        handed_ += n;
        return added;
    }
    std::uint64_t handed() const { return handed_; }
    // Silence up to `through` where nothing more can be mixed.
    void padTo(std::uint64_t through) {
        const std::uint64_t have = handed_ + waitingFrames();
        if (through > have) waiting_.resize(waiting_.size() + std::size_t(through - have) * 2, 0.0f);
    }

private:
    std::vector<float> waiting_;
    std::uint64_t handed_ = 0;
};

}  // namespace qv::tools
