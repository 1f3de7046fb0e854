#pragma once
// The engine's time in an export: the world runs 60 passes a second whatever the output's rate, and each
// output frame shows the pass whose time is nearest its own (every second pass at 30 fps; at 24 fps
// passes 1, 3, 6, 8, 11, ...), so a movie lasts as long at every rate and the music keeps its tempo.
#include <cstdint>

namespace qv::tools {

inline constexpr int kPassesPerSecond = 60;

// The pass (counted from 1, pass p at (p - 1) / 60 s) that output frame `frame` (from 1, at
// (frame - 1) / fps s) shows; a tie goes to the earlier pass, so that N seconds of passes hold N
// seconds of frames at every rate.
long passForFrame(long frame, int fps);
// The output frames whose passes lie within the first `passes` passes.
long framesWithinPasses(long passes, int fps);
// The sound frames at `rate` that the first `frames` output frames carry: exactly their time.
std::uint64_t soundFramesThrough(long frames, int fps, int rate);
// The sound frames mixed by the end of pass `pass`.
std::uint64_t soundFramesOfPasses(long passes, int rate);

}  // namespace qv::tools
