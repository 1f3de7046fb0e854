#pragma once
// The geometry operations every model reader and the displacement build share.
namespace qv {
class EngineContext;
struct ModelSlot;
struct ModelRuntime;

// Face normals from corners 0, 1, 2 and the averaged smooth normal of every position; with shading
// type 7 the normal pool is rebuilt from the smooth normals. False for no model.
bool computeNormals(ModelSlot* model);

// Binds every position marked for automatic binding to the nearest bone centre (bone 0 is never
// chosen; ties keep the lower bone). Reads the rest-pose bone matrices of `runtime`. A large model is
// bound on a few threads of the call (`threads` 0) or on exactly `threads`; the bones are the same.
bool bindVerticesToBones(ModelSlot* model, const ModelRuntime* runtime, int threads = 0);
// The threads bindVerticesToBones(model, ...) with `threads` 0 binds on (1 when it starts none).
int bindingThreadCount(const ModelSlot& model);

// Removes face `index`, moving later faces down; false when the index is not below the face count.
bool deleteFace(ModelSlot* model, int index);

// Splits every face that is not a triangle into four quads of group 0 with new pool entries of
// their own, then recomputes the normals. False for no model.
bool subdivideQuads(ModelSlot* model);

// Merges exactly equal positions, colours and UVs (through scratch model slot 255).
bool weld(EngineContext& engine, ModelSlot* model);

}  // namespace qv
