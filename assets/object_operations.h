#pragma once
// The setters that the script and the movie apply to object and model slots. Each refuses an empty
// slot or an index outside its table and returns false; nothing else happens then.

namespace qv {

class EngineContext;

bool setObjectPosition(EngineContext& engine, int object, float x, float y, float z);
// Euler angles in degrees; the world matrix is built from them from now on.
bool setObjectRotation(EngineContext& engine, int object, float x, float y, float z);
// Orientation quaternion (x, y, z, w); the world matrix is built from it from now on.
bool setObjectQuaternion(EngineContext& engine, int object, float x, float y, float z, float w);
bool setObjectScale(EngineContext& engine, int object, float x, float y, float z);
// lit: 1 draws the model with lighting, 0 without.
bool setModelLighting(EngineContext& engine, int model, int lit);
// Plays motion `motion` (0..motionCount-1); reselecting the playing motion keeps its frame.
bool selectMotion(EngineContext& engine, int model, int motion);
// Shading type of the model, lowered to what the device and the toon image allow and otherwise kept
// as given (a value that names no type too); marks a rebuild.
bool setDrawMode(EngineContext& engine, int model, int mode);

// Faces from which draw mode 2 is drawn as mode 3.
constexpr int kDrawModeHeavyFaces = 3200;

}  // namespace qv
