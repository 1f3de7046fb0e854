// Shading type 0 keeps its expanded faces between frames. Whatever changes between two frames, the
// frame must hand the device exactly what a model built fresh in that state gives.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/geometry_ops.h"
#include "render/model_drawing.h"
#include "tests/render/render_fixture.h"

namespace qv {
namespace {

using testing::RenderFixture;

struct Scene : RenderFixture {
    void TestBody() override {}
};

// How a scene is set up; each field is something a frame can change.
struct SceneState {
    DisplayMode displayMode[2] = {DisplayMode::Smooth, DisplayMode::Smooth};
    int texture[2] = {1, 0};
    int mirror = 0, doubleSided = 0;
    float groupRed = 200;
    int vertexColours = 0;
    float modelAlpha = 255;
    bool animated = false;
    int pose = 0;         // moves the skinned arrays of an animated model
    bool lifted = false;  // object 252 draws the model too
};

// A 3 x 3 grid: quads in group 0, triangles, a line and a point in group 1.
void buildModel(RenderFixture& f) {
    std::initializer_list<Vec3> grid = {{0, 0, 0}, {1, 0, 0.2f}, {2, 0, 0},   {0, 1, 0.1f}, {1, 1, 0.5f},
                                        {2, 1, 0}, {0, 2, 0},    {1, 2, 0.3f}, {2, 2, 0}};
    ModelSlot& m = f.makeModel(0, grid);
    for (int i = 0; i < m.colourCount; ++i) m.colours[i] = Vec4{10.0f * i, 255 - 20.0f * i, 7.0f * i, 100 + 10.0f * i};
    RenderFixture::addFace(m, {0, 1, 4, 3});
    RenderFixture::addFace(m, {1, 2, 5, 4});
    RenderFixture::addFace(m, {3, 4, 7}, 1);
    RenderFixture::addFace(m, {4, 8, 7}, 1);
    RenderFixture::addFace(m, {5, 8}, 1);
    RenderFixture::addFace(m, {6}, 1);
    RenderFixture::addFace(m, {3, 7, 6}, 0);
    m.groupCount = 2;
    computeNormals(&m);
    ModelRuntime& rt = *f.st().modelRuntimes[0];
    for (int t : {1, 2}) rt.textures[t] = f.device.CreateTexture(4, 4, 1, gfx::Format::A8R8G8B8, false);
    f.makeObject(0);
}

void apply(RenderFixture& f, const SceneState& s) {
    ModelSlot& m = *f.st().modelSlots[0];
    for (int g = 0; g < 2; ++g) {
        m.groups[g].displayMode = s.displayMode[g];
        m.groups[g].textureIndex = s.texture[g];
        m.groups[g].mirror = s.mirror;
        m.groups[g].doubleSided = s.doubleSided;
        m.groups[g].colour[0] = s.groupRed;
    }
    m.vertexColours = s.vertexColours;
    m.modelColour[3] = s.modelAlpha;
    m.animated = s.animated ? 1 : 0;
    // What the skinning pass leaves for a pose: new skinned positions, smooth normals and face normals,
    // written into the arrays in place.
    for (int i = 0; i < m.positionCount; ++i) {
        m.skinnedPositions[i] = Vec3{m.positions[i].x + 0.25f * s.pose, m.positions[i].y, m.positions[i].z * s.pose};
        m.smoothNormals[i] = Vec3{0.1f * s.pose, 0.5f, 0.7f - 0.01f * i};
    }
    for (std::size_t k = 0; k < m.faces.size(); ++k) m.faces[k].normal = Vec3{0, 0.1f * s.pose, 1.0f - 0.05f * k};
    if (s.lifted && !f.st().objectSlots[252]) f.makeObject(252).modelIndex = 0;
    if (!s.lifted && f.st().objectSlots[252]) f.st().objectSlots[252]->shown = 0;
    if (s.lifted) f.st().objectSlots[252]->shown = 1;
}

// One draw as the device saw it: the texture (by its index in the model's table), the states and the bytes.
struct Draw {
    int texture;
    std::uint32_t fill, shade, lighting, primitives;
    std::vector<std::uint8_t> bytes;
    bool operator==(const Draw&) const = default;
};

std::vector<Draw> frame(RenderFixture& f) {
    f.device.clearCalls();
    drawObjects(*f.engine);
    const ModelRuntime& rt = *f.st().modelRuntimes[0];
    std::vector<Draw> draws;
    for (const gfx::CallRecord* r : f.device.named("DrawPrimitiveUP")) {
        int texture = -1;
        for (int t = 0; t < kMaxTextures; ++t)
            if (rt.textures[t] && rt.textures[t] == r->state->textures[0]) texture = t;
        draws.push_back(Draw{texture, r->state->renderState(gfx::RenderState::FillMode),
                             r->state->renderState(gfx::RenderState::ShadeMode),
                             r->state->renderState(gfx::RenderState::Lighting), r->u(1), r->data});
    }
    return draws;
}

std::vector<Draw> freshFrame(const SceneState& s, void (*edit)(ModelSlot&) = nullptr) {
    Scene fresh;
    buildModel(fresh);
    if (edit) edit(*fresh.st().modelSlots[0]);
    apply(fresh, s);
    return frame(fresh);
}

TEST(KeptExpansion, EveryChangeBetweenFramesShowsInTheNextFrame) {
    std::vector<SceneState> states(1);
    auto next = [&](auto change) {
        SceneState s = states.back();
        change(s);
        states.push_back(s);
    };
    next([](SceneState&) {});  // nothing changed
    next([](SceneState& s) { s.texture[0] = 2; });
    next([](SceneState& s) { s.displayMode[0] = DisplayMode::Flat; });
    next([](SceneState& s) { s.displayMode[1] = DisplayMode::Hidden; });
    next([](SceneState& s) { s.displayMode[1] = DisplayMode::Wireframe, s.texture[1] = 1; });
    next([](SceneState& s) { s.mirror = 1; });
    next([](SceneState& s) { s.doubleSided = 1; });
    next([](SceneState& s) { s.groupRed = 17; });
    next([](SceneState& s) { s.vertexColours = 1; });
    next([](SceneState& s) { s.modelAlpha = 99; });
    next([](SceneState& s) { s.lifted = true; });
    next([](SceneState& s) { s.animated = true; });
    for (int pose = 1; pose <= 3; ++pose) next([pose](SceneState& s) { s.pose = pose; });
    next([](SceneState& s) { s.mirror = 0, s.doubleSided = 0; });
    next([](SceneState& s) { s.pose = 5, s.displayMode[0] = DisplayMode::Smooth; });
    next([](SceneState& s) { s.lifted = false; });
    next([](SceneState& s) { s.animated = false; });

    Scene kept;
    buildModel(kept);
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        apply(kept, states[i]);
        const std::vector<Draw> drawn = frame(kept);
        EXPECT_FALSE(drawn.empty());
        EXPECT_TRUE(drawn == freshFrame(states[i]));
    }
}

TEST(KeptExpansion, GeometryChangedInPlaceAndANewModelInTheSlotAreDrawnAsTheyAre) {
    Scene kept;
    buildModel(kept);
    const SceneState s;
    apply(kept, s);
    frame(kept);
    ModelSlot& m = *kept.st().modelSlots[0];

    // Same arrays, new contents: a face deleted, then a position moved and the normals made again.
    auto deleteFirst = [](ModelSlot& model) { deleteFace(&model, 0); };
    deleteFirst(m);
    apply(kept, s);
    EXPECT_TRUE(frame(kept) == freshFrame(s, deleteFirst));
    auto moveAndRenormal = [](ModelSlot& model) {
        deleteFace(&model, 0);
        model.positions[4].z = 2;
        computeNormals(&model);
    };
    m.positions[4].z = 2;
    computeNormals(&m);
    apply(kept, s);
    EXPECT_TRUE(frame(kept) == freshFrame(s, moveAndRenormal));

    // A new model made in the slot (it may even sit where the old record was).
    buildModel(kept);
    apply(kept, s);
    EXPECT_TRUE(frame(kept) == freshFrame(s));

    // A model copied over the slot's record takes the copy's geometry.
    buildModel(kept);
    ModelSlot& source = kept.makeModel(7, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    RenderFixture::addFace(source, {0, 1, 2});
    frame(kept);
    ASSERT_TRUE(copyModel(*kept.engine, 7, 0));
    const std::vector<Draw> copied = frame(kept);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].primitives, 1u);
}

}  // namespace
}  // namespace qv
