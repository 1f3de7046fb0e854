#pragma once
// Creating, clearing, copying and releasing model and object slots.
#include "core/engine.h"

namespace qv {

// A new model record with every default; a full-capacity record may grow to the full pools.
std::unique_ptr<ModelSlot> createModelRecord(Engine& engine);

// Empties model slot `slot` (a no-op for an empty slot) and fills it with a new default model.
// Returns the new runtime record, or null (with a message) when the index is past the table.
ModelRuntime* Model3_Init(Engine& engine, int slot);
void releaseModel(Engine& engine, int slot);
void releaseAllModels(Engine& engine);
// Copies the model of `source` into `destination`, creating the destination record when empty.
bool copyModel(Engine& engine, int source, int destination);

// Replaces object slot `index` with a new default object drawing model `index`.
ObjectSlot* ObjectInit(Engine& engine, int index);

// Slot lookups that refuse indices outside the tables.
ModelSlot* modelAt(Engine& engine, int slot);
ModelRuntime* runtimeAt(Engine& engine, int slot);
ObjectSlot* objectAt(Engine& engine, int index);
ObjectTransform* transformAt(Engine& engine, int index);

}  // namespace qv
