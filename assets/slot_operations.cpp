/*
 * Manages the lifetime of model and object records, which the engine state owns through tables of
 * unique pointers. A model slot spans three parallel tables (record, runtime, displaced copy) that
 * are emptied together, while an object slot pairs a record with a transform. Creation and copying
 * both get new model records from createModelRecord, and the lookups at the end hand out borrowed
 * pointers that last until the slot is released or replaced.
 */
#include "assets/slot_operations.h"

#include <cstdio>
#include "world/context.h"
#include "world/model_slot.h"
#include "world/engine_state.h"

namespace qv {

std::unique_ptr<ModelSlot> createModelRecord(EngineContext& engine) {
    auto model = std::make_unique<ModelSlot>();
    // Full-capacity mode is one-shot: the pools may grow to the full capacity, allocated as content arrives.
    if (engine.state().fullCapacityNext) {
        // Cleared on first use, so just one record gets the larger capacity, whether Model3_Init
        // or a copyModel into an empty slot asks for it.
        engine.state().fullCapacityNext = false;
        model->fullCapacity = true;
    }
    return model;
}

void releaseModel(EngineContext& engine, int slot) {
    // An index outside the table is ignored silently here, unlike in Model3_Init, which shows a
    // message.
    if (slot < 0 || slot >= kModelSlotCount) return;
    auto& st = engine.state();
    st.modelSlots[slot].reset();
    st.modelRuntimes[slot].reset();  // releases its device objects
    st.displacedModels[slot].reset();  // the displaced copy goes with its model
}

void releaseAllModels(EngineContext& engine) {
    for (int i = 0; i < kModelSlotCount; ++i) releaseModel(engine, i);
}

ModelRuntime* Model3_Init(EngineContext& engine, int slot) {
    if (slot >= kModelSlotCount || slot < 0) {
        char text[128];
        std::snprintf(text, sizeof text, "Model3_Init(%d) 最大数を超えました。", slot);
        engine.showMessage(text);
        return nullptr;
    }
    // Runs after the range check, so a refused index releases nothing and leaves the full-capacity
    // request pending. Pointers to the slot's earlier record and runtime dangle from here on.
    releaseModel(engine, slot);
    auto& st = engine.state();
    st.modelSlots[slot] = createModelRecord(engine);
    st.modelSlots[slot]->slotIndex = slot;
    st.modelRuntimes[slot] = std::make_unique<ModelRuntime>();
    return st.modelRuntimes[slot].get();
}

ObjectSlot* ObjectInit(EngineContext& engine, int index) {
    if (index >= kObjectSlotCount || index < 0) {
        char text[128];
        std::snprintf(text, sizeof text, "ObjectInit(%d) 最大数を超えました。", index);
        engine.showMessage(text);
        return nullptr;
    }
    auto& st = engine.state();
    // Record and transform are replaced as a pair, so no rotation switch or other transform state
    // of the previous object survives.
    st.objectSlots[index] = std::make_unique<ObjectSlot>(index);
    st.objectTransforms[index] = std::make_unique<ObjectTransform>();
    return st.objectSlots[index].get();
}

bool copyModel(EngineContext& engine, int source, int destination) {
    if (source < 0 || source >= kModelSlotCount || destination < 0 || destination >= kModelSlotCount) return false;
    auto& st = engine.state();
    const ModelSlot* s = st.modelSlots[source].get();
    // Tested before the destination is touched: copying from an empty slot creates no record and
    // does not use up the full-capacity request.
    if (!s) return false;
    if (!st.modelSlots[destination]) {
        st.modelSlots[destination] = createModelRecord(engine);
        st.modelSlots[destination]->slotIndex = destination;
        // A runtime already in the slot is kept; one is made only where none exists.
        if (!st.modelRuntimes[destination]) st.modelRuntimes[destination] = std::make_unique<ModelRuntime>();
    }
    copyModelRecord(*s, *st.modelSlots[destination]);
    return true;
}

void copyModelRecord(const ModelSlot& source, ModelSlot& d) {
    const ModelSlot* s = &source;
    // Leaves before the revision is raised, so copying a slot onto itself succeeds and does not
    // count as a geometry change.
    if (s == &d) return;
    ++d.geometryRevision;  // its arrays take new contents in place
    d.version = s->version;
    d.fileName = s->fileName;
    d.positionCount = s->positionCount;
    d.normalCount = s->normalCount;
    d.colourCount = s->colourCount;
    d.uvCount = s->uvCount;
    d.positions = s->positions;
    d.normals = s->normals;
    d.colours = s->colours;
    d.uvs = s->uvs;
    d.weights = s->weights;
    d.faceCount = s->faceCount;
    d.faces = s->faces;
    d.textureCount = s->textureCount;
    // Bounded by both the count and the table size. Destination entries past the source's count
    // keep their contents: copying 2 textures over 5 rewrites entries 0 and 1, and textureCount
    // becomes 2.
    for (int t = 0; t < s->textureCount && t < kMaxTextures; ++t) d.textures[t] = s->textures[t];
    d.displacementTexture = s->displacementTexture;
    d.displacementScale = s->displacementScale;
    d.groupCount = s->groupCount;
    for (int g = 0; g < s->groupCount && g < kMaxGroups; ++g) d.groups[g] = s->groups[g];
    for (int c = 0; c < 4; ++c) d.modelColour[c] = s->modelColour[c];
    d.shadingType = s->shadingType;
    // Takes just these three fields of each motion; the keys travel with the bones below, in
    // keyTables.
    for (int m = 0; m < s->motionCount && m < kMaxMotions; ++m) {
        d.motions[m].defined = s->motions[m].defined;
        d.motions[m].name = s->motions[m].name;
        d.motions[m].length = s->motions[m].length;
    }
    d.boneCount = s->boneCount;
    for (int b = 0; b < s->boneCount && b < kMaxBones; ++b) {
        d.bones[b].name = s->bones[b].name;
        d.bones[b].parent = s->bones[b].parent;
        d.boneRests[b] = s->boneRests[b];
        d.bones[b].keyTables = s->bones[b].keyTables;
    }
    d.boneKeyCapacity = s->boneKeyCapacity;
    d.motionCount = s->motionCount;
}

// Null means either an index out of range or an empty slot, so callers need a single test for
// both.
ModelSlot* modelAt(EngineContext& engine, int slot) {
    return slot >= 0 && slot < kModelSlotCount ? engine.state().modelSlots[slot].get() : nullptr;
}
ModelRuntime* runtimeAt(EngineContext& engine, int slot) {
    return slot >= 0 && slot < kModelSlotCount ? engine.state().modelRuntimes[slot].get() : nullptr;
}
ObjectSlot* objectAt(EngineContext& engine, int index) {
    return index >= 0 && index < kObjectSlotCount ? engine.state().objectSlots[index].get() : nullptr;
}
ObjectTransform* transformAt(EngineContext& engine, int index) {
    return index >= 0 && index < kObjectSlotCount ? engine.state().objectTransforms[index].get() : nullptr;
}

}  // namespace qv
