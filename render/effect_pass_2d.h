#pragma once
// The 2D effect pass: the 3D effect pipeline, its result (colour target 5) put on the back buffer as one
// full-screen quad through System/HLSL_2D.fx, and 96 x 96 previews of the targets down the left edge.
namespace qv {

class EngineContext;

// Once per effect-path frame, inside the scene. Draws nothing when object slot 0 is empty.
void RunEffectPass2D(EngineContext& engine);

// The effect-path frame: targets made when they must be, the scene begun, the 2D effect pass, the texts.
// False (nothing drawn, no scene begun) when HLSL_3D.fx is missing: the caller draws the fixed-function
// frame instead.
bool renderEffectFrame(EngineContext& engine);

}  // namespace qv
