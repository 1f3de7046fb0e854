// Small headless scenes; the expected pixels are worked out from Direct3D 9's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/platform/gfx/gl_fixture.h"
#include "base/math/d3dx_math.h"

using namespace qv;
using namespace qv::gfx;
using qv::gfx::testing::GlTest;
using qv::gfx::testing::Rgb;

namespace {

struct TVertex {  // XYZRHW | DIFFUSE | TEX1
    float x, y, z, rhw;
    Color c;
    float u, v;
};
constexpr std::uint32_t kTFvf = FvfXyzrhw | FvfDiffuse | FvfTex1;

struct CVertex {  // XYZ | DIFFUSE
    float x, y, z;
    Color c;
};
constexpr std::uint32_t kCFvf = FvfXyz | FvfDiffuse;

struct LVertex {  // XYZ | NORMAL | DIFFUSE | TEX1 (36 bytes)
    float x, y, z, nx, ny, nz;
    Color c;
    float u, v;
};
constexpr std::uint32_t kLFvf = FvfXyz | FvfNormal | FvfDiffuse | FvfTex1;
static_assert(sizeof(LVertex) == 36);

struct BVertex {  // XYZB1 | NORMAL | DIFFUSE | TEX1 (40 bytes)
    float x, y, z, weight, nx, ny, nz;
    Color c;
    float u, v;
};
static_assert(sizeof(BVertex) == 40);

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// A screen rectangle as a fan, clockwise on screen.
void drawRect(Device& d, float x0, float y0, float x1, float y1, Color c, float u0 = 0, float u1 = 1) {
    const TVertex q[4] = {{x0, y0, 0.5f, 1, c, u0, 0}, {x1, y0, 0.5f, 1, c, u1, 0},
                          {x1, y1, 0.5f, 1, c, u1, 1}, {x0, y1, 0.5f, 1, c, u0, 1}};
    d.SetFVF(kTFvf);
    d.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, q, sizeof(TVertex));
}

// A quad over the whole clip square at depth 0.5 facing the viewer (identity transforms).
void drawLitQuad(Device& d, Color c) {
    const LVertex q[4] = {{-1, 1, 0.5f, 0, 0, -1, c, 0, 0}, {1, 1, 0.5f, 0, 0, -1, c, 1, 0},
                          {1, -1, 0.5f, 0, 0, -1, c, 1, 1}, {-1, -1, 0.5f, 0, 0, -1, c, 0, 1}};
    d.SetFVF(kLFvf);
    d.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, q, sizeof(LVertex));
}

Texture* makeTexture(Device& d, std::uint32_t w, std::uint32_t h, const std::vector<Color>& texels) {
    Texture* t = d.CreateTexture(w, h, 1, Format::A8R8G8B8, false);
    if (!t) return nullptr;
    LockedRect r;
    if (!t->LockRect(0, r)) return t;
    for (std::uint32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(r.bits) + std::size_t(y) * r.pitch, &texels[y * w], w * 4);
    t->UnlockRect(0);
    return t;
}

using GlPixels = GlTest;

TEST_F(GlPixels, PretransformedRectCoversExactlyItsPixels) {
    const struct { float x0, y0, x1, y1; } rects[] = {{2, 3, 6, 7}, {10, 20, 11, 21}, {0, 0, 64, 64}, {40, 1, 63, 9}};
    for (const auto& r : rects) {
        SCOPED_TRACE(::testing::Message() << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1);
        SetUp();
        drawRect(*dev, r.x0, r.y0, r.x1, r.y1, argb(255, 255, 0, 0));
        finish();
        const int x0 = int(r.x0), y0 = int(r.y0), x1 = int(r.x1) - 1, y1 = int(r.y1) - 1;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                ASSERT_TRUE(near(x, y, inside ? kRed : kBlack, 0));
            }
    }
}

struct CullCase {
    const char* name;
    std::uint32_t cull;  // 0 = leave the default
    bool clockwise;
    bool drawn;
};

TEST_F(GlPixels, CullingFollowsScreenWinding) {
    const CullCase cases[] = {
        {"default keeps clockwise", 0, true, true},   {"default culls counter-clockwise", 0, false, false},
        {"none draws ccw", CullNone, false, true},    {"cw culls clockwise", CullCW, true, false},
        {"cw keeps ccw", CullCW, false, true},
    };
    for (const CullCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dev->SetRenderState(RenderState::Lighting, 0);
        if (c.cull) dev->SetRenderState(RenderState::CullMode, c.cull);
        const Color g = argb(255, 0, 255, 0);
        // Clip space with identity transforms: y up, so top-left, top-right, bottom is clockwise on screen.
        CVertex tri[3] = {{-0.5f, 0.5f, 0.5f, g}, {0.5f, 0.5f, 0.5f, g}, {0.0f, -0.5f, 0.5f, g}};
        if (!c.clockwise) std::swap(tri[1], tri[2]);
        dev->SetFVF(kCFvf);
        dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(CVertex));
        finish();
        EXPECT_TRUE(near(32, 28, c.drawn ? kGreen : kBlack, 0));
    }
}

TEST_F(GlPixels, FlatShadingTakesTheFirstVertex) {
    for (std::uint32_t shade : {ShadeFlat, ShadeGouraud}) {
        SetUp();
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::ShadeMode, shade);
        const CVertex tri[3] = {{-1, 1, 0.5f, argb(255, 255, 0, 0)},
                                {1, 1, 0.5f, argb(255, 0, 255, 0)},
                                {-1, -1, 0.5f, argb(255, 0, 0, 255)}};
        dev->SetFVF(kCFvf);
        dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(CVertex));
        finish();
        if (shade == ShadeFlat) {
            EXPECT_TRUE(near(20, 20, kRed, 0));
            EXPECT_TRUE(near(2, 50, kRed, 0));
        } else {
            // At screen (20, 20) the weights are about 0.36 red, 0.33 green, 0.33 blue.
            EXPECT_TRUE(near(20, 20, {92, 82, 82}, 6));
        }
    }
}

struct LightCase {
    const char* name;
    Light light;
    Material material;
    Color vertex;
    Color ambient;  // the ambient render state
    bool specular, colorVertex;
    Rgb expected;
};

Light pointLight(float range) {
    Light l;
    l.type = LightType::Point;
    l.diffuse = {1, 1, 1, 0};
    l.specular = {1, 1, 1, 0};
    l.position[2] = -1.5f;
    l.range = range;
    l.attenuation0 = 1;
    l.attenuation2 = 0.1f;
    return l;
}

Light spotLight(float theta, float phi) {
    Light l = pointLight(100);
    l.type = LightType::Spot;
    l.direction[2] = 1;
    l.theta = theta;
    l.phi = phi;
    l.falloff = 1;
    return l;
}

Light directionalLight(float level) {
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {level, level, level, 0};
    l.direction[2] = 1;
    return l;
}

TEST_F(GlPixels, VertexLightingMatchesTheFormula) {
    Material grey;
    grey.ambient = {0.2f, 0.2f, 0.2f, 1};
    Material shiny = grey;
    shiny.specular = {1, 1, 1, 1};
    shiny.power = 2;
    Material plain;
    plain.diffuse = {1, 1, 1, 1};
    // Point light 1.5 in front of the quad: each corner (±1, ±1, 0.5) is sqrt(6) away, N.L = 2/sqrt(6)
    // = 0.8165, attenuation 1 / (1 + 0.1 * 6) = 0.625, so diffuse 0.5103 (130.1 levels); ambient
    // 0.2 x 32/255 = 6.4 levels. Specular with the local viewer at a corner: N.H = 0.6033, squared
    // 0.3640, times 0.625 = 58.0 levels.
    const LightCase cases[] = {
        {"point light, attenuated, ambient", pointLight(100), grey, argb(255, 255, 255, 255), 0x00202020, false, true,
         {136, 136, 136}},
        {"out of range: ambient only", pointLight(2), grey, argb(255, 255, 255, 255), 0x00202020, false, true,
         {6, 6, 6}},
        {"specular with power 2", pointLight(100), shiny, argb(255, 255, 255, 255), 0x00202020, true, true,
         {194, 194, 194}},
        {"power ignored while specular is off", pointLight(100), shiny, argb(255, 255, 255, 255), 0x00202020, false,
         true, {136, 136, 136}},
        // The corners are 35.3 degrees off the spot's axis (cos 0.8165).
        {"spot: inside the inner cone", spotLight(1.5f, 2.0f), grey, argb(255, 255, 255, 255), 0x00202020, false, true,
         {136, 136, 136}},
        {"spot: outside the outer cone", spotLight(0.2f, 0.5f), grey, argb(255, 255, 255, 255), 0x00202020, false, true,
         {6, 6, 6}},
        // (0.8165 - cos 0.75) / (cos 0.1 - cos 0.75) = 0.322 of the diffuse 130.1, plus 6.4 ambient.
        {"spot: between the cones", spotLight(0.2f, 1.5f), grey, argb(255, 255, 255, 255), 0x00202020, false, true,
         {48, 48, 48}},
        {"vertex colour is the diffuse material", directionalLight(0.5f), plain, argb(255, 200, 100, 50), 0, false,
         true, {100, 50, 25}},
        {"colour vertex off uses the material", directionalLight(0.5f), plain, argb(255, 200, 100, 50), 0, false,
         false, {128, 128, 128}},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dev->SetRenderState(RenderState::Ambient, c.ambient);
        dev->SetRenderState(RenderState::SpecularEnable, c.specular);
        dev->SetRenderState(RenderState::ColorVertex, c.colorVertex);
        dev->SetMaterial(c.material);
        dev->SetLight(0, c.light);
        dev->LightEnable(0, true);
        drawLitQuad(*dev, c.vertex);
        finish();
        EXPECT_TRUE(near(32, 32, c.expected, 3));
        EXPECT_TRUE(near(3, 60, c.expected, 3));
    }
}

TEST_F(GlPixels, AlphaTestAtRefOneDropsTransparentTexels) {
    for (bool alphaTest : {true, false}) {
        SetUp();
        dev->Clear(ClearTarget, argb(255, 0, 0, 255), 1, 0);
        Texture* t = makeTexture(*dev, 2, 1, {argb(0, 255, 0, 0), argb(255, 0, 255, 0)});
        ASSERT_NE(t, nullptr);
        dev->SetTexture(0, t);
        dev->SetRenderState(RenderState::AlphaTestEnable, alphaTest);
        dev->SetRenderState(RenderState::AlphaRef, 1);
        dev->SetRenderState(RenderState::AlphaFunc, CmpGreaterEqual);
        drawRect(*dev, 0, 0, 64, 64, argb(255, 255, 255, 255));
        dev->SetTexture(0, nullptr);
        t->Release();
        finish();
        EXPECT_TRUE(near(10, 30, alphaTest ? kBlue : kRed, 0));
        EXPECT_TRUE(near(50, 30, kGreen, 0));
    }
}

TEST_F(GlPixels, StageWithoutTextureReadsWhite) {
    // Modulate texture x diffuse with nothing bound leaves the diffuse colour.
    drawRect(*dev, 0, 0, 64, 64, argb(255, 10, 200, 30));
    finish();
    EXPECT_TRUE(near(32, 32, {10, 200, 30}, 0));
}

struct StencilCase {
    const char* name;
    std::uint32_t leftOp;  // applied once to the left half after two saturating increments
    std::uint32_t ref;
    bool leftDrawn, rightDrawn;
};

TEST_F(GlPixels, StencilCountsAndCompares) {
    const StencilCase cases[] = {
        {"decrement sat, ref 2", StencilDecrSat, 2, false, true},
        {"decrement sat, ref 1", StencilDecrSat, 1, true, true},
        {"increment sat, ref 3", StencilIncrSat, 3, true, false},
        {"nothing reaches 4", StencilIncrSat, 4, false, false},
    };
    for (const StencilCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        dev->SetRenderState(RenderState::StencilEnable, 1);
        dev->SetRenderState(RenderState::StencilFunc, CmpAlways);
        dev->SetRenderState(RenderState::StencilPass, StencilIncrSat);
        dev->SetRenderState(RenderState::ColorWriteEnable, 0);
        drawRect(*dev, 0, 0, 64, 64, argb(255, 255, 255, 255));
        drawRect(*dev, 0, 0, 64, 64, argb(255, 255, 255, 255));
        dev->SetRenderState(RenderState::StencilPass, c.leftOp);
        drawRect(*dev, 0, 0, 32, 64, argb(255, 255, 255, 255));
        // Pass where ref <= stencil.
        dev->SetRenderState(RenderState::ColorWriteEnable, 0xF);
        dev->SetRenderState(RenderState::StencilPass, StencilKeep);
        dev->SetRenderState(RenderState::StencilFunc, CmpLessEqual);
        dev->SetRenderState(RenderState::StencilRef, c.ref);
        drawRect(*dev, 0, 0, 64, 64, argb(255, 255, 0, 0));
        finish();
        EXPECT_TRUE(near(10, 30, c.leftDrawn ? kRed : kBlack, 0));
        EXPECT_TRUE(near(50, 30, c.rightDrawn ? kRed : kBlack, 0));
    }
}

TEST_F(GlPixels, SaturatingDecrementStopsAtZeroWrappingDoesNot) {
    for (std::uint32_t op : {StencilDecrSat, StencilDecr}) {
        SetUp();
        dev->SetRenderState(RenderState::StencilEnable, 1);
        dev->SetRenderState(RenderState::StencilPass, op);
        dev->SetRenderState(RenderState::ColorWriteEnable, 0);
        drawRect(*dev, 0, 0, 64, 64, argb(255, 255, 255, 255));
        dev->SetRenderState(RenderState::ColorWriteEnable, 0xF);
        dev->SetRenderState(RenderState::StencilPass, StencilKeep);
        dev->SetRenderState(RenderState::StencilFunc, CmpLessEqual);
        dev->SetRenderState(RenderState::StencilRef, 200);
        drawRect(*dev, 0, 0, 64, 64, argb(255, 255, 0, 0));
        finish();
        EXPECT_TRUE(near(32, 32, op == StencilDecr ? kRed : kBlack, 0));  // wrapped to 255
    }
}

TEST_F(GlPixels, FillModes) {
    const struct { std::uint32_t fill; Rgb centre, edge; } cases[] = {
        {FillSolid, kWhite, kWhite}, {FillWireframe, kBlack, kWhite}, {FillPoint, kBlack, kBlack}};
    for (const auto& c : cases) {
        SetUp();
        dev->SetRenderState(RenderState::FillMode, c.fill);
        drawRect(*dev, 8, 8, 56, 56, argb(255, 255, 255, 255));
        finish();
        EXPECT_TRUE(near(40, 20, c.centre, 0)) << c.fill;  // inside, off the edges and the diagonal
        EXPECT_TRUE(near(32, 8, c.edge, 0)) << c.fill;
        if (c.fill == FillPoint) {
            EXPECT_TRUE(near(8, 8, kWhite, 0));  // a corner is a point
        }
    }
}

TEST_F(GlPixels, OneWeightBlendsWorldAndWorld1) {
    const struct { float weight; int litX; } cases[] = {{0.5f, 32}, {1.0f, 16}, {0.0f, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        SetUp();
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetRenderState(RenderState::VertexBlend, Vb1Weights);
        dev->SetTransform(TransformState::World, MatrixTranslation(-0.5f, 0, 0));
        dev->SetTransform(TransformState::World1, MatrixTranslation(0.5f, 0, 0));
        const Color g = argb(255, 0, 255, 0);
        const float w = c.weight;
        const BVertex tri[3] = {{-0.1f, 0.1f, 0.5f, w, 0, 0, -1, g, 0, 0},
                                {0.1f, 0.1f, 0.5f, w, 0, 0, -1, g, 0, 0},
                                {0.0f, -0.1f, 0.5f, w, 0, 0, -1, g, 0, 0}};
        dev->SetFVF(FvfXyzB1 | FvfNormal | FvfDiffuse | FvfTex1);
        dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(BVertex));
        finish();
        for (int x : {16, 32, 48}) EXPECT_TRUE(near(x, 31, x == c.litX ? kGreen : kBlack, 0)) << x;
    }
}

TEST_F(GlPixels, ToonStageLooksUpByCameraSpaceNormal) {
    // The quad's camera-space normal is (0, 0, -1); the texture matrix sends -0.49 z + 0.5 or +0.49 z + 0.5
    // to u, picking the right or the left texel of the ramp.
    const struct { float m20; Rgb expected; } cases[] = {{-0.49f, {250, 250, 250}}, {0.49f, {50, 50, 50}}};
    for (const auto& c : cases) {
        SetUp();
        Texture* ramp = makeTexture(*dev, 2, 1, {argb(255, 50, 50, 50), argb(255, 250, 250, 250)});
        dev->SetRenderState(RenderState::Lighting, 0);
        dev->SetTexture(1, ramp);
        dev->SetTextureStageState(1, TextureStageState::ColorArg1, TaTexture);
        dev->SetTextureStageState(1, TextureStageState::ColorArg2, TaCurrent);
        dev->SetTextureStageState(1, TextureStageState::ColorOp, TopModulate);
        dev->SetTextureStageState(1, TextureStageState::TexCoordIndex, kTciCameraSpaceNormal | 1);
        dev->SetTextureStageState(1, TextureStageState::TextureTransformFlags, TtfCount2);
        Matrix t;
        t.at(0, 0) = 0;
        t.at(1, 1) = 0;
        t.at(2, 0) = c.m20;
        t.at(3, 0) = 0.5f;
        t.at(3, 1) = 0.5f;
        dev->SetTransform(TransformState::Texture1, t);
        drawLitQuad(*dev, argb(255, 255, 255, 255));
        dev->SetTexture(1, nullptr);
        ramp->Release();
        finish();
        EXPECT_TRUE(near(32, 32, c.expected, 0));
    }
}

TEST_F(GlPixels, AddressWrapAndMirror) {
    // u runs 0 .. 2 across the screen over a red | green texture.
    const struct { std::uint32_t mode; Rgb at[4]; } cases[] = {
        {AddressWrap, {kRed, kGreen, kRed, kGreen}},
        {AddressMirror, {kRed, kGreen, kGreen, kRed}},
        {AddressClamp, {kRed, kGreen, kGreen, kGreen}},
    };
    for (const auto& c : cases) {
        SetUp();
        Texture* t = makeTexture(*dev, 2, 1, {argb(255, 255, 0, 0), argb(255, 0, 255, 0)});
        dev->SetTexture(0, t);
        dev->SetSamplerState(0, SamplerState::AddressU, c.mode);
        drawRect(*dev, 0, 0, 64, 64, argb(255, 255, 255, 255), 0, 2);
        dev->SetTexture(0, nullptr);
        t->Release();
        finish();
        const int xs[4] = {8, 24, 40, 56};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(xs[i], 32, c.at[i], 0)) << "mode " << c.mode << " x " << xs[i];
    }
}

TEST_F(GlPixels, IndexedDrawsWith16And32BitIndices) {
    const struct { bool use32; std::int32_t base; Rgb left, right; } cases[] = {
        {false, 0, kRed, kBlack}, {false, 4, kBlack, kGreen}, {true, 0, kRed, kBlack},
        {true, 4, kBlack, kGreen}, {false, 6, kBlack, kBlack},  // past the buffer: refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.use32 ? "32" : "16") << " base " << c.base);
        SetUp();
        const Color r = argb(255, 255, 0, 0), g = argb(255, 0, 255, 0);
        const TVertex v[8] = {{0, 0, 0.5f, 1, r, 0, 0},   {32, 0, 0.5f, 1, r, 0, 0},  {32, 64, 0.5f, 1, r, 0, 0},
                              {0, 64, 0.5f, 1, r, 0, 0},  {32, 0, 0.5f, 1, g, 0, 0},  {64, 0, 0.5f, 1, g, 0, 0},
                              {64, 64, 0.5f, 1, g, 0, 0}, {32, 64, 0.5f, 1, g, 0, 0}};
        VertexBuffer* vb = dev->CreateVertexBuffer(sizeof v, kTFvf);
        ASSERT_NE(vb, nullptr);
        std::memcpy(vb->Lock(), v, sizeof v);
        vb->Unlock();
        IndexBuffer* ib = dev->CreateIndexBuffer(c.use32 ? 24 : 12, c.use32);
        ASSERT_NE(ib, nullptr);
        const std::uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        if (c.use32) {
            std::memcpy(ib->Lock(), idx, sizeof idx);
        } else {
            std::uint16_t s[6];
            for (int i = 0; i < 6; ++i) s[i] = std::uint16_t(idx[i]);
            std::memcpy(ib->Lock(), s, sizeof s);
        }
        ib->Unlock();
        dev->SetFVF(kTFvf);
        dev->SetStreamSource(0, vb, 0, sizeof(TVertex));
        dev->SetIndices(ib);
        dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, c.base, 0, 4, 0, 2);
        dev->SetStreamSource(0, nullptr, 0, 0);
        dev->SetIndices(nullptr);
        vb->Release();
        ib->Release();
        finish();
        EXPECT_TRUE(near(16, 32, c.left, 0));
        EXPECT_TRUE(near(48, 32, c.right, 0));
    }
}

TEST_F(GlPixels, RenderTargetTextureIsDrawnIntoThenSampled) {
    Texture* rt = dev->CreateTexture(16, 16, 1, Format::A8R8G8B8, true);
    ASSERT_NE(rt, nullptr);
    Surface* level = rt->GetSurfaceLevel(0);
    Surface* back = dev->GetRenderTarget(0);
    dev->SetRenderTarget(0, level);
    dev->Clear(ClearTarget, argb(255, 0, 0, 255), 1, 0);
    drawRect(*dev, 0, 0, 16, 8, argb(255, 255, 0, 0));  // top half red
    dev->SetRenderTarget(0, back);
    dev->SetTexture(0, rt);
    drawRect(*dev, 0, 0, 64, 64, argb(255, 255, 255, 255));
    dev->SetTexture(0, nullptr);
    back->Release();
    level->Release();
    rt->Release();
    finish();
    EXPECT_TRUE(near(32, 10, kRed, 0));   // texture top at screen top
    EXPECT_TRUE(near(32, 54, kBlue, 0));
}

TEST_F(GlPixels, DepthTestLessEqualByDefault) {
    dev->SetRenderState(RenderState::Lighting, 0);
    const Color r = argb(255, 255, 0, 0), g = argb(255, 0, 255, 0);
    // Near red quad first, far green quad second: green fails the depth test.
    const CVertex nearQuad[4] = {{-1, 1, 0.2f, r}, {1, 1, 0.2f, r}, {1, -1, 0.2f, r}, {-1, -1, 0.2f, r}};
    const CVertex farQuad[4] = {{-1, 1, 0.8f, g}, {0, 1, 0.8f, g}, {0, -1, 0.8f, g}, {-1, -1, 0.8f, g}};
    dev->SetFVF(kCFvf);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, nearQuad, sizeof(CVertex));
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, farQuad, sizeof(CVertex));
    dev->SetRenderState(RenderState::ZEnable, ZbFalse);
    const CVertex strip[4] = {{0.5f, 1, 0.9f, g}, {1, 1, 0.9f, g}, {0.5f, -1, 0.9f, g}, {1, -1, 0.9f, g}};
    dev->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, strip, sizeof(CVertex));
    finish();
    EXPECT_TRUE(near(16, 32, kRed, 0));
    EXPECT_TRUE(near(56, 32, kGreen, 0));  // depth off: drawn over
}

TEST_F(GlPixels, BlendingSourceAlpha) {
    dev->Clear(ClearTarget, argb(255, 0, 0, 200), 1, 0);
    dev->SetRenderState(RenderState::AlphaBlendEnable, 1);
    dev->SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
    dev->SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
    dev->SetTextureStageState(0, TextureStageState::AlphaArg1, TaDiffuse);
    drawRect(*dev, 0, 0, 64, 64, argb(128, 255, 0, 0));
    finish();
    // 255 x 128/255 = 128 red; 200 x 127/255 = 99.6 blue.
    EXPECT_TRUE(near(32, 32, {128, 0, 100}, 2));
}

TEST_F(GlPixels, ProgramsAreCachedByState) {
    for (int i = 0; i < 50; ++i) {
        dev->SetRenderState(RenderState::ShadeMode, i % 2 ? ShadeFlat : ShadeGouraud);
        drawRect(*dev, 0, 0, 8, 8, argb(255, i, 0, 0));
    }
    const std::size_t programs = glProgramCount(*dev);
    for (int i = 0; i < 50; ++i) {
        dev->SetRenderState(RenderState::ShadeMode, i % 2 ? ShadeFlat : ShadeGouraud);
        drawRect(*dev, 0, 0, 8, 8, argb(255, i, 0, 0));
    }
    EXPECT_EQ(glProgramCount(*dev), programs);
    finish();
}

TEST_F(GlPixels, MalformedDrawsDoNothing) {
    dev->SetFVF(0);  // no position
    const TVertex q[4] = {};
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, q, sizeof(TVertex));
    dev->SetFVF(kTFvf);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, q, 8);  // stride smaller than the format
    dev->DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, nullptr, sizeof(TVertex));
    dev->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);      // no stream
    VertexBuffer* vb = dev->CreateVertexBuffer(3 * sizeof(TVertex), kTFvf);
    dev->SetStreamSource(0, vb, 0, sizeof(TVertex));
    dev->DrawPrimitive(PrimitiveType::TriangleList, 1, 1);      // reads past the buffer
    dev->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1);  // no indices
    dev->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    finish();
    EXPECT_TRUE(near(32, 32, kBlack, 0));
}

TEST(GlDevice, CapsAndAdapter) {
    Device& d = qv::gfx::testing::sharedGlDevice();
    const Caps caps = d.GetCaps();
    EXPECT_EQ(caps.maxVertexBlendMatrices, 4u);
    EXPECT_EQ(caps.vertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(caps.pixelShaderVersion, 0xFFFF0300u);
    EXPECT_FALSE(d.AdapterDescription().empty());
}

TEST_F(GlTest, ThePresentedFrameCountsItsDrawsAndTheirVertices) {
    drawRect(*dev, 0, 0, 10, 10, argb(255, 255, 0, 0));  // a fan of 2 triangles: 4 vertices
    drawRect(*dev, 20, 20, 30, 30, argb(255, 0, 255, 0));
    const TVertex nothing[1] = {};
    dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 0, nothing, sizeof(TVertex));  // no vertex: no draw
    finish();
    EXPECT_EQ(dev->lastFrameDraws().drawCalls, 2u);
    EXPECT_EQ(dev->lastFrameDraws().vertices, 8u);
    // The next frame starts from nothing.
    dev->Clear(ClearTarget, argb(255, 0, 0, 0), 1.0f, 0);
    dev->BeginScene();
    drawRect(*dev, 0, 0, 10, 10, argb(255, 255, 0, 0));
    finish();
    EXPECT_EQ(dev->lastFrameDraws().drawCalls, 1u);
    EXPECT_EQ(dev->lastFrameDraws().vertices, 4u);
}


}  // namespace
