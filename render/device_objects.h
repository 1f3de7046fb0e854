#pragma once
namespace qv {
class EngineContext;
// The device is lost or about to be reset: every object the renderer made on it goes (the text font
// and its atlas; the effects and their targets once the effect path draws) and is made again lazily
// by the next frame that needs it.
void releaseRendererDeviceObjects(EngineContext& engine);
}  // namespace qv
