#pragma once
// Creating, clearing, copying and releasing model and object slots.
#include <memory>

namespace qv {

class EngineContext;
struct ModelRuntime;
struct ModelSlot;
struct ObjectSlot;
struct ObjectTransform;

// A new model record with every default; a full-capacity record may grow to the full pools.
std::unique_ptr<ModelSlot> createModelRecord(EngineContext& engine);

// Empties model slot `slot` (a no-op for an empty slot) and fills it with a new default model.
// Returns the new runtime record, or null (with a message) when the index is past the table.
ModelRuntime* Model3_Init(EngineContext& engine, int slot);
void releaseModel(EngineContext& engine, int slot);
void releaseAllModels(EngineContext& engine);
// Copies the model of `source` into `destination`, creating the destination record when empty.
bool copyModel(EngineContext& engine, int source, int destination);
// The same copy between two records (the destination keeps its slot index and capacity).
void copyModelRecord(const ModelSlot& source, ModelSlot& destination);

// Replaces object slot `index` with a new default object drawing model `index`.
ObjectSlot* ObjectInit(EngineContext& engine, int index);

// Slot lookups that refuse indices outside the tables.
ModelSlot* modelAt(EngineContext& engine, int slot);
ModelRuntime* runtimeAt(EngineContext& engine, int slot);
ObjectSlot* objectAt(EngineContext& engine, int index);
ObjectTransform* transformAt(EngineContext& engine, int index);

}  // namespace qv
