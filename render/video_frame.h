#pragma once
namespace qv {
class EngineContext;
// Draws the media player's current video picture over the whole back buffer.
void drawVideoFrame(EngineContext& engine);
}  // namespace qv
