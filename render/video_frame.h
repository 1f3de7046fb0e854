#pragma once
namespace qv {
class EngineContext;
// A frame that is only the media player's video picture (the scene is not drawn while it plays).
void drawVideoFrame(EngineContext& engine);
// The video picture over the whole back buffer, inside a scene: the media window covers the 3D view.
void drawVideoPicture(EngineContext& engine);
}  // namespace qv
