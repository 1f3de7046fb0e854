/*
 * Builds the model in memory from its two sizes alone, so equal arguments give equal contents.
 * Vertices come first because the weights are sized from them and the faces index them; motions
 * and bones follow.
 */
#pragma once
// The load benchmarks' model: a sheet of `faces` triangles over a `grid` x `grid` position grid (faces
// past the grid's repeat its cells), 4 groups, 128 bones of 20 motions with 8 keys each.
#include <memory>

#include "world/model_slot.h"

namespace qv::bench {

inline std::unique_ptr<ModelSlot> bigModel(int faces, int grid) {
    constexpr int kBones = 128, kMotions = 20, kKeys = 8;
    auto m = std::make_unique<ModelSlot>();
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x) {
            m->positions.push_back({x * 0.1f, y * 0.1f, 0.01f * ((x * y) % 13)});
            m->uvs.push_back({x / float(grid), y / float(grid)});
        }
    m->positionCount = m->uvCount = static_cast<std::int32_t>(m->positions.size());
    m->normals = {{0, 0, -1}};
    m->normalCount = 1;
    m->colours = {{255, 255, 255, 255}};
    m->colourCount = 1;
    m->weights.assign(m->positions.size(), VertexWeight{1, 0, 1.0f, 1});
    for (int f = 0; f < faces; ++f) {
        // Faces f and f + 1 (f even) share a cell. With grid 4 there are 9 cells: f = 5 gives cell
        // 2 with corners 2, 3, 6, 7, and f = 18 is back at cell 0. grid must be at least 2, or the
        // divisor is zero.
        const int cell = (f / 2) % ((grid - 1) * (grid - 1));
        const int x = cell % (grid - 1), y = cell / (grid - 1);
        const int a = y * grid + x, b = a + 1, c = a + grid, d = c + 1;
        Face face;
        face.cornerCount = 3;
        const int corners[2][3] = {{a, b, d}, {a, d, c}};
        // Positions and uvs were filled in step, so one index serves both; the zeros pick the
        // single normal and colour.
        for (int k = 0; k < 3; ++k) face.corners[k] = Corner{corners[f % 2][k], 0, 0, corners[f % 2][k]};
        face.group = f % 4;
        m->faces.push_back(face);
    }
    m->faceCount = faces;
    m->groupCount = 4;
    m->motionCount = kMotions;
    m->boneCount = kBones;
    m->boneKeyCapacity = kMotions;
    for (int i = 0; i < kMotions; ++i) {
        m->motions[i].defined = 1;
        m->motions[i].length = 80;
        for (int g = 0; g < 4; ++g) m->motions[i].ensureTrack(g)->keyCount = 2;
    }
    for (int b = 0; b < kBones; ++b) {
        // A binary tree: bone 5 hangs under bone 2, and a parent's index is never above its
        // child's.
        m->bones[b].parent = b == 0 ? 0 : (b - 1) / 2;
        m->boneRests[b].position = {0.05f * (b % 5), 0.1f, 0};
        m->bones[b].keyTables.resize(kMotions);
        for (auto& table : m->bones[b].keyTables) {
            table.keys.resize(kKeys);
            table.keyCount = kKeys;
            for (int k = 0; k < kKeys; ++k) table.keys[k].frame = k * 10;
        }
    }
    return m;
}

}  // namespace qv::bench
