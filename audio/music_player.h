#pragma once
// Music and video media through the media player (the original's MCI window).
#include <string>

namespace qv {
class EngineContext;
// Stops what plays, opens the file and plays it; false when it cannot play.
bool mciPlay(EngineContext& engine, const std::string& sjisFileName, bool loop);
// Stops and closes what plays.
void mciStop(EngineContext& engine);
}  // namespace qv
