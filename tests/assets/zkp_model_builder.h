/*
 * Builds a ModelSlot in memory whose counts, pools, tracks and bone keys agree with one another.
 * Counts are stored beside the containers they describe, so a change to one needs the same change
 * to the other. The pools are filled first, then the faces that index them, then materials,
 * motions and bones; the key counts are taken from the finished lists at the very end.
 */
#pragma once
// A small model with something in every part of the ZKP layout.
#include <memory>

#include "world/model_slot.h"

namespace qv::test {

// The rotation is a quaternion about z, and the defaults 0 and 1 mean no turn. Values are stored
// as given, without normalising.
inline BoneKey boneKey(int frame, float px, float rz = 0, float rw = 1) {
    BoneKey k;
    k.frame = frame;
    k.position = {px, 0, 0};
    k.rotation = {0, 0, rz, rw};
    k.scale = {1, 1, 1};
    return k;
}

inline std::unique_ptr<ModelSlot> sampleModel() {
    auto m = std::make_unique<ModelSlot>();
    m->positionCount = 4;
    m->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    m->normalCount = 2;
    m->normals = {{0, 0, -1}, {0, 0, 1}};
    m->colourCount = 1;
    m->colours = {{10, 20, 30, 255}};
    m->uvCount = 4;
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->weights.resize(4);
    for (auto& w : m->weights) w = VertexWeight{2, 1, 0.75f, 0};
    m->faceCount = 2;
    m->faces.resize(2);
    m->faces[0].cornerCount = 4;
    // A corner holds position, normal, colour and UV indices. They stay inside pools of 4, 2, 1
    // and 4 entries.
    for (int k = 0; k < 4; ++k) m->faces[0].corners[k] = Corner{k, 0, 0, k};
    m->faces[0].group = 1;
    m->faces[1].cornerCount = 3;
    for (int k = 0; k < 3; ++k) m->faces[1].corners[k] = Corner{k, 1, 0, k};
    m->textureCount = 2;
    m->textures[0].inUse = 0;
    m->textures[1].inUse = 1;
    m->textures[1].fileName = "tex\\skin.zki";
    m->groupCount = 2;
    m->groups[0].name = "body";
    m->groups[1].name = "face";
    m->groups[1].textureIndex = 1;
    m->groups[1].colour[0] = 12.5f;
    m->groups[1].displayMode = DisplayMode::Flat;
    m->groups[1].reservedByte = 10;
    m->groups[1].specularColour[2] = 99;
    m->lighting = 0;
    m->vertexColours = 1;
    m->simplePassInflation = 2.5f;
    m->subdivisionLevel = 2;
    m->motionCount = 3;
    m->motions[0].defined = 1;
    m->motions[0].name = "walk";
    m->motions[0].length = 30;
    GroupTrack* track = m->motions[0].ensureTrack(1);
    track->keyCount = 2;
    track->keys[0].frame = 0;
    track->keys[1].frame = 15;
    track->keys[1].textureIndex = 1;
    track->keys[1].values[2] = 0.5f;
    // An undefined motion sits between two defined ones, so the count of 3 includes the gap and
    // motion 2 keeps its number.
    m->motions[1].defined = 0;
    m->motions[2].defined = 1;
    m->motions[2].name = "run";
    m->motions[2].length = 20;
    m->boneCount = 3;
    m->bones[1].parent = 0;
    m->bones[1].name = "arm";
    m->bones[2].parent = 1;
    m->bones[2].name = "hand";
    m->boneRests[1].position = {0, 1, 0};
    m->boneRests[2].position = {0, 2, 0};
    // The squared length is 0.5, not 1, so code that normalised this rotation would change it.
    m->boneRests[2].rotation = {0, 0, 0.5f, 0.5f};
    m->boneKeyCapacity = 3;
    for (int b = 0; b < 3; ++b) {
        // Each bone gets one key table per motion, matching the capacity of 3.
        m->bones[b].keyTables.resize(3);
        m->bones[b].keyTables[0].keys = {boneKey(0, 0)};
    }
    // This replaces the single key set in the loop. The second key is a quarter turn about z.
    m->bones[1].keyTables[0].keys = {boneKey(0, 0), boneKey(15, 0.5f, 0.7071068f, 0.7071068f)};
    m->bones[1].keyTables[1].keys = {boneKey(7, 3)};  // a motion not defined still has its keys
    m->bones[2].keyTables[2].keys = {boneKey(0, 1), boneKey(5, 2), boneKey(10, 3)};
    // Must stay last: bone 1's first table grew from one key to two above, and an earlier count
    // would be out of date.
    for (int b = 0; b < 3; ++b)
        for (auto& t : m->bones[b].keyTables) t.keyCount = static_cast<std::int32_t>(t.keys.size());
    return m;
}

}  // namespace qv::test
