/*
 * Checks that the recording device behaves like a Direct3D 9 device without drawing anything. A
 * call on it updates the current state and, while recording is on, also adds a record with its
 * arguments; the tests read the first through the Get functions and state(), the second through
 * calls(), names(), named(), last() and count(). Resources are reference counted, and
 * liveResources() serves as the leak check: a device with nothing else alive reports 2, its back
 * buffer and depth surface. Each test builds its own device, so their order does not matter.
 */
#include "base/gfx/recording_device.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv;
using namespace qv::gfx;

namespace {

// One expected default. The value is the raw 32 bits, so a state that holds a float is written as
// its bit pattern: PointSize 0x3F800000 is 1.0f.
struct RenderDefault {
    RenderState state;
    std::uint32_t value;
};

// Values a freshly created Direct3D 9 device (automatic depth buffer) reports.
const RenderDefault kRenderDefaults[] = {
    {RenderState::ZEnable, ZbTrue},     {RenderState::FillMode, FillSolid},
    {RenderState::ShadeMode, ShadeGouraud}, {RenderState::ZWriteEnable, 1},
    {RenderState::AlphaTestEnable, 0},  {RenderState::SrcBlend, BlendOne},
    {RenderState::DestBlend, BlendZero}, {RenderState::CullMode, CullCCW},
    {RenderState::ZFunc, CmpLessEqual}, {RenderState::AlphaRef, 0},
    {RenderState::AlphaFunc, CmpAlways}, {RenderState::AlphaBlendEnable, 0},
    {RenderState::SpecularEnable, 0},   {RenderState::StencilEnable, 0},
    {RenderState::StencilFail, StencilKeep}, {RenderState::StencilPass, StencilKeep},
    {RenderState::StencilFunc, CmpAlways}, {RenderState::StencilMask, 0xFFFFFFFFu},
    {RenderState::StencilWriteMask, 0xFFFFFFFFu}, {RenderState::TextureFactor, 0xFFFFFFFFu},
    {RenderState::Lighting, 1},         {RenderState::Ambient, 0},
    {RenderState::ColorVertex, 1},      {RenderState::LocalViewer, 1},
    {RenderState::NormalizeNormals, 0}, {RenderState::DiffuseMaterialSource, McsColor1},
    {RenderState::SpecularMaterialSource, McsColor2}, {RenderState::AmbientMaterialSource, McsMaterial},
    {RenderState::VertexBlend, VbDisable}, {RenderState::PointSize, 0x3F800000u},
    {RenderState::BlendOp, BlendOpAdd}, {RenderState::ColorWriteEnable, 0xF},
};

// Compares a new device with the whole table. A mismatch does not stop the loop, and it prints the
// state's number, so one run shows all of them.
TEST(RecordingDeviceDefaults, RenderStatesMatchDirect3D) {
    RecordingDevice dev;
    for (const RenderDefault& d : kRenderDefaults)
        EXPECT_EQ(dev.GetRenderState(d.state), d.value) << "state " << static_cast<int>(d.state);
}

// Covers the defaults that depend on an index or on the device size, then tries indices beyond the
// tables.
TEST(RecordingDeviceDefaults, StagesSamplersTransformsViewport) {
    RecordingDevice dev(320, 200);
    EXPECT_EQ(dev.GetTextureStageState(0, TextureStageState::ColorOp), TopModulate);
    EXPECT_EQ(dev.GetTextureStageState(0, TextureStageState::AlphaOp), TopSelectArg1);
    // Only stage 0 starts active. A stage whose ColorOp is TopDisable ends the cascade, so a
    // default device uses one texture at most.
    EXPECT_EQ(dev.GetTextureStageState(1, TextureStageState::ColorOp), TopDisable);
    EXPECT_EQ(dev.GetTextureStageState(1, TextureStageState::AlphaOp), TopDisable);
    EXPECT_EQ(dev.GetTextureStageState(1, TextureStageState::ColorArg1), TaTexture);
    EXPECT_EQ(dev.GetTextureStageState(1, TextureStageState::ColorArg2), TaCurrent);
    // This default differs by stage: each stage starts with the texture coordinate set of its own
    // number.
    EXPECT_EQ(dev.GetTextureStageState(3, TextureStageState::TexCoordIndex), 3u);
    EXPECT_EQ(dev.GetSamplerState(0, SamplerState::AddressU), AddressWrap);
    EXPECT_EQ(dev.GetSamplerState(5, SamplerState::MinFilter), FilterPoint);
    EXPECT_EQ(dev.GetSamplerState(0, SamplerState::MipFilter), FilterNone);
    const Matrix world = dev.GetTransform(TransformState::World);
    // Elements 0, 5, 10 and 15 are the diagonal, so this is the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(world.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
    const Viewport v = dev.GetViewport();
    EXPECT_EQ(v.width, 320u);
    EXPECT_EQ(v.height, 200u);
    EXPECT_EQ(v.maxZ, 1.0f);
    // Out-of-range indices are refused, not written past the tables.
    dev.SetRenderState(static_cast<RenderState>(5000), 7);
    // Stages run from 0 to 7 and samplers from 0 to 15, so 8 and 16 are the first indices past
    // each table. A refused state reads back as 0, not as the value passed in.
    dev.SetTextureStageState(8, TextureStageState::ColorOp, TopAdd);
    dev.SetSamplerState(16, SamplerState::AddressU, AddressClamp);
    EXPECT_EQ(dev.GetRenderState(static_cast<RenderState>(5000)), 0u);
    EXPECT_EQ(dev.GetTextureStageState(8, TextureStageState::ColorOp), 0u);
}

// Makes six calls and checks the order of their names and how arguments are laid out. u(i) reads
// argument i as an unsigned integer, f(i) as a float.
TEST(RecordingDeviceCalls, RecordsNamesAndArgumentsInOrder) {
    RecordingDevice dev;
    Matrix m = Matrix::identity();
    // Row 3, column 0 is the x translation, element 12 of the stored matrix.
    m.at(3, 0) = 5;
    dev.Clear(ClearTarget | ClearZBuffer, argb(255, 1, 2, 3), 1.0f, 0);
    dev.BeginScene();
    dev.SetRenderState(RenderState::AlphaRef, 1);
    dev.SetTransform(TransformState::World, m);
    dev.SetTextureStageState(1, TextureStageState::ColorOp, TopModulate);
    dev.EndScene();
    const std::vector<std::string> expected = {"Clear", "BeginScene", "SetRenderState", "SetTransform",
                                               "SetTextureStageState", "EndScene"};
    EXPECT_EQ(dev.names(), expected);
    const CallRecord& clear = dev.calls()[0];
    EXPECT_EQ(clear.u(0), ClearTarget | ClearZBuffer);
    // argb() packs alpha into the top byte, then red, green and blue: 255, 1, 2, 3 gives
    // 0xFF010203.
    EXPECT_EQ(clear.u(1), 0xFF010203u);
    EXPECT_EQ(clear.f(2), 1.0f);
    const CallRecord* rs = dev.last("SetRenderState");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->u(0), 24u);  // D3DRS_ALPHAREF
    EXPECT_EQ(rs->u(1), 1u);
    const CallRecord* tr = dev.last("SetTransform");
    // The transform's number comes first, followed by the 16 matrix elements.
    ASSERT_EQ(tr->args.size(), 17u);
    EXPECT_EQ(tr->u(0), 256u);  // D3DTS_WORLD
    // The 1 skips the transform's number; 12 is the x translation set above.
    EXPECT_EQ(tr->f(1 + 12), 5.0f);
    EXPECT_EQ(dev.count("SetRenderState"), 1u);
}

// Turning recording off stops the log but not the state, so code under test can be set up quietly
// and recorded from a chosen point.
TEST(RecordingDeviceCalls, StoppedRecordingStillFollowsState) {
    RecordingDevice dev;
    dev.setRecording(false);
    dev.SetRenderState(RenderState::CullMode, CullNone);
    // With recording off no vertices are copied, so the null pointer does no harm here.
    dev.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, nullptr, 12);
    EXPECT_TRUE(dev.calls().empty());
    EXPECT_EQ(dev.GetRenderState(RenderState::CullMode), CullNone);
    dev.setRecording(true);
    dev.SetFVF(FvfXyz);
    // What happened while recording was off is not added later; the log starts with SetFVF.
    EXPECT_EQ(dev.calls().size(), 1u);
}

// A draw record must stand on its own: it holds a copy of the vertices and the state at the moment
// of the draw, so a test can examine it after the device has moved on.
TEST(RecordingDeviceCalls, DrawKeepsVerticesAndTheStateInForce) {
    RecordingDevice dev;
    Texture* tex = dev.CreateTexture(4, 4, 1, Format::A8R8G8B8, false);
    ASSERT_NE(tex, nullptr);
    dev.SetTexture(0, tex);
    dev.SetFVF(FvfXyzrhw | FvfDiffuse);
    // Matches the vertex format set above: four floats and a packed colour, 20 bytes, which is
    // also the stride handed to the draw.
    struct V { float x, y, z, rhw; std::uint32_t c; };
    const V strip[4] = {{0, 0, 0, 1, 1}, {1, 0, 0, 1, 2}, {0, 1, 0, 1, 3}, {1, 1, 0, 1, 4}};
    dev.DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, sizeof(V));
    dev.SetTexture(0, nullptr);  // later changes do not reach the recorded state
    const CallRecord* draw = dev.last("DrawPrimitiveUP");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->u(0), static_cast<std::uint32_t>(PrimitiveType::TriangleStrip));
    EXPECT_EQ(draw->u(1), 2u);
    ASSERT_EQ(draw->data.size(), sizeof strip);  // a strip of 2 triangles reads 4 vertices
    EXPECT_EQ(std::memcmp(draw->data.data(), strip, sizeof strip), 0);
    ASSERT_TRUE(draw->state);
    // Stage 0 was emptied after the draw, yet the record still shows the texture.
    EXPECT_EQ(draw->state->textures[0], tex);
    EXPECT_EQ(draw->state->fvf, FvfXyzrhw | FvfDiffuse);
    tex->Release();
}

// Checks the count of vertices a draw reads, which decides how many bytes are copied from the
// caller's memory.
TEST(RecordingDeviceCalls, VertexCountsPerPrimitiveType) {
    // Lists multiply, while strips and fans add: 3 lines in a strip read 3 + 1 = 4 vertices, 3 fan
    // triangles 3 + 2 = 5. Zero primitives give 0 and not 2. 0x60000000 triangles would need
    // 0x120000000 vertices, which no longer fits 32 bits, so the count is 0 instead of a wrapped
    // number. An unknown type also gives 0.
    const struct { PrimitiveType type; std::uint32_t primitives, vertices; } cases[] = {
        {PrimitiveType::PointList, 5, 5},      {PrimitiveType::LineList, 2, 4},
        {PrimitiveType::LineStrip, 3, 4},      {PrimitiveType::TriangleList, 4, 12},
        {PrimitiveType::TriangleStrip, 2, 4},  {PrimitiveType::TriangleFan, 3, 5},
        {PrimitiveType::TriangleStrip, 0, 0},  {PrimitiveType::TriangleList, 0x60000000u, 0},  // refused
        {static_cast<PrimitiveType>(9), 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vertexCountFor(c.type, c.primitives), c.vertices) << static_cast<int>(c.type) << " x " << c.primitives;
    // The recorded bytes follow the count, so a record never reads past what the caller handed over.
    RecordingDevice dev;
    // Exactly one triangle: 3 vertices of 12 bytes, 36 bytes in all.
    const float tri[9] = {};
    dev.SetFVF(FvfXyz);
    dev.DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, 12);
    dev.DrawPrimitiveUP(PrimitiveType::TriangleList, 0x60000000u, tri, 12);
    EXPECT_EQ(dev.named("DrawPrimitiveUP")[0]->data.size(), 36u);
    // The oversized draw is still logged as a call, but without vertex data.
    EXPECT_TRUE(dev.named("DrawPrimitiveUP")[1]->data.empty());
}

// Checks the vertex size worked out from the format bits, which must agree with the vertex
// structures that callers pass.
TEST(RecordingDeviceCalls, FvfStrides) {
    // Positions and normals take 12 bytes, colours 4, a plain texture set 8. The first row is 12 +
    // 12 + 4 + 4 + 8 = 40. Each blend weight adds 4, and a last one holding packed indices is the
    // same size: 12 + 8 + 4 + 8 = 32. A format without a position has no valid size and gives 0.
    const struct { std::uint32_t fvf, stride; } cases[] = {
        {FvfXyz | FvfNormal | FvfDiffuse | FvfSpecular | FvfTex1, 40}, {FvfXyz | FvfNormal | FvfDiffuse | FvfTex1, 36},
        {FvfXyzrhw | FvfDiffuse | FvfTex1, 28},  {FvfXyzrhw | FvfDiffuse, 20}, {FvfXyz, 12},
        {FvfXyzB1 | FvfNormal | FvfDiffuse | FvfTex1, 40},
        {FvfXyzB2 | FvfLastBetaUByte4 | FvfDiffuse | FvfTex1, 32},
        {FvfXyz | 0x200, 28},                    // two texture sets
        {FvfXyz | FvfTex1 | (1u << 16), 24},     // one set of three floats
        {FvfNormal, 0},                          // no position
    };
    for (const auto& c : cases) EXPECT_EQ(fvfStride(c.fvf), c.stride) << std::hex << c.fvf;
}

// Lights live in a table that grows with the highest index used. The test covers a light that was
// set, one that was only enabled, and indices that were never touched.
TEST(RecordingDeviceCalls, LightTableAndMaterial) {
    RecordingDevice dev;
    Light l;
    l.type = LightType::Point;
    l.diffuse = {0.5f, 0.25f, 1, 0};
    l.range = 65000;
    dev.SetLight(1, l);
    dev.LightEnable(1, true);
    dev.LightEnable(3, true);  // never set: the default white directional light
    Light out;
    ASSERT_TRUE(dev.GetLight(1, out));
    EXPECT_EQ(out.range, 65000.0f);
    EXPECT_TRUE(dev.GetLightEnable(1));
    ASSERT_TRUE(dev.GetLight(3, out));
    EXPECT_EQ(out.type, LightType::Directional);
    EXPECT_EQ(out.diffuse.r, 1.0f);
    EXPECT_EQ(out.direction[2], 1.0f);
    // Index 2 lies inside the table because light 3 was enabled, but it was not itself switched
    // on.
    EXPECT_FALSE(dev.GetLightEnable(2));
    // Index 7 lies beyond the table, so there is no light to return.
    EXPECT_FALSE(dev.GetLight(7, out));
    EXPECT_EQ(dev.state().enabledLightCount(), 2u);
    const CallRecord* set = dev.last("SetLight");
    EXPECT_EQ(set->u(0), 1u);  // the light index
    EXPECT_EQ(set->u(1), static_cast<std::uint32_t>(LightType::Point));
    // The light's fields follow the index and the type; argument 2 is the red part of its diffuse
    // colour.
    EXPECT_EQ(set->f(2), 0.5f);
    dev.LightEnable(kMaxLightIndex, true);  // refused, the table does not grow without bound
    // Light 3 is the highest accepted index, which makes four entries, 0 to 3. The refused call
    // has not added to them.
    EXPECT_EQ(dev.state().lights.size(), 4u);
}

// One run through losing a device and trying to reset it.
struct LostCase {
    const char* name;
    // How many polls answer Lost before the device reports NotReset.
    int lostPolls;
    // Whether the device lets a Reset succeed once it is ready.
    bool accept;
    std::vector<DeviceStatus> polls;  // TestCooperativeLevel results before the Reset
    bool resetOk;
    // What the first poll after the Reset attempt must answer.
    DeviceStatus after;
};

// Plays the Direct3D 9 sequence: Present reports the loss, polling goes from Lost to NotReset, and
// a successful Reset brings the device back to Ok. A refused Reset leaves it at NotReset.
TEST(RecordingDeviceLost, PresentLosesAndResetRestores) {
    const LostCase cases[] = {
        {"ready at once", 0, true, {DeviceStatus::NotReset}, true, DeviceStatus::Ok},
        {"lost for two polls", 2, true, {DeviceStatus::Lost, DeviceStatus::Lost, DeviceStatus::NotReset}, true,
         DeviceStatus::Ok},
        {"reset refused", 0, false, {DeviceStatus::NotReset}, false, DeviceStatus::NotReset},
    };
    for (const LostCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDevice dev;
        dev.setLostPolls(c.lostPolls);
        dev.acceptReset(c.accept);
        EXPECT_EQ(dev.Present(), DeviceStatus::Ok);
        // Only arms the loss; the device works until the next Present, which reports it.
        dev.loseOnNextPresent();
        EXPECT_EQ(dev.Present(), DeviceStatus::Lost);
        EXPECT_EQ(dev.Present(), DeviceStatus::Lost);  // stays lost
        // Each poll uses up one of the lost polls, so the number and order of these calls matter.
        for (DeviceStatus s : c.polls) EXPECT_EQ(dev.TestCooperativeLevel(), s);
        EXPECT_EQ(dev.Reset(), c.resetOk);
        EXPECT_EQ(dev.TestCooperativeLevel(), c.after);
        // Counts successful resets, not attempts.
        EXPECT_EQ(dev.resetCount(), c.resetOk ? 1u : 0u);
    }
}

// Reset is refused while the device still answers Lost. The refused attempt does not use up a
// poll: the next one is still Lost, and only the one after it reports NotReset.
TEST(RecordingDeviceLost, ResetBeforeTheDeviceIsReadyFails) {
    RecordingDevice dev;
    dev.setLostPolls(1);
    dev.loseNow();
    EXPECT_FALSE(dev.Reset());
    EXPECT_EQ(dev.TestCooperativeLevel(), DeviceStatus::Lost);
    EXPECT_EQ(dev.TestCooperativeLevel(), DeviceStatus::NotReset);
    EXPECT_TRUE(dev.Reset());
}

// A reset must return states, lights and bindings to their defaults and let go of the resources
// that only the bindings kept alive.
TEST(RecordingDeviceLost, ResetRestoresDefaultsAndDropsBindings) {
    RecordingDevice dev;
    Texture* tex = dev.CreateTexture(8, 8, 1, Format::A8R8G8B8, false);
    VertexBuffer* vb = dev.CreateVertexBuffer(120, FvfXyz);
    dev.SetTexture(0, tex);
    dev.SetStreamSource(0, vb, 0, 12);
    dev.SetRenderState(RenderState::Lighting, 0);
    dev.LightEnable(0, true);
    // The test gives up its own references here, so from now on the bindings alone hold the
    // texture and the buffer.
    tex->Release();
    vb->Release();
    const long withDefaults = 2;  // back buffer and depth surface
    EXPECT_EQ(dev.liveResources(), withDefaults + 2);  // still bound
    ASSERT_TRUE(dev.ResetSize(800, 600));
    EXPECT_EQ(dev.liveResources(), withDefaults);
    EXPECT_EQ(dev.GetRenderState(RenderState::Lighting), 1u);
    EXPECT_FALSE(dev.GetLightEnable(0));
    EXPECT_EQ(dev.GetTexture(0), nullptr);
    // The new size reaches both the back buffer and the viewport.
    EXPECT_EQ(dev.BackBufferWidth(), 800u);
    EXPECT_EQ(dev.GetViewport().height, 600u);
}

// Checks the mip chain, the layout of locked memory and the refusal of sizes and formats the
// device cannot create.
TEST(RecordingDeviceResources, TextureLevelsPitchAndLocks) {
    RecordingDevice dev;
    // A level count of 0 asks for the full chain down to 1x1.
    Texture* t = dev.CreateTexture(16, 4, 0, Format::A8R8G8B8, false);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetLevelCount(), 5u);  // 16x4, 8x2, 4x1, 2x1, 1x1
    // Each side halves separately and stops at 1, so the height stays at 1 while the width goes on
    // shrinking.
    const std::uint32_t widths[] = {16, 8, 4, 2, 1}, heights[] = {4, 2, 1, 1, 1};
    for (std::uint32_t i = 0; i < 5; ++i) {
        SurfaceDesc d;
        ASSERT_TRUE(t->GetLevelDesc(i, d));
        EXPECT_EQ(d.width, widths[i]);
        EXPECT_EQ(d.height, heights[i]);
        LockedRect r;
        ASSERT_TRUE(t->LockRect(i, r));
        // Rows are packed without padding: 4 bytes for each pixel, so 64 bytes for the 16 pixels
        // of level 0.
        EXPECT_EQ(r.pitch, int(widths[i] * 4));
        std::memset(r.bits, 0xAB, std::size_t(r.pitch) * heights[i]);  // whole level writable
        t->UnlockRect(i);
    }
    SurfaceDesc d;
    LockedRect r;
    // Valid levels are 0 to 4, so 5 is the first one refused.
    EXPECT_FALSE(t->GetLevelDesc(5, d));
    EXPECT_FALSE(t->LockRect(5, r));
    EXPECT_EQ(t->GetSurfaceLevel(9), nullptr);
    t->Release();
    // A zero width, a depth format for a plain texture and an oversized width are refused; a float
    // render target is accepted.
    const struct { std::uint32_t w, h; Format f; bool rt; bool ok; } creates[] = {
        {0, 4, Format::A8R8G8B8, false, false}, {64, 64, Format::R32F, true, true},
        {64, 64, Format::D16, false, false},    {100000, 2, Format::A8R8G8B8, false, false},
    };
    for (const auto& c : creates) {
        Texture* x = dev.CreateTexture(c.w, c.h, 1, c.f, c.rt);
        EXPECT_EQ(x != nullptr, c.ok) << c.w << "x" << c.h;
        if (x) x->Release();
    }
    EXPECT_EQ(dev.liveResources(), 2);
}

// Swaps the render target and depth surface for others and back again, checking that the viewport
// follows and that the reference counts come out even.
TEST(RecordingDeviceResources, RenderTargetsAndDepthSurfaces) {
    RecordingDevice dev(640, 480);
    // Both getters add a reference, which the test gives back near the end.
    Surface* back = dev.GetRenderTarget(0);
    Surface* depth = dev.GetDepthStencilSurface();
    ASSERT_NE(back, nullptr);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(back->GetDesc().width, 640u);
    EXPECT_EQ(depth->GetDesc().format, Format::D16);

    Texture* rt = dev.CreateTexture(256, 128, 1, Format::A8R8G8B8, true);
    Surface* level = rt->GetSurfaceLevel(0);
    Surface* ds = dev.CreateDepthStencilSurface(256, 128, Format::D16);
    dev.SetRenderTarget(0, level);
    dev.SetDepthStencilSurface(ds);
    EXPECT_EQ(dev.GetViewport().width, 256u);  // the viewport follows the target
    EXPECT_EQ(dev.GetViewport().height, 128u);
    Surface* now = dev.GetRenderTarget(0);
    EXPECT_EQ(now, level);
    // Asking for the current target took another reference, even though it is the same surface as
    // level.
    now->Release();
    dev.SetRenderTarget(0, nullptr);  // refused: target 0 cannot be empty
    dev.SetRenderTarget(1, back);     // refused: one target only
    // Had either refused call taken effect with the back buffer, the viewport would now be 640
    // wide.
    EXPECT_EQ(dev.state().viewport.width, 256u);

    // Owners release; the device still holds the bound ones.
    level->Release();
    rt->Release();
    ds->Release();
    // Binding the old surfaces again drops the device's references to the new ones. Those were the
    // last, so the texture and the depth surface go away here.
    dev.SetRenderTarget(0, back);
    dev.SetDepthStencilSurface(depth);
    back->Release();
    depth->Release();
    EXPECT_EQ(dev.GetViewport().width, 640u);
    EXPECT_EQ(dev.liveResources(), 2);
}

// Covers index buffers of both widths, forced creation failures, and the pairing of BeginScene and
// EndScene.
TEST(RecordingDeviceResources, BuffersAndFailureInjection) {
    RecordingDevice dev;
    // The size is in bytes: 12 bytes hold six 16-bit indices or three 32-bit ones.
    IndexBuffer* ib16 = dev.CreateIndexBuffer(12, false);
    IndexBuffer* ib32 = dev.CreateIndexBuffer(12, true);
    ASSERT_TRUE(ib16 && ib32);
    const std::uint16_t idx[] = {0, 1, 2, 2, 1, 3};
    std::memcpy(ib16->Lock(), idx, sizeof idx);
    ib16->Unlock();
    EXPECT_EQ(static_cast<MemIndexBuffer*>(ib16)->indexCount(), 6u);
    EXPECT_EQ(static_cast<MemIndexBuffer*>(ib16)->index(5), 3u);
    EXPECT_EQ(static_cast<MemIndexBuffer*>(ib32)->indexCount(), 3u);
    EXPECT_EQ(static_cast<MemIndexBuffer*>(ib32)->index(3), 0u);  // past the end
    ib16->Release();
    ib32->Release();
    // From here on creation returns null, which lets tests reach the failure paths of code that
    // uses the device.
    dev.failCreation(true);
    EXPECT_EQ(dev.CreateVertexBuffer(40, FvfXyz), nullptr);
    EXPECT_EQ(dev.CreateTexture(4, 4, 1, Format::A8R8G8B8, false), nullptr);
    dev.failBeginScene(true);
    EXPECT_FALSE(dev.BeginScene());
    // The failed BeginScene did not open a scene, so the next one succeeds.
    dev.failBeginScene(false);
    EXPECT_TRUE(dev.BeginScene());
    EXPECT_FALSE(dev.BeginScene());  // already in a scene
    EXPECT_TRUE(dev.EndScene());
    // The scene is already closed, and an EndScene without a matching BeginScene is refused.
    EXPECT_FALSE(dev.EndScene());
}

// Lets a test pretend to have particular hardware by replacing the reported capabilities.
TEST(RecordingDeviceInfo, CapsAreSettable) {
    RecordingDevice dev;
    Caps caps;
    caps.maxVertexBlendMatrices = 4;
    caps.vertexShaderVersion = vertexShaderVersion(2, 0);
    dev.setCaps(caps);
    EXPECT_EQ(dev.GetCaps().maxVertexBlendMatrices, 4u);
    // Direct3D marks vertex shader versions with 0xFFFE in the high half; the major version 2 and
    // the minor version 0 fill the two low bytes.
    EXPECT_EQ(dev.GetCaps().vertexShaderVersion, 0xFFFE0200u);
    std::uint32_t w, h;
    std::vector<std::uint8_t> px;
    // Draws are recorded but not rendered, so there are no pixels to read back.
    EXPECT_FALSE(dev.ReadBackBuffer(w, h, px));
}

}  // namespace
