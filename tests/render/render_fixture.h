#pragma once
// A fresh engine over a RecordingDevice, and small models built by hand.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "assets/slot_operations.h"
#include "tests/support/engine_fixture.h"
#include "world/engine_state.h"
#include "world/model_slot.h"

namespace qv::testing {

struct RenderFixture : ::testing::Test, test::EngineFixture {
    RenderFixture() { build(platform()); }

    // A model in `slot` with the given positions (UVs (x, y) of each position, normals +z) and no faces.
    ModelSlot& makeModel(int slot, std::initializer_list<Vec3> positions) {
        Model3_Init(*engine, slot);
        ModelSlot& m = *st().modelSlots[slot];
        for (const Vec3& p : positions) {
            m.positions.push_back(p);
            m.normals.push_back(Vec3{0, 0, 1});
            m.uvs.push_back(Vec2{p.x, p.y});
            m.colours.push_back(Vec4{255, 255, 255, 255});
            m.weights.push_back(VertexWeight{0, 0, 1.0f, 0});
        }
        m.positionCount = m.normalCount = m.uvCount = m.colourCount = static_cast<int>(m.positions.size());
        m.skinnedPositions = m.positions;
        m.smoothNormals = m.normals;
        return m;
    }
    // A face whose corners use the same index in every pool.
    static Face& addFace(ModelSlot& m, std::initializer_list<int> corners, int group = 0) {
        Face f;
        f.cornerCount = static_cast<std::uint8_t>(corners.size());
        int k = 0;
        for (int c : corners) f.corners[k++] = Corner{c, c, c, c};
        f.group = group;
        f.normal = Vec3{0, 0, 1};
        m.faces.push_back(f);
        m.faceCount = static_cast<int>(m.faces.size());
        return m.faces.back();
    }
    ObjectSlot& makeObject(int index) {
        ObjectInit(*engine, index);
        st().objectTransforms[index]->world = Matrix::identity();
        return *st().objectSlots[index];
    }
};

}  // namespace qv::testing
