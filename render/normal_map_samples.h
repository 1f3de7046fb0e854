#pragma once
// Shading types 5 and 6 draw, in place of the model, one of two engine-wide normal-mapping showcases
// read from the data folder: the teapot of the folder Bump (type 5, its effect Bump.fx) and the ground
// of the folder BumpGround (type 6, the effect of effect slot 4). Each is loaded at its first use and
// drawn from the next; every model of the type draws the same showcase.

namespace qv {

class EngineContext;

// Type 5: the teapot, turning about the world's vertical axis at the origin (the object is not used).
void drawNormalMapTeapot(EngineContext& engine);
// Type 6: the ground, placed by the world transform the object pass set.
void drawNormalMapGround(EngineContext& engine);
// The device is lost or reset: the teapot's effect goes with the other effects and is made again by the
// next type-5 draw. The showcases' meshes and textures stay.
void releaseNormalMapSampleEffects(EngineContext& engine);

}  // namespace qv
