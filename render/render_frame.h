#pragma once
namespace qv {
class Engine;
// Draws one frame into the device's back buffer (between BeginScene and EndScene).
void renderFrame(Engine& engine);
}  // namespace qv
