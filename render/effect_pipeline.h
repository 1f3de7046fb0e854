#pragma once
// The 3D effect pipeline: the scene drawn through System/HLSL_3D.fx into the effect targets (shadow map,
// shadowed scene, depth-of-field scene, specular scene and bloom when bloom is on), blended into colour
// target 5.
namespace qv {

class EngineContext;

// Once per effect-path frame, inside the scene. Draws nothing when object slot 0 is empty or the effect
// is missing; leaves the device's render target and depth surface as it found them.
void RunEffectPipeline(EngineContext& engine);

// True when object slot `i` holds an object that is shown and whose model slot is not empty: the
// admission test of the object pass.
bool objectIsDrawn(EngineContext& engine, int i);

}  // namespace qv
