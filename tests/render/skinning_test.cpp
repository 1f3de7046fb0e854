#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "anim/device_buffers.h"
#include "assets/geometry_ops.h"
#include "anim/skinning.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using testing::RenderFixture;

Matrix translation(float x, float y, float z) {
    Matrix m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Bone 1 rests at (1, 0, 0) and is carried 10 along x; bone 2 rests at (0, 2, 0) and is carried 20 along y.
// A vertex at v following bone 1 lands at v + (10, 0, 0), following bone 2 at v + (0, 20, 0).
struct SkinningTest : RenderFixture {
    void pose(ModelRuntime& rt) {
        rt.pose.bindMatrices[1] = translation(1, 0, 0);
        rt.pose.skinMatrices[1] = translation(11, 0, 0);
        rt.pose.bindMatrices[2] = translation(0, 2, 0);
        rt.pose.skinMatrices[2] = translation(0, 22, 0);
    }
    // Positions 0..3 carry the weights 1, 0.25, 0, 1.5 on bones (1, 2); position 4 follows bone 2 with its own
    // pair (2, 1), so both faces mix two bone pairs and type 3 skins all of them on the processor.
    ModelSlot& weightedModel(ShadingType shadingType) {
        ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 1}});
        const float w[5] = {1.0f, 0.25f, 0.0f, 1.5f, 1.0f};
        for (int k = 0; k < 5; ++k) m.weights[k] = VertexWeight{1, 2, w[k], 0};
        m.weights[4] = VertexWeight{2, 1, 1.0f, 0};
        addFace(m, {0, 1, 4});
        addFace(m, {2, 3, 4});
        m.boneCount = 3;
        m.animated = 1;
        m.shadingType = shadingType;
        m.rebuild = 1;
        rebuildDeviceBuffers(*engine, 0);
        pose(*st().modelRuntimes[0]);
        return m;
    }
    // Skinned position of rest position k as the shading type stores it.
    Vec3 skinnedOf(ShadingType shadingType, int k) {
        ModelSlot& m = *st().modelSlots[0];
        if (shadingType != ShadingType::Welded) return m.skinnedPositions[k];
        const WeldedVertexSet& set = *st().modelRuntimes[0]->weldedSet;
        for (int i = 0; i < set.vertexCount; ++i)
            if (set.positions[i].x == m.positions[k].x && set.positions[i].y == m.positions[k].y &&
                set.positions[i].z == m.positions[k].z)
                return set.skinnedPositions[i];
        ADD_FAILURE() << "no welded vertex for position " << k;
        return {};
    }
};

TEST_F(SkinningTest, WeightsPickBonesByShadingType) {
    const Vec3 rest[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    auto onPrimary = [](Vec3 v) { return Vec3{v.x + 10, v.y, v.z}; };
    auto onSecondary = [](Vec3 v) { return Vec3{v.x, v.y + 20, v.z}; };
    // weight 0.25: a quarter of the way from the secondary bone's result to the primary bone's.
    const Vec3 quarter{rest[1].x + 2.5f, rest[1].y + 15.0f, rest[1].z};
    struct Case {
        ShadingType type;
        Vec3 expected[4];
    };
    const Case cases[] = {
        {ShadingType::Expanded, {onPrimary(rest[0]), quarter, onSecondary(rest[2]), onSecondary(rest[3])}},
        {ShadingType::GroupBuffers, {onPrimary(rest[0]), quarter, onSecondary(rest[2]), onSecondary(rest[3])}},
        {ShadingType::Welded, {onPrimary(rest[0]), quarter, onPrimary(rest[2]), onPrimary(rest[3])}},
        {ShadingType::BonePairs, {onPrimary(rest[0]), quarter, onPrimary(rest[2]), onPrimary(rest[3])}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(storedValue(c.type));
        weightedModel(c.type);
        ASSERT_TRUE(skinModel(*engine, 0));
        for (int k = 0; k < 4; ++k) expectNear(skinnedOf(c.type, k), c.expected[k], "position");
        expectNear(skinnedOf(c.type, 4), Vec3{0.5f, 20.5f, 1}, "position 4 on bone 2");
    }
}

TEST_F(SkinningTest, ShadingType4AndOthersAreNotSkinnedOnTheProcessor) {
    for (ShadingType type : {ShadingType::EffectSkinned, ShadingType::NormalMapTeapot, ShadingType::NormalMapGround}) {
        ModelSlot& m = weightedModel(type);
        EXPECT_FALSE(skinModel(*engine, 0)) << storedValue(type);
        expectNear(m.skinnedPositions[0], m.positions[0], "untouched");
    }
}

TEST_F(SkinningTest, OutOfRangeBoneIsReplacedByTheRootForGood) {
    ModelSlot& m = makeModel(0, {{3, 4, 5}, {1, 0, 0}, {0, 1, 0}});
    m.boneCount = 20;
    m.animated = 1;
    m.weights[0] = VertexWeight{300, 1, 1.0f, 0};
    m.weights[1] = VertexWeight{1, 300, 0.5f, 0};  // blended: both ends are checked
    addFace(m, {0, 1, 2});
    ModelRuntime& rt = *st().modelRuntimes[0];
    rt.pose.bindMatrices[1] = translation(1, 0, 0);
    rt.pose.skinMatrices[1] = translation(1, 5, 0);
    skinModels(*engine);
    EXPECT_EQ(m.weights[0].primaryBone, 0);
    expectNear(m.skinnedPositions[0], Vec3{3, 4, 5}, "follows the root");
    EXPECT_EQ(m.weights[1].secondaryBone, 0);
    expectNear(m.skinnedPositions[1], Vec3{1, 2.5f, 0}, "half bone 1, half the root");
}

TEST_F(SkinningTest, IdentityPoseKeepsEveryRestPosition) {
    for (ShadingType type :
         {ShadingType::Expanded, ShadingType::GroupBuffers, ShadingType::Welded, ShadingType::BonePairs}) {
        SCOPED_TRACE(storedValue(type));
        ModelSlot& m = weightedModel(type);
        ModelRuntime& rt = *st().modelRuntimes[0];
        for (int b = 0; b < 3; ++b) rt.pose.skinMatrices[b] = rt.pose.bindMatrices[b];
        skinModel(*engine, 0);
        for (int k = 0; k < 5; ++k) expectNear(skinnedOf(type, k), m.positions[k], "rest");
    }
}

TEST_F(SkinningTest, FaceAverageNormalIsTheUnnormalisedMean) {
    // Position 0 is shared by a face of normal (0, 0, 1) and one of normal (0, 1, 0).
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}});
    addFace(m, {0, 1, 2});
    addFace(m, {0, 3, 4});
    m.animated = 1;
    skinModels(*engine);
    expectNear(m.smoothNormals[0], Vec3{0, 0.5f, 0.5f}, "shared");
    expectNear(m.smoothNormals[1], Vec3{0, 0, 1}, "one face");
    expectNear(m.smoothNormals[3], Vec3{0, 1, 0}, "other face");
    expectNear(m.faces[1].normal, Vec3{0, 1, 0}, "face record");

    // Deformation off leaves the normals alone; the rotate method turns the pool normals by the primary bone.
    m.smoothNormals[0] = Vec3{9, 9, 9};
    m.deformationEnabled = 0;
    skinModels(*engine);
    expectNear(m.smoothNormals[0], Vec3{9, 9, 9}, "deformation off");
    m.deformationEnabled = 1;
    m.deformationMethod = 1;
    m.boneCount = 2;
    m.weights[0] = VertexWeight{1, 0, 1.0f, 0};
    Matrix turn;  // 90 degrees about x with a translation that must be ignored: (0, 0, 1) -> (0, -1, 0) x 2
    turn.m[5] = 0; turn.m[6] = 2; turn.m[9] = -2; turn.m[10] = 0;
    turn.m[12] = 7; turn.m[13] = 7; turn.m[14] = 7;
    st().modelRuntimes[0]->pose.skinMatrices[1] = turn;
    skinModels(*engine);
    expectNear(m.smoothNormals[0], Vec3{0, -2, 0}, "rotated and scaled");
}

// Several hundred faces (more than the normal walk takes at once): triangles, quads, faces without
// area, corners naming no position, points and lines. Every face normal and every smooth normal must
// be the one a plain face-by-face walk gives, to the bit.
TEST_F(SkinningTest, FaceAverageNormalsOfAManyFacedModelAreThoseOfAPlainWalk) {
    ModelSlot& m = makeModel(0, {});
    const int positions = 97;
    for (int k = 0; k < positions; ++k) {
        const Vec3 p{static_cast<float>((k * 37) % 11) * 0.3f, static_cast<float>((k * 53) % 7) * 0.7f,
                     static_cast<float>((k * 29) % 13) * 0.11f};
        m.positions.push_back(p);
        m.normals.push_back(Vec3{0, 0, 1});
        m.weights.push_back(VertexWeight{0, 0, 1.0f, 0});
    }
    m.positionCount = m.normalCount = positions;
    m.skinnedPositions = m.positions;
    m.smoothNormals = m.normals;
    for (int f = 0; f < 450; ++f) {
        const int a = (f * 7) % positions, b = (f * 13 + 1) % positions, c = (f * 31 + 2) % positions;
        if (f % 41 == 0) addFace(m, {a, a, b});                       // no area
        else if (f % 23 == 0) addFace(m, {a, positions + f, c});      // a corner past the pool
        else if (f % 19 == 0) addFace(m, {a, -1 - f, c, b});          // a negative corner in a quad
        else if (f % 17 == 0) addFace(m, {a, b});                     // a line: no normal
        else if (f % 5 == 0) addFace(m, {a, b, c, (f * 3 + 5) % positions});
        else addFace(m, {a, b, c});
    }
    m.animated = 1;
    m.shadingType = ShadingType::Expanded;
    // Poison what the walk must overwrite.
    for (Face& f : m.faces) f.normal = Vec3{5, 5, 5};

    // The plain walk.
    auto at = [&](int p) { return p >= 0 && p < positions ? m.positions[p] : Vec3{}; };
    std::vector<Vec3> faceNormals(m.faces.size(), Vec3{5, 5, 5});
    std::vector<Vec3> sums(positions);
    std::vector<int> counts(positions);
    for (std::size_t f = 0; f < m.faces.size(); ++f) {
        const Face& face = m.faces[f];
        if (face.cornerCount < 3) continue;
        const Vec3 p0 = at(face.corners[0].position), p1 = at(face.corners[1].position),
                   p2 = at(face.corners[2].position);
        const Vec3 e1{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, e2{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = len > 0.0f ? Vec3{n.x / len, n.y / len, n.z / len} : Vec3{};
        faceNormals[f] = n;
        for (int k = 0; k < face.cornerCount; ++k) {
            const int p = face.corners[k].position;
            if (p < 0 || p >= positions) continue;
            sums[p].x += n.x, sums[p].y += n.y, sums[p].z += n.z;
            ++counts[p];
        }
    }
    for (int p = 0; p < positions; ++p)
        if (counts[p] >= 2) sums[p] = Vec3{sums[p].x / counts[p], sums[p].y / counts[p], sums[p].z / counts[p]};

    ASSERT_TRUE(skinModel(*engine, 0));
    auto same = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; };
    for (std::size_t f = 0; f < m.faces.size(); ++f)
        EXPECT_TRUE(same(m.faces[f].normal, faceNormals[f])) << "face " << f;
    for (int p = 0; p < positions; ++p) EXPECT_TRUE(same(m.smoothNormals[p], sums[p])) << "position " << p;
}

TEST_F(SkinningTest, ModelThatIsNotAnimatedIsLeftAlone) {
    ModelSlot& m = weightedModel(ShadingType::Expanded);
    m.animated = 0;
    m.skinnedPositions[0] = Vec3{42, 0, 0};
    m.smoothNormals[0] = Vec3{7, 7, 7};
    skinModels(*engine);
    expectNear(m.skinnedPositions[0], Vec3{42, 0, 0}, "position");
    expectNear(m.smoothNormals[0], Vec3{7, 7, 7}, "normal");
}

Vec3 bufferPosition(gfx::VertexBuffer* vb, int vertex) {
    Vec3 p;
    std::memcpy(&p, static_cast<std::uint8_t*>(vb->Lock()) + vertex * 36, 12);
    vb->Unlock();
    return p;
}

TEST_F(SkinningTest, Type1BufferGetsSkinnedPositionsInFanOrder) {
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    for (auto& w : m.weights) w = VertexWeight{1, 0, 1.0f, 0};
    addFace(m, {0, 1, 2, 3});
    m.boneCount = 2;
    m.animated = 1;
    m.shadingType = ShadingType::GroupBuffers;
    m.rebuild = 1;
    ASSERT_TRUE(rebuildDeviceBuffers(*engine, 0));
    ModelRuntime& rt = *st().modelRuntimes[0];
    ASSERT_EQ(rt.groupCounts[0], 6);
    rt.pose.skinMatrices[1] = translation(0, 0, 5);  // bone 1 rests at the origin, moved 5 along z
    skinModels(*engine);
    const int corners[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const Vec3 r = m.positions[corners[i]];
        expectNear(bufferPosition(rt.vertexBuffers[0], i), Vec3{r.x, r.y, r.z + 5}, "buffer vertex");
    }
}

TEST_F(SkinningTest, Type2WithoutFacesInGroup0KeepsItsBufferButSkinsTheSet) {
    ModelSlot& m = makeModel(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    for (auto& w : m.weights) w = VertexWeight{1, 0, 1.0f, 0};
    addFace(m, {0, 1, 2}, 1);
    m.groupCount = 2;
    m.boneCount = 2;
    m.animated = 1;
    m.shadingType = ShadingType::Welded;
    m.rebuild = 1;
    rebuildDeviceBuffers(*engine, 0);
    ModelRuntime& rt = *st().modelRuntimes[0];
    ASSERT_EQ(rt.groupCounts[0], 0);
    ASSERT_EQ(rt.groupCounts[1], 3);
    rt.pose.skinMatrices[1] = translation(0, 0, 5);
    skinModels(*engine);
    expectNear(bufferPosition(rt.vertexBuffers[0], 1), Vec3{1, 0, 0}, "buffer as built");
    expectNear(rt.weldedSet->skinnedPositions[1], Vec3{1, 0, 5}, "set skinned");

    // With a face in group 0 the buffer follows.
    m.faces[0].group = 0;
    m.rebuild = 1;
    rebuildDeviceBuffers(*engine, 0);
    skinModels(*engine);
    expectNear(bufferPosition(rt.vertexBuffers[0], 1), Vec3{1, 0, 5}, "buffer skinned");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using testing::RenderFixture;

struct KeptFacesOfPositions : RenderFixture {
    void TestBody() override {}
};

// A strip of quads and triangles skinned with the identity pose.
ModelSlot& strip(RenderFixture& f, int slot) {
    ModelSlot& m = f.makeModel(slot, {{0, 0, 0}, {1, 0, 0.5f}, {2, 0, 0}, {0, 1, 0.2f}, {1, 1, 0}, {2, 1, 0.7f}});
    RenderFixture::addFace(m, {0, 1, 4, 3});
    RenderFixture::addFace(m, {1, 2, 5});
    RenderFixture::addFace(m, {1, 5, 4});
    m.animated = 1;
    m.shadingType = ShadingType::Expanded;
    return m;
}

// The faces of each position are kept between passes; a face deleted in place, or a new model in the
// slot, must give the normals a model built fresh that way gets.
TEST(SkinningKeptFaces, NormalsFollowFacesChangedInPlaceAndNewModels) {
    KeptFacesOfPositions kept;
    ModelSlot& m = strip(kept, 0);
    ASSERT_TRUE(skinModel(*kept.engine, 0));
    auto sameAsFresh = [&](void (*edit)(ModelSlot&)) {
        KeptFacesOfPositions fresh;
        ModelSlot& f = strip(fresh, 0);
        if (edit) edit(f);
        ASSERT_TRUE(skinModel(*fresh.engine, 0));
        ASSERT_TRUE(skinModel(*kept.engine, 0));
        const ModelSlot& k = *kept.st().modelSlots[0];
        ASSERT_EQ(k.smoothNormals.size(), f.smoothNormals.size());
        EXPECT_EQ(std::memcmp(k.smoothNormals.data(), f.smoothNormals.data(), f.smoothNormals.size() * sizeof(Vec3)), 0);
    };
    auto dropFirst = [](ModelSlot& model) { deleteFace(&model, 0); };
    deleteFace(&m, 0);
    sameAsFresh(dropFirst);
    // Corners renamed in place by a geometry operation (the arrays keep their place and size).
    auto rename = [](ModelSlot& model) {
        deleteFace(&model, 0);
        model.faces[1].corners[2].position = 3;
        computeNormals(&model);
    };
    m.faces[1].corners[2].position = 3;
    computeNormals(&m);
    sameAsFresh(rename);
    strip(kept, 0);  // a new record in the slot, perhaps where the old one was
    sameAsFresh(nullptr);
}

}  // namespace
}  // namespace qv
