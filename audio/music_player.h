#pragma once
// Music and video media through the media player (the original's MCI window).
#include <string>

namespace qv {
class EngineContext;
// Stops what plays, opens the file and plays it; false when it cannot play.
bool mciPlay(EngineContext& engine, const std::string& sjisFileName, bool loop);
// Stops and closes what plays.
void mciStop(EngineContext& engine);
// The player's "stopped" notification, delivered with the window messages: a looping file starts
// again at once, any other is closed. Does nothing while no notification waits.
void dispatchMusicEnd(EngineContext& engine);
}  // namespace qv
