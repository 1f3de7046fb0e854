#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "assets/geometry_ops.h"
#include "assets/model_loader.h"
#include "assets/slot_operations.h"
#include "tests/assets/assets_fixture.h"
#include "world/model_slot.h"

namespace qv {
namespace {

// Whole numbers in [0, range) from a linear congruential sequence: the same layouts on every run.
struct SmallRandom {
    std::uint32_t seed;
    int operator()(int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    }
};

ModelSlot& freshModel(test::AssetsFixture& f, int slot, bool fullCapacity = false) {
    f.engine.state().fullCapacityNext = fullCapacity;
    Model3_Init(f.engine, slot);
    return *f.engine.state().modelSlots[slot];
}

void addPositions(ModelSlot& m, std::initializer_list<Vec3> ps) {
    for (const Vec3& p : ps) m.positions.push_back(p);
    m.positionCount = static_cast<std::int32_t>(m.positions.size());
    m.weights.resize(m.positions.size());
}

void addFace(ModelSlot& m, std::initializer_list<int> positions, int group = 0) {
    Face face;
    face.cornerCount = static_cast<std::uint8_t>(positions.size());
    int k = 0;
    for (int p : positions) face.corners[k++] = Corner{p, 0, 0, p};
    face.group = group;
    m.faces.push_back(face);
    m.faceCount = static_cast<std::int32_t>(m.faces.size());
}

// One unit quad in the z = 0 plane with UVs equal to its corners and one colour and normal.
ModelSlot& unitQuad(test::AssetsFixture& f, int group = 3) {
    ModelSlot& m = freshModel(f, 0, true);
    addPositions(m, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.uvCount = 4;
    m.normals = {{0, 0, -1}};
    m.normalCount = 1;
    m.colours = {{1, 2, 3, 4}};
    m.colourCount = 1;
    addFace(m, {0, 1, 2, 3}, group);
    return m;
}

TEST(ComputeNormals, FaceNormalsAndTheirAverages) {
    test::AssetsFixture f("normals");
    ModelSlot& m = freshModel(f, 0);
    // Two triangles sharing the edge 1-2, at a right angle; position 4 belongs to no face.
    addPositions(m, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {9, 9, 9}});
    addFace(m, {0, 1, 2});
    addFace(m, {1, 3, 2});
    addFace(m, {4, 0});  // a line keeps its face normal
    m.faces[2].normal = {5, 5, 5};
    ASSERT_TRUE(computeNormals(&m));
    // (p1 - p0) x (p2 - p1) = (1,0,0) x (0,1,0) = (0,0,1)
    EXPECT_FLOAT_EQ(m.faces[0].normal.z, 1);
    // (0,0,1) x (0,1,-1) = (-1,0,0)
    EXPECT_FLOAT_EQ(m.faces[1].normal.x, -1);
    EXPECT_EQ(m.faces[2].normal.x, 5);
    EXPECT_FLOAT_EQ(m.smoothNormals[0].z, 1);  // one face: its unit normal
    EXPECT_FLOAT_EQ(m.smoothNormals[1].x, -0.5f);
    EXPECT_FLOAT_EQ(m.smoothNormals[1].z, 0.5f);  // two faces: the average, shorter than 1
    EXPECT_EQ(m.smoothNormals[4].x, 0);            // no face: zero (the line does not count)
    EXPECT_FALSE(computeNormals(nullptr));
}

TEST(ComputeNormals, DegenerateFacesAndDisplacementNormalPool) {
    test::AssetsFixture f("normals-7");
    ModelSlot& m = freshModel(f, 0);
    addPositions(m, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    addFace(m, {0, 1, 2});  // collinear
    addFace(m, {0, 1, 3});
    addFace(m, {0, 3, 4});
    m.shadingType = ShadingType::Displaced;
    m.normals.assign(1, Vec3{7, 7, 7});
    m.normalCount = 1;
    ASSERT_TRUE(computeNormals(&m));
    EXPECT_EQ(m.faces[0].normal.x, 0);
    EXPECT_EQ(m.faces[0].normal.z, 0);
    EXPECT_FALSE(std::isnan(m.smoothNormals[2].x));
    // Every corner points at a pool entry equal to its position's smooth normal; equal ones are shared.
    std::set<std::tuple<float, float, float>> distinct;
    for (const Face& face : m.faces)
        for (int k = 0; k < 3; ++k) {
            const Vec3& s = m.smoothNormals[face.corners[k].position];
            const Vec3& n = m.normals[face.corners[k].normal];
            EXPECT_EQ(s.x, n.x);
            EXPECT_EQ(s.z, n.z);
            distinct.insert({s.x, s.y, s.z});
        }
    EXPECT_EQ(m.normalCount, static_cast<std::int32_t>(distinct.size()));
    // The two faces around positions 3 and 4 both face +z, so those corners share one entry.
    EXPECT_EQ(m.faces[2].corners[1].normal, m.faces[2].corners[2].normal);
}

TEST(BindVertices, NearestBoneCentreWithTiesToTheLowerBone) {
    test::AssetsFixture f("binding");
    ModelSlot& m = freshModel(f, 0);
    ModelRuntime& rt = *f.engine.state().modelRuntimes[0];
    m.boneCount = 4;
    m.bones[1].parent = 0;
    m.bones[2].parent = 0;
    m.bones[3].parent = 2;  // bone 2's centre becomes the mean of its joint and bone 3's
    auto joint = [&](int b, float x) { rt.pose.bindMatrices[b].at(3, 0) = x; };
    joint(0, 0);
    joint(1, -2);
    joint(2, 2);
    joint(3, 6);  // centre of bone 2: (2 + 6) / 2 = 4
    addPositions(m, {{1, 0, 0}, {0.1f, 0, 0}, {4.5f, 0, 0}, {7, 0, 0}, {-50, 0, 0}, {0, 0, 0}});
    for (auto& w : m.weights) w = VertexWeight{9, 9, 0.5f, 1};
    m.weights[5].autoBind = 0;  // left alone
    ASSERT_TRUE(bindVerticesToBones(&m, &rt));
    EXPECT_FLOAT_EQ(m.boneCentres[2].x, 4);
    EXPECT_FLOAT_EQ(m.boneCentres[0].x, 0);  // children of the root are not gathered
    // x = 1 lies 3 from bone 1 (-2) and 3 from bone 2 (4): the tie goes to bone 1; bone 0 at 1 is never chosen.
    const int expect[] = {1, 1, 2, 3, 1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(m.weights[k].primaryBone, expect[k]) << k;
        EXPECT_EQ(m.weights[k].secondaryBone, 0);
        EXPECT_EQ(m.weights[k].primaryWeight, 1.0f);
    }
    EXPECT_EQ(m.weights[5].primaryBone, 9);

    // With fewer than two bones every marked position goes to bone 1.
    m.boneCount = 1;
    m.weights[3].primaryBone = 7;
    ASSERT_TRUE(bindVerticesToBones(&m, &rt));
    EXPECT_EQ(m.weights[3].primaryBone, 1);
}

TEST(BindVertices, ManyBonesFarPositionsAndNaN) {
    test::AssetsFixture f("binding-many");
    ModelSlot& m = freshModel(f, 0);
    ModelRuntime& rt = *f.engine.state().modelRuntimes[0];
    m.boneCount = 11;
    for (int b = 0; b < 11; ++b) {
        m.bones[b].parent = 0;
        rt.pose.bindMatrices[b].at(3, 0) = 10.0f * b;  // bone b's centre at x = 10 b
    }
    rt.pose.bindMatrices[9].at(3, 0) = 30;  // bone 9 shares bone 3's centre: the lower one wins
    const float nan = std::nanf("");
    addPositions(m, {{31, 0, 0}, {35, 0, 0}, {99, 0, 0}, {1e6f, 0, 0}, {nan, 0, 0}, {0, 0, 0}, {200000, 0, 0}});
    for (auto& w : m.weights) w = VertexWeight{0, 0, 0, 1};
    ASSERT_TRUE(bindVerticesToBones(&m, &rt));
    // 35 lies 5 from bones 3 (30), 9 (30) and 4 (40): bone 3. 99 is nearest bone 10 (100).
    // 1e6 and 200000 are 99999.9 or more from every bone; NaN is nearer to none; both keep bone 1.
    const int expect[] = {3, 3, 10, 1, 1, 1, 1};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(m.weights[k].primaryBone, expect[k]) << k;
}

// Bones 1..16 on a line, 10 apart: 1..8 and 9..16 fall in different groups of the search. The first
// position is bound to bone 9; the next lies halfway between bones 8 and 9, so the group of bone 8 lies
// exactly as far as the bone already known, and must still be searched for the lower bone of the tie.
TEST(BindVertices, ATieWithABoneOfAnotherGroupGoesToTheLowerBone) {
    test::AssetsFixture f("binding-tie");
    ModelSlot& m = freshModel(f, 0);
    ModelRuntime& rt = *f.engine.state().modelRuntimes[0];
    m.boneCount = 17;
    for (int b = 0; b < 17; ++b) {
        m.bones[b].parent = 0;
        rt.pose.bindMatrices[b].at(3, 0) = 10.0f * b;
    }
    addPositions(m, {{91, 0, 0}, {85, 0, 0}, {75, 0, 0}, {95, 0, 0}});
    for (auto& w : m.weights) w = VertexWeight{0, 0, 0, 1};
    ASSERT_TRUE(bindVerticesToBones(&m, &rt));
    const int expect[] = {9, 8, 7, 9};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(m.weights[k].primaryBone, expect[k]) << k;
}

// Models with no positions, no bones, one bone or just bone 1 beside the root, bound on one thread
// and on several: every marked position takes bone 1, as the bone-by-bone search gives.
TEST(BindVertices, EmptyAndTinyModelsOnAnyNumberOfThreads) {
    test::AssetsFixture f("binding-tiny");
    ModelSlot& m = freshModel(f, 0);
    ModelRuntime& rt = *f.engine.state().modelRuntimes[0];
    const struct {
        int positions, bones;
    } cases[] = {{0, 128}, {0, 0}, {5, 0}, {5, 1}, {40000, 2}, {3, 128}};
    for (const auto& c : cases)
        for (int threads : {0, 1, 3}) {
            SCOPED_TRACE(::testing::Message() << c.positions << " positions, " << c.bones << " bones, " << threads
                                              << " threads");
            m.boneCount = c.bones;
            for (int b = 0; b < c.bones; ++b) {
                m.bones[b].parent = 0;
                rt.pose.bindMatrices[b].at(3, 0) = 100.0f * b;
            }
            m.positions.assign(static_cast<std::size_t>(c.positions), Vec3{1, 2, 3});
            m.positionCount = c.positions;
            m.weights.assign(m.positions.size(), VertexWeight{7, 5, 0.5f, 1});
            ASSERT_TRUE(bindVerticesToBones(&m, &rt, threads));
            for (const VertexWeight& w : m.weights) {
                ASSERT_EQ(w.primaryBone, 1);
                ASSERT_EQ(w.secondaryBone, 0);
                ASSERT_EQ(w.primaryWeight, 1.0f);
            }
        }
}

// The full table of bones against a bone-by-bone search that only takes a strictly nearer bone:
// centres and positions on a coarse lattice so that many distances tie, a few far or NaN positions.
TEST(BindVertices, FullTableMatchesBoneByBoneSearch) {
    test::AssetsFixture f("binding-full");
    ModelSlot& m = freshModel(f, 0);
    ModelRuntime& rt = *f.engine.state().modelRuntimes[0];
    SmallRandom next{12345};
    for (int bones : {128, 61, 2}) {
        m.boneCount = bones;
        for (int b = 0; b < bones; ++b) {
            m.bones[b].parent = b == 0 ? 0 : next(b);
            for (int axis = 0; axis < 3; ++axis) rt.pose.bindMatrices[b].at(3, axis) = 0.5f * (next(9) - 4);
        }
        m.positions.clear();
        for (int k = 0; k < 3000; ++k)
            m.positions.push_back({0.25f * (next(41) - 20), 0.25f * (next(41) - 20), 0.25f * (next(41) - 20)});
        m.positions[7] = {std::nanf(""), 0, 0};
        m.positions[8] = {0, 0, 150000};
        m.positions[9] = {1, std::numeric_limits<float>::infinity(), 0};
        m.positionCount = static_cast<std::int32_t>(m.positions.size());
        m.weights.assign(m.positions.size(), VertexWeight{0, 5, 0.5f, 1});
        ASSERT_TRUE(bindVerticesToBones(&m, &rt));
        std::set<int> chosen;
        for (std::size_t k = 0; k < m.positions.size(); ++k) {
            const Vec3& p = m.positions[k];
            float nearest = 99999.9f;
            int expect = 1;
            for (int b = 1; b < bones; ++b) {
                const Vec3& c = m.boneCentres[b];
                const float d = std::fabs(p.x - c.x) + std::fabs(p.y - c.y) + std::fabs(p.z - c.z);
                if (d < nearest) {
                    nearest = d;
                    expect = b;
                }
            }
            ASSERT_EQ(m.weights[k].primaryBone, expect) << bones << " bones, position " << k;
            EXPECT_EQ(m.weights[k].secondaryBone, 0);
            chosen.insert(expect);
        }
        EXPECT_EQ(m.weights[7].primaryBone, 1);
        EXPECT_EQ(m.weights[8].primaryBone, 1);
        if (bones > 2) {
            EXPECT_GT(chosen.size(), 5u);  // the positions spread over many bones
        }
    }
}

// Layouts where the search prunes, or cannot, against the bone-by-bone search, with the positions
// bound on one thread and split over several: every bone in one corner of a wide sheet, all bones at one
// point (each position ties between them all), bones one float step apart, coordinates so large that a
// sum overflows, and positions that are NaN or infinite.
TEST(BindVertices, EveryLayoutAndEverySplitMatchesBoneByBoneSearch) {
    test::AssetsFixture f("binding-layouts");
    ModelSlot& m = freshModel(f, 0);
    ModelRuntime& rt = *f.engine.state().modelRuntimes[0];
    SmallRandom next{777};
    using Place = Vec3 (*)(int index, int random);
    const struct {
        const char* layout;
        Place bone, position;
    } layouts[] = {
        {"bones in one corner of a sheet", [](int b, int) { return Vec3{0.05f * (b % 5), 0.1f * (b % 7), 0}; },
         [](int k, int r) { return Vec3{0.1f * (k % 181), 0.1f * (k / 181), 0.01f * (r % 13)}; }},
        {"bones at one point", [](int, int) { return Vec3{3, -2, 1}; },
         [](int k, int r) { return Vec3{0.5f * (k % 97) - 20, 0.25f * (r % 80) - 10, 0.5f * (k % 7)}; }},
        {"bones one step apart",
         [](int b, int) { return Vec3{std::nextafter(1.0f, 2.0f + b) * (1 + (b % 3) * 1e-7f), 1, b % 2 ? 1.0f : std::nextafter(1.0f, 0.0f)}; },
         [](int k, int r) { return Vec3{1.0f + (k % 5) * 1e-7f, 1.0f - (r % 3) * 1e-7f, 1.0f + (k % 2) * 6e-8f}; }},
        {"huge coordinates", [](int b, int r) { return Vec3{3e38f - b * 1e32f, (r % 5) * 1e37f, -3e38f}; },
         [](int k, int r) { return Vec3{(k % 9) * 4e37f, -(r % 7) * 5e37f, (k % 3) * 1e38f}; }},
        {"a sparse cloud", [](int b, int r) { return Vec3{float(r % 200) - 100, float(b * 7 % 50), float(r % 9)}; },
         [](int k, int r) { return Vec3{float(k % 300) - 150, float(r % 120) - 30, float(k % 11) - 5}; }},
    };
    const int positions = 30000;
    for (const auto& layout : layouts)
        for (int bones : {128, 37}) {
            SCOPED_TRACE(::testing::Message() << layout.layout << ", " << bones << " bones");
            m.boneCount = bones;
            for (int b = 0; b < bones; ++b) {
                m.bones[b].parent = 0;  // each centre is its own joint
                const Vec3 c = layout.bone(b, next(1000));
                rt.pose.bindMatrices[b].at(3, 0) = c.x;
                rt.pose.bindMatrices[b].at(3, 1) = c.y;
                rt.pose.bindMatrices[b].at(3, 2) = c.z;
            }
            m.positions.clear();
            for (int k = 0; k < positions; ++k) m.positions.push_back(layout.position(k, next(1000)));
            m.positions[11] = {std::nanf(""), 0, 0};
            m.positions[12] = {0, -std::numeric_limits<float>::infinity(), 0};
            m.positionCount = positions;
            std::vector<int> expect(positions);
            ASSERT_TRUE(bindVerticesToBones(&m, &rt, 1));  // the centres, for the search below
            for (int k = 0; k < positions; ++k) {
                const Vec3& p = m.positions[k];
                float nearest = 99999.9f;
                expect[k] = 1;
                for (int b = 1; b < bones; ++b) {
                    const Vec3& c = m.boneCentres[b];
                    const float d = std::fabs(p.x - c.x) + std::fabs(p.y - c.y) + std::fabs(p.z - c.z);
                    if (d < nearest) {
                        nearest = d;
                        expect[k] = b;
                    }
                }
            }
            for (int threads : {1, 3, 0}) {
                m.weights.assign(m.positions.size(), VertexWeight{0, 5, 0.5f, 1});
                m.weights[100].autoBind = 0;
                ASSERT_TRUE(bindVerticesToBones(&m, &rt, threads));
                for (int k = 0; k < positions; ++k)
                    if (k != 100) {
                        ASSERT_EQ(m.weights[k].primaryBone, expect[k]) << threads << " threads, position " << k;
                    }
                EXPECT_EQ(m.weights[100].primaryBone, 0);
                EXPECT_EQ(m.weights[100].secondaryBone, 5);
            }
        }
}

TEST(DeleteFace, MovesLaterFacesDown) {
    test::AssetsFixture f("delete");
    ModelSlot& m = freshModel(f, 0);
    addPositions(m, {{0, 0, 0}});
    for (int g = 0; g < 3; ++g) addFace(m, {0}, g);
    EXPECT_FALSE(deleteFace(&m, 3));
    EXPECT_TRUE(deleteFace(&m, 1));
    EXPECT_EQ(m.faceCount, 2);
    EXPECT_EQ(m.faces[1].group, 2);
}

TEST(SubdivideQuads, OneQuadBecomesFourWithPoolEntriesOfTheirOwn) {
    test::AssetsFixture f("subdivide");
    ModelSlot& m = unitQuad(f);
    ASSERT_TRUE(subdivideQuads(&m));
    ASSERT_EQ(m.faceCount, 4);
    EXPECT_EQ(m.positionCount, 4 + 16);
    EXPECT_EQ(m.uvCount, 4 + 16);
    EXPECT_EQ(m.normalCount, 1 + 16);
    EXPECT_EQ(m.colourCount, 1 + 16);
    // Expected corners: (P0, M01, C, M30), (M01, P1, M12, C), (C, M12, P2, M23), (M30, C, M23, P3).
    const float expect[4][4][2] = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                                   {{1, 0}, {2, 0}, {2, 1}, {1, 1}},
                                   {{1, 1}, {2, 1}, {2, 2}, {1, 2}},
                                   {{0, 1}, {1, 1}, {1, 2}, {0, 2}}};
    std::set<int> used;
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(m.faces[q].group, 0);
        EXPECT_EQ(m.faces[q].cornerCount, 4);
        for (int k = 0; k < 4; ++k) {
            const Corner& c = m.faces[q].corners[k];
            EXPECT_GE(c.position, 4);
            used.insert(c.position);
            EXPECT_EQ(m.positions[c.position].x, expect[q][k][0]) << q << "," << k;
            EXPECT_EQ(m.positions[c.position].y, expect[q][k][1]) << q << "," << k;
            EXPECT_EQ(m.uvs[c.uv].x, expect[q][k][0] / 2);  // the UVs follow the positions
            EXPECT_EQ(m.colours[c.colour].w, 4);
        }
    }
    EXPECT_EQ(used.size(), 16u);
    EXPECT_FLOAT_EQ(m.faces[2].normal.z, 1);  // normals computed again

    // A triangle-only model is left as it is.
    test::AssetsFixture g("subdivide-tri");
    ModelSlot& t = freshModel(g, 0, true);
    addPositions(t, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    t.uvs.resize(3);
    t.uvCount = 3;
    addFace(t, {0, 1, 2}, 5);
    ASSERT_TRUE(subdivideQuads(&t));
    EXPECT_EQ(t.faceCount, 1);
    EXPECT_EQ(t.positionCount, 3);
    EXPECT_EQ(t.faces[0].group, 5);
}

TEST(SubdivideQuads, KeptTrianglesComeFirstThenTheNewQuadsInOrder) {
    test::AssetsFixture f("subdivide-order");
    ModelSlot& m = unitQuad(f);
    addFace(m, {0, 1, 2}, 8);
    addFace(m, {3, 2, 1, 0}, 9);
    ASSERT_TRUE(subdivideQuads(&m));
    ASSERT_EQ(m.faceCount, 9);
    EXPECT_EQ(m.faces[0].group, 8);
    // The second quad was split after the first: its first new face starts at its own corner 0 (P3).
    EXPECT_EQ(m.positions[m.faces[5].corners[0].position].x, 0);
    EXPECT_EQ(m.positions[m.faces[5].corners[0].position].y, 2);
}

TEST(Weld, TheSubdividedQuadHasNineDistinctPositions) {
    test::AssetsFixture f("weld");
    ModelSlot& m = unitQuad(f);
    ASSERT_TRUE(subdivideQuads(&m));
    m.weights[m.faces[3].corners[3].position] = VertexWeight{6, 0, 1, 0};  // P3's copy carries its weight
    ASSERT_TRUE(weld(f.engine, &m));
    EXPECT_EQ(m.positionCount, 9);
    EXPECT_EQ(m.uvCount, 9);
    EXPECT_EQ(m.colourCount, 1);
    EXPECT_EQ(m.faceCount, 4);
    // The centre is shared by all four quads.
    const int centre = m.faces[0].corners[2].position;
    EXPECT_EQ(m.faces[1].corners[3].position, centre);
    EXPECT_EQ(m.faces[2].corners[0].position, centre);
    EXPECT_EQ(m.faces[3].corners[1].position, centre);
    EXPECT_EQ(m.weights[m.faces[3].corners[3].position].primaryBone, 6);
    EXPECT_FLOAT_EQ(m.faces[0].normal.z, 1);
    EXPECT_FLOAT_EQ(m.smoothNormals[centre].z, 1);
    // The scratch slot is released afterwards.
    EXPECT_EQ(f.engine.state().modelSlots[255], nullptr);
    // Minus zero equals zero: welded as one.
    ModelSlot& z = freshModel(f, 1, true);
    addPositions(z, {{0, 0, 0}, {-0.0f, 0, 0}});
    addFace(z, {0, 1});
    ASSERT_TRUE(weld(f.engine, &z));
    EXPECT_EQ(z.positionCount, 1);
}

TEST(LoadModelByExtension, MessagesAndExtensions) {
    test::AssetsFixture f("by-extension");
    EXPECT_FALSE(loadModelByExtension(f.engine, 0, ""));
    EXPECT_EQ(f.messages.shown.at(0), "ファイル名が指定されていません。");

    Model3_Init(f.engine, 2);
    EXPECT_FALSE(loadModelByExtension(f.engine, 2, "nothere.zkp"));
    EXPECT_EQ(f.messages.shown.at(1), "nothere.zkp を開くことができませんでした。");
    EXPECT_EQ(f.engine.state().modelSlots[2], nullptr);  // the slot is released

    // An extension no reader takes loads nothing and leaves the slot as it was.
    Model3_Init(f.engine, 3);
    f.engine.state().modelSlots[3]->positionCount = 42;
    f.write("thing.obj", "ZKP....");
    EXPECT_FALSE(loadModelByExtension(f.engine, 3, "thing.obj"));
    EXPECT_EQ(f.engine.state().modelSlots[3]->positionCount, 42);
    EXPECT_EQ(f.messages.shown.size(), 2u);

    // Past the table: Model3_Init says so.
    f.write("m.zkp", "ZKP\x70\x9C\x1E\x00");  // 2006000 and nothing else
    EXPECT_FALSE(loadModelByExtension(f.engine, 256, "m.zkp"));
    EXPECT_EQ(f.messages.shown.back(), "Model3_Init(256) 最大数を超えました。");
}

TEST(LoadModelByExtension, RestartsTheClockAndBindsMarkedPositions) {
    test::AssetsFixture f("by-extension-bind");
    ModelSlot& m = freshModel(f, 0, true);
    addPositions(m, {{0, 5, 0}});
    m.weights[0].autoBind = 1;
    m.boneCount = 3;
    m.boneRests[1].position = {0, 1, 0};
    m.boneRests[2].position = {0, 4, 0};
    // Bind matrices and binding run for the slot after any load, even one that reads nothing.
    f.write("x.unknown", "data");
    f.clock.set(5000);
    loadModelByExtension(f.engine, 0, "x.unknown");
    EXPECT_EQ(m.weights[0].primaryBone, 2);
    EXPECT_EQ(f.engine.state().clock.lastTime, 5000);
}

}  // namespace
}  // namespace qv
