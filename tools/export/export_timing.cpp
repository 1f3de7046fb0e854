#include "tools/export/export_timing.h"

namespace qv::tools {

long passForFrame(long frame, int fps) {
    if (frame < 1 || fps < 1) return 1;
    // 1 + round((frame - 1) x 60 / fps), halves down, in whole numbers.
    const std::int64_t twice = 2 * std::int64_t(frame - 1) * kPassesPerSecond + fps - 1;
    return 1 + long(twice / (2 * std::int64_t(fps)));
}

long framesWithinPasses(long passes, int fps) {
    if (passes < 1 || fps < 1) return 0;
    // The last frame k with passForFrame(k) <= passes; the search starts from the estimate below it.
    long k = long(std::int64_t(passes - 1) * fps / kPassesPerSecond);
    while (passForFrame(k + 1, fps) <= passes) ++k;
    return k;
}

std::uint64_t soundFramesThrough(long frames, int fps, int rate) {
    if (frames < 1 || fps < 1 || rate < 1) return 0;
    return std::uint64_t(frames) * std::uint64_t(rate) / std::uint64_t(fps);
}

std::uint64_t soundFramesOfPasses(long passes, int rate) {
    if (passes < 1 || rate < 1) return 0;
    return std::uint64_t(passes) * std::uint64_t(rate) / kPassesPerSecond;
}

}  // namespace qv::tools
