#pragma once
// The simple pass: every model whose simple-pass field is 1 is drawn again as a black shell pushed out
// along its normals with its winding reversed, which shows as a dark rim around the model.

namespace qv {

class EngineContext;

constexpr float kSimplePassInflationUnit = 0.05f;  // the shell's offset per unit of the model's inflation

// Model slot i is drawn with the world matrix of object slot i; a model whose object slot is empty has
// no place to be drawn and is left out.
void drawSimplePass(EngineContext& engine);

}  // namespace qv
