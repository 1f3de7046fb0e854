/*
 * Fills a model slot in memory: first the vertex arrays and weights, then the faces that index
 * them, then a bone chain with one looping motion. Vertices and faces are appended and the counts
 * taken from the resulting sizes, so the slot must arrive initialised and without geometry.
 */
#pragma once
// The skinning benchmarks' model: a sheet of 10,000 triangles bent by four bones along its length, with
// the vertices between two bones blended, so every frame poses, skins and expands every face.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "world/model_slot.h"

namespace qv::bench {

constexpr int kSheetGridW = 100, kSheetGridH = 50;  // 2 x 100 x 50 = 10,000 triangles, 101 x 51 positions
constexpr int kSheetBones = 4;

inline void buildBentSheet(ModelSlot& m, bool animated) {
    constexpr int kGridW = kSheetGridW, kGridH = kSheetGridH, kBones = kSheetBones;
    for (int y = 0; y <= kGridH; ++y)
        for (int x = 0; x <= kGridW; ++x) {
            m.positions.push_back(Vec3{x * 0.1f, y * 0.1f, 0});
            m.normals.push_back(Vec3{0, 0, -1});
            m.uvs.push_back(Vec2{x / float(kGridW), y / float(kGridH)});
            m.colours.push_back(Vec4{255, 255, 255, 255});
            const float along = x / float(kGridW) * (kBones - 1);
            // The cap keeps the last column on the final bone pair: x = 100 gives along = 3, b = 2
            // and a blend of 1, while x = 50 gives 1.5, b = 1 and 0.5.
            const int b = std::min(static_cast<int>(along), kBones - 2);
            m.weights.push_back(VertexWeight{static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b),
                                             std::clamp(along - b, 0.0f, 1.0f), 0});
        }
    m.positionCount = m.normalCount = m.uvCount = m.colourCount = static_cast<int>(m.positions.size());
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
    for (int y = 0; y < kGridH; ++y)
        for (int x = 0; x < kGridW; ++x) {
            // A row holds kGridW + 1 positions, so the vertex above p is p + 101.
            const int p = y * (kGridW + 1) + x;
            const int tri[2][3] = {{p, p + kGridW + 1, p + 1}, {p + 1, p + kGridW + 1, p + kGridW + 2}};
            for (const auto& t : tri) {
                Face f;
                f.cornerCount = 3;
                // One index serves all four corner fields because the vertex arrays grow in step.
                for (int k = 0; k < 3; ++k) f.corners[k] = Corner{t[k], t[k], t[k], t[k]};
                m.faces.push_back(f);
            }
        }
    m.faceCount = static_cast<int>(m.faces.size());
    m.boneCount = kBones + 1;
    m.boneKeyCapacity = 1;
    for (int b = 0; b <= kBones; ++b) {
        m.bones[b].parent = b == 0 ? 0 : b - 1;
        m.boneRests[b].position = b <= 1 ? Vec3{} : Vec3{kGridW * 0.1f / (kBones - 1), 0, 0};
        BoneKeyTable table;
        table.keyCount = 3;
        table.keys.resize(3);
        for (int k = 0; k < 3; ++k) {
            // Bones 0 and 1 stay unrotated; the others swing from -0.3 to 0.3 radians and back, so
            // the first and last keys match.
            const float angle = (k == 1 ? 0.3f : -0.3f) * (b > 1);
            table.keys[k].frame = k * 30;
            table.keys[k].rotation = Quat{0, std::sin(angle / 2), 0, std::cos(angle / 2)};
        }
        m.bones[b].keyTables.assign(1, table);
    }
    m.animated = animated ? 1 : 0;
    m.rebuild = 1;
}

}  // namespace qv::bench
