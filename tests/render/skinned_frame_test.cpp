// Frames of many skinned models: the models a frame shares among threads must come out exactly as
// skinned one after another, with the device seeing the same calls in the same order; and a type-0
// group's vertices for a pose are those a plain walk of its faces gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "anim/device_buffers.h"
#include "anim/skinning.h"
#include "render/model_drawing.h"
#include "render/vertex_formats.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using testing::RenderFixture;

struct Frames : RenderFixture {
    void TestBody() override {}
};

Matrix turnAboutZ(float angle, float x, float y, float z) {
    Matrix m;
    m.m[0] = std::cos(angle), m.m[1] = std::sin(angle);
    m.m[4] = -std::sin(angle), m.m[5] = std::cos(angle);
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// A bent grid of `w` x `h` cells (triangles, with a quad every seventh cell) whose positions blend bones
// 1 and 2 along x; the last cell row's faces go to group 1.
ModelSlot& grid(Frames& f, int slot, int w, int h, ShadingType type) {
    ModelSlot& m = f.makeModel(slot, {});
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) {
            m.positions.push_back(Vec3{x * 0.1f, y * 0.1f, 0.01f * ((x * 7 + y * 3) % 5)});
            m.normals.push_back(Vec3{0, 0, 1});
            m.uvs.push_back(Vec2{x / float(w), y / float(h)});
            m.colours.push_back(Vec4{255, 128, 64, 255});
            const float along = x / float(w);
            m.weights.push_back(VertexWeight{1, 2, along < 0.2f ? 1.0f : along > 0.8f ? 0.0f : 1.0f - along, 0});
        }
    m.positionCount = m.normalCount = m.uvCount = m.colourCount = static_cast<int>(m.positions.size());
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int p = y * (w + 1) + x, group = y == h - 1 ? 1 : 0;
            if ((x + y) % 7 == 0) {
                RenderFixture::addFace(m, {p, p + 1, p + w + 2, p + w + 1}, group);
            } else {
                RenderFixture::addFace(m, {p, p + w + 1, p + 1}, group);
                RenderFixture::addFace(m, {p + 1, p + w + 1, p + w + 2}, group);
            }
        }
    m.groupCount = 2;
    m.boneCount = 3;
    m.animated = 1;
    m.shadingType = type;
    m.rebuild = 1;
    rebuildDeviceBuffers(*f.engine, slot);
    f.makeObject(slot).modelIndex = slot;
    return m;
}

// Several type-0 models of a few thousand faces each, with a type-1 model between them (its buffers are
// locked and written on the calling thread) and a small type-0 model after them.
void buildScene(Frames& f) {
    for (int slot : {0, 1, 2, 4, 5, 6}) grid(f, slot, 48, 36, ShadingType::Expanded);
    grid(f, 3, 20, 10, ShadingType::GroupBuffers);
    grid(f, 9, 6, 4, ShadingType::Expanded).groups[1].displayMode = DisplayMode::Flat;
    f.st().modelSlots[5]->groups[0].mirror = 1;
    f.st().modelSlots[6]->groups[1].doubleSided = 1;
}

void pose(Frames& f, int frame) {
    for (int slot = 0; slot < kModelSlotCount; ++slot) {
        ModelRuntime* rt = f.st().modelRuntimes[slot].get();
        if (!rt || !f.st().modelSlots[slot]) continue;
        rt->pose.bindMatrices[1] = turnAboutZ(0, 0, 0, 0);
        rt->pose.skinMatrices[1] = turnAboutZ(0.01f * slot, 0, 0.02f * frame, 0);
        rt->pose.bindMatrices[2] = turnAboutZ(0, 2.4f, 0, 0);
        rt->pose.skinMatrices[2] = turnAboutZ(0.3f + 0.05f * frame + 0.02f * slot, 2.4f, 0.1f, 0.03f * frame);
    }
}

// One call as the device saw it, without the addresses that differ between engines.
struct Call {
    std::string name;
    std::vector<double> args;
    std::vector<std::uint8_t> data;
    bool operator==(const Call&) const = default;
};

struct Frame {
    std::vector<Call> calls;
    std::vector<std::vector<std::uint8_t>> arrays;  // every model's skinned positions, smooth and face normals
    std::vector<std::uint32_t> stamps;              // and the cache stamp it was given
};

template <class T>
std::vector<std::uint8_t> bytesOf(const std::vector<T>& v) {
    std::vector<std::uint8_t> b(v.size() * sizeof(T));
    if (!b.empty()) std::memcpy(b.data(), v.data(), b.size());
    return b;
}

Frame frame(Frames& f, int n) {
    pose(f, n);
    f.device.clearCalls();
    skinModels(*f.engine);
    drawObjects(*f.engine);
    Frame out;
    for (const gfx::CallRecord& r : f.device.calls()) out.calls.push_back(Call{r.name, r.args, r.data});
    for (int slot = 0; slot < kModelSlotCount; ++slot) {
        const ModelSlot* m = f.st().modelSlots[slot].get();
        if (!m) continue;
        out.arrays.push_back(bytesOf(m->skinnedPositions));
        out.arrays.push_back(bytesOf(m->smoothNormals));
        std::vector<Vec3> faceNormals;
        for (const Face& face : m->faces) faceNormals.push_back(face.normal);
        out.arrays.push_back(bytesOf(faceNormals));
        out.stamps.push_back(m->cacheStamp);
    }
    return out;
}

TEST(SkinnedFrames, ModelsSharedAmongThreadsComeOutAsSkinnedOneAfterAnother) {
    Frames shared, alone;
    buildScene(shared);
    buildScene(alone);
    setSkinningThreads(*shared.engine, 4);
    setSkinningThreads(*alone.engine, 0);
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(::testing::Message() << "frame " << n);
        if (n == 2) {
            // Faces changed in place between frames: both must make their kept faces of each position again.
            for (Frames* f : {&shared, &alone}) {
                ModelSlot& m = *f->st().modelSlots[4];
                std::swap(m.faces[10].corners[0], m.faces[10].corners[1]);
                ++m.geometryRevision;
            }
        }
        const Frame s = frame(shared, n), o = frame(alone, n);
        ASSERT_FALSE(s.calls.empty());
        EXPECT_EQ(s.calls.size(), o.calls.size());
        EXPECT_TRUE(s.calls == o.calls);
        EXPECT_TRUE(s.arrays == o.arrays);
        EXPECT_EQ(s.stamps, o.stamps);
    }
    // The shared frames did go to other threads.
    ASSERT_TRUE(shared.st().skinningScratch);
    EXPECT_TRUE(static_cast<SkinningScratch&>(*shared.st().skinningScratch).workers);
    EXPECT_FALSE(static_cast<SkinningScratch&>(*alone.st().skinningScratch).workers);
}

// A skinned type-0 model in smooth display mode, drawn for three poses: each group's vertex stream must be
// the plain walk of its faces (fans of corner 0), each corner taking the skinned position and smooth
// normal of its position, the group's colour and specular, and its UV; a corner naming no entry reads zeros.
TEST(SkinnedFrames, PosedGroupsAreThePlainWalkOfTheirFaces) {
    Frames f;
    ModelSlot& m = grid(f, 0, 9, 5, ShadingType::Expanded);
    Face& hostile = RenderFixture::addFace(m, {0, 1, 2, 3});
    hostile.corners[2] = Corner{1 << 30, 0, 0, -5};
    m.groups[1].colour[0] = 17;
    m.groups[1].specularColour[1] = 200;
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(::testing::Message() << "pose " << n);
        pose(f, n);
        f.device.clearCalls();
        skinModels(*f.engine);
        drawObjects(*f.engine);
        const auto draws = f.device.named("DrawPrimitiveUP");
        ASSERT_EQ(draws.size(), 2u);
        for (int g = 0; g < 2; ++g) {
            const Group& group = m.groups[g];
            auto channel = [](float c) { return static_cast<std::uint32_t>(static_cast<int>(c)) & 0xFF; };
            const std::uint32_t diffuse = (channel(group.colour[3]) << 24) | (channel(group.colour[0]) << 16) |
                                          (channel(group.colour[1]) << 8) | channel(group.colour[2]);
            const std::uint32_t specular = 0xFF000000u | (channel(group.specularColour[0]) << 16) |
                                           (channel(group.specularColour[1]) << 8) | channel(group.specularColour[2]);
            std::vector<ModelVertex> expected;
            for (const Face& face : m.faces) {
                if (face.group != g) continue;
                for (int t = 0; t + 2 < face.cornerCount; ++t)
                    for (int k : {0, t + 1, t + 2}) {
                        const Corner& c = face.corners[k];
                        const bool has = c.position >= 0 && c.position < m.positionCount;
                        const Vec3 p = has ? m.skinnedPositions[c.position] : Vec3{};
                        const Vec3 nrm = has ? m.smoothNormals[c.position] : Vec3{};
                        const Vec2 uv = c.uv >= 0 && c.uv < m.uvCount ? m.uvs[c.uv] : Vec2{};
                        expected.push_back(ModelVertex{p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, diffuse, specular, uv.x, uv.y});
                    }
            }
            ASSERT_EQ(draws[g]->data.size(), expected.size() * sizeof(ModelVertex)) << "group " << g;
            EXPECT_EQ(std::memcmp(draws[g]->data.data(), expected.data(), draws[g]->data.size()), 0) << "group " << g;
        }
    }
}

}  // namespace
}  // namespace qv
