#pragma once
namespace qv {
class EngineContext;
namespace gfx {
class Device;
}
// Draws one frame into the device's back buffer: clear, light, the object pass, the 2D overlay, the texts
// and the fade. Never presents. Always returns 0.
int renderFrame(EngineContext& engine);
// The fade overlay's alpha for a renderer fade level: 255 - trunc(fade x 255), kept within 0..255.
int fadeAlpha(float fade);
// The default render-state block every scene begins with (the effect path's 2D pass too).
void applyDefaultRenderStates(gfx::Device& d);
}  // namespace qv
