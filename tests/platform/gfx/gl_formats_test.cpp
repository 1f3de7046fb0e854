// Every vertex layout the engine draws with, and the device's GL bookkeeping around uploads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/platform/gfx/gl_fixture.h"
#include "base/math/d3dx_math.h"

using namespace qv;
using namespace qv::gfx;
using qv::gfx::testing::GlTest;
using qv::gfx::testing::Rgb;

namespace {

// Collects raw vertex bytes in the order they are appended, so each layout can be spelled out
// field by field with no padding. Both methods return the object, which lets a whole vertex be
// written as one chain.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& f(float v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
        return *this;
    }
    // Takes packed 32-bit fields: a colour or four byte indices. The bytes go in as they lie in
    // memory, so on a little-endian machine 0x00000102 becomes 02 01 00 00, which reads as indices
    // 2, 1, 0, 0.
    Bytes& u(std::uint32_t v) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
        return *this;
    }
};

struct Corner {
    float x, y;  // clip space (pre-transformed layouts: pixels)
};
// Both triangles cover the same pixels of the 64 by 64 target: clip x -0.5 is (-0.5 + 1) / 2 * 64
// = 16, and clip y 0.5 is row 16. One pair of checks therefore serves every layout. The corners
// run clockwise on screen, because the default cull mode, CullCCW, drops the other winding.
const Corner kClipTri[3] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -0.5f}};
const Corner kPixelTri[3] = {{16, 16}, {48, 16}, {32, 48}};

struct FormatCase {
    const char* name;
    std::uint32_t fvf;   // 0: the 44-byte declaration
    std::uint32_t stride;
    bool pretransformed;
    // Appends one vertex for the given corner and must write exactly `stride` bytes.
    std::function<void(Bytes&, Corner, Color)> vertex;
    Rgb expected;
};

// Red, green and blue all differ, so a layout that swaps channels or reads the colour at a wrong
// offset misses the expected value.
const Color kOrange = argb(255, 250, 120, 10);
const Rgb kOrangeRgb{250, 120, 10}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

// Draws the same triangle through each layout and checks one pixel inside it and one outside.
// Layouts without a diffuse colour are expected to come out white, since lighting is off.
TEST_F(GlTest, EveryVertexLayoutDraws) {
    const FormatCase cases[] = {
        {"model vertex, 40 bytes", FvfXyz | FvfNormal | FvfDiffuse | FvfSpecular | FvfTex1, 40, false,
         [](Bytes& b, Corner c, Color k) { b.f(c.x).f(c.y).f(0.5f).f(0).f(0).f(-1).u(k).u(0xFF000000).f(0).f(0); },
         kOrangeRgb},
        {"buffer vertex, 36 bytes", FvfXyz | FvfNormal | FvfDiffuse | FvfTex1, 36, false,
         [](Bytes& b, Corner c, Color k) { b.f(c.x).f(c.y).f(0.5f).f(0).f(0).f(-1).u(k).f(0).f(0); }, kOrangeRgb},
        {"overlay vertex, 28 bytes", FvfXyzrhw | FvfDiffuse | FvfTex1, 28, true,
         [](Bytes& b, Corner c, Color k) { b.f(c.x).f(c.y).f(0).f(1).u(k).f(0).f(0); }, kOrangeRgb},
        {"coloured screen vertex, 20 bytes", FvfXyzrhw | FvfDiffuse, 20, true,
         [](Bytes& b, Corner c, Color k) { b.f(c.x).f(c.y).f(0).f(1).u(k); }, kOrangeRgb},
        {"position only, 12 bytes: white", FvfXyz, 12, false,
         [](Bytes& b, Corner c, Color) { b.f(c.x).f(c.y).f(0.5f); }, kWhite},
        {"one blend weight, 40 bytes", FvfXyzB1 | FvfNormal | FvfDiffuse | FvfTex1, 40, false,
         [](Bytes& b, Corner c, Color k) { b.f(c.x).f(c.y).f(0.5f).f(1).f(0).f(0).f(-1).u(k).f(0).f(0); },
         kOrangeRgb},
        {"weight and UBYTE4 indices, 32 bytes", FvfXyzB2 | FvfLastBetaUByte4 | FvfDiffuse | FvfTex1, 32, false,
         [](Bytes& b, Corner c, Color k) { b.f(c.x).f(c.y).f(0.5f).f(1).u(0x00000102).u(k).f(0).f(0); },
         kOrangeRgb},
        {"declaration: position, normal, tangent, texcoord (44 bytes): white", 0, 44, false,
         [](Bytes& b, Corner c, Color) {
             b.f(c.x).f(c.y).f(0.5f).f(0).f(0).f(-1).f(1).f(0).f(0).f(0).f(0);
         },
         kWhite},
    };
    // Offsets are the running sum of the fields before: three Float3 of 12 bytes put the texture
    // coordinate at 36, and its 8 bytes end the vertex at 44.
    const VertexElement decl[4] = {{0, DeclType::Float3, DeclUsage::Position, 0},
                                   {12, DeclType::Float3, DeclUsage::Normal, 0},
                                   {24, DeclType::Float3, DeclUsage::Tangent, 0},
                                   {36, DeclType::Float2, DeclUsage::TexCoord, 0}};
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets and clears the device again for each layout, so neither states nor the picture of
        // the previous case can make this one pass.
        SetUp();
        Bytes b;
        for (const Corner& k : c.pretransformed ? kPixelTri : kClipTri) c.vertex(b, k, kOrange);
        // The draw steps through the bytes by stride, so a vertex writer that disagrees with the
        // table would make it read wrong fields or run past the end. For the first case, 6 floats,
        // 2 colours and 2 floats give 40 bytes, 120 in all.
        ASSERT_EQ(b.b.size(), 3u * c.stride);
        dev->SetRenderState(RenderState::Lighting, 0);
        VertexDeclaration* d = nullptr;
        if (c.fvf) {
            dev->SetFVF(c.fvf);
        } else {
            d = dev->CreateVertexDeclaration(decl, 4);
            ASSERT_NE(d, nullptr);
            dev->SetVertexDeclaration(d);
        }
        dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, b.b.data(), c.stride);
        dev->SetVertexDeclaration(nullptr);
        if (d) d->Release();
        finish();
        EXPECT_TRUE(near(32, 28, c.expected, 1));
        EXPECT_TRUE(near(4, 60, kBlack, 0));
    }
}

TEST_F(GlTest, IndexedBlendReadsMatricesNamedByUbyte4) {
    // Indices (2, 1): weight 1 on World2 (moves left), 0 on World1.
    dev->SetRenderState(RenderState::Lighting, 0);
    // One stored weight blends two matrices: the first index gets it and the last gets the
    // remainder, here 1 - 1 = 0.
    dev->SetRenderState(RenderState::VertexBlend, Vb1Weights);
    dev->SetRenderState(RenderState::IndexedVertexBlendEnable, 1);
    dev->SetTransform(TransformState::World1, MatrixTranslation(0.5f, 0, 0));
    dev->SetTransform(TransformState::World2, MatrixTranslation(-0.5f, 0, 0));
    Bytes b;
    for (const Corner& k : {Corner{-0.1f, 0.1f}, Corner{0.1f, 0.1f}, Corner{0.0f, -0.1f}})
        b.f(k.x).f(k.y).f(0.5f).f(1).u(0x00000102).u(kOrange).f(0).f(0);
    dev->SetFVF(FvfXyzB2 | FvfLastBetaUByte4 | FvfDiffuse | FvfTex1);
    dev->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, b.b.data(), 32);
    finish();
    // A shift of -0.5 in clip space is 16 pixels, so the triangle around column 32 must land at
    // 16. Colour at 48 would mean World1 was used, as with swapped indices, and colour at 32 that
    // neither matrix was.
    EXPECT_TRUE(near(16, 31, kOrangeRgb, 1));
    EXPECT_TRUE(near(32, 31, kBlack, 0));
    EXPECT_TRUE(near(48, 31, kBlack, 0));
}

// The member order and the 28 byte size (16 + 4 + 8) must match FvfXyzrhw | FvfDiffuse | FvfTex1,
// because sizeof(TV) is used as the stride.
struct TV {
    float x, y, z, rhw;
    Color c;
    float u, v;
};

// Fills columns x0 up to x1 over the full height. It sets the vertex format but leaves the texture
// alone, so the strip shows whatever is bound to stage 0.
void quad(Device& d, float x0, float x1, Color c) {
    const TV q[4] = {{x0, 0, 0, 1, c, 0, 0}, {x1, 0, 0, 1, c, 1, 0}, {x1, 64, 0, 1, c, 1, 1}, {x0, 64, 0, 1, c, 0, 1}};
    d.SetFVF(FvfXyzrhw | FvfDiffuse | FvfTex1);
    d.DrawPrimitiveUP(PrimitiveType::TriangleFan, 2, q, sizeof(TV));
}

// Makes a one-texel texture, so any texture coordinate gives colour c. The caller owns the
// returned reference and releases it.
Texture* solid(Device& d, Color c) {
    Texture* t = d.CreateTexture(1, 1, 1, Format::A8R8G8B8, false);
    LockedRect r;
    t->LockRect(0, r);
    std::memcpy(r.bits, &c, 4);
    t->UnlockRect(0);
    return t;
}

TEST_F(GlTest, UploadsBetweenDrawsDoNotDisturbBindings) {
    Texture* red = solid(*dev, argb(255, 255, 0, 0));
    // Starts black despite its name: green in the last strip can only come from the refill further
    // down.
    Texture* green = solid(*dev, argb(255, 0, 0, 0));
    VertexBuffer* vb = dev->CreateVertexBuffer(4 * sizeof(TV), FvfXyzrhw | FvfDiffuse | FvfTex1);
    dev->SetTexture(0, red);
    quad(*dev, 0, 16, 0xFFFFFFFF);
    // A texture refilled and a vertex buffer rewritten between draws: the next draws still use theirs.
    const Color g = argb(255, 0, 255, 0);
    LockedRect r;
    ASSERT_TRUE(green->LockRect(0, r));
    std::memcpy(r.bits, &g, 4);
    green->UnlockRect(0);
    // No draw reads this buffer; it is written only to put a buffer upload between two draws.
    std::memset(vb->Lock(), 0, 4 * sizeof(TV));
    vb->Unlock();
    quad(*dev, 16, 32, 0xFFFFFFFF);
    // Released objects free their GL names, which GL hands out again.
    dev->SetTexture(0, nullptr);
    red->Release();
    vb->Release();
    Texture* blue = solid(*dev, argb(255, 0, 0, 255));
    dev->SetTexture(0, blue);
    quad(*dev, 32, 48, 0xFFFFFFFF);
    dev->SetTexture(0, green);
    quad(*dev, 48, 64, 0xFFFFFFFF);
    dev->SetTexture(0, nullptr);
    blue->Release();
    green->Release();
    finish();
    // Strips from left to right: red, red again although another texture was filled in between,
    // blue made after red was released, and the refilled green.
    EXPECT_TRUE(near(8, 32, {255, 0, 0}, 0));
    EXPECT_TRUE(near(24, 32, {255, 0, 0}, 0));
    EXPECT_TRUE(near(40, 32, {0, 0, 255}, 0));
    EXPECT_TRUE(near(56, 32, {0, 255, 0}, 0));
}

TEST_F(GlTest, VertexBufferRewrittenAfterReleaseOfAnother) {
    for (Color c : {argb(255, 255, 0, 0), argb(255, 0, 255, 0)}) {
        VertexBuffer* vb = dev->CreateVertexBuffer(4 * sizeof(TV), FvfXyzrhw | FvfDiffuse | FvfTex1);
        // Both rounds cover the whole target, so the frame shows the last one: red at the end
        // would mean the second draw used the first buffer's data.
        const TV q[4] = {{0, 0, 0, 1, c, 0, 0}, {64, 0, 0, 1, c, 0, 0}, {64, 64, 0, 1, c, 0, 0}, {0, 64, 0, 1, c, 0, 0}};
        std::memcpy(vb->Lock(), q, sizeof q);
        vb->Unlock();
        dev->SetFVF(FvfXyzrhw | FvfDiffuse | FvfTex1);
        dev->SetStreamSource(0, vb, 0, sizeof(TV));
        dev->DrawPrimitive(PrimitiveType::TriangleFan, 0, 2);
        dev->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
    }
    finish();
    EXPECT_TRUE(near(32, 32, {0, 255, 0}, 0));
}

TEST_F(GlTest, ResetReturnsStatesToDefaults) {
    dev->SetRenderState(RenderState::CullMode, CullNone);
    dev->SetRenderState(RenderState::Lighting, 0);
    // The scene opened by SetUp is closed before the back buffer changes size.
    dev->EndScene();
    ASSERT_TRUE(dev->ResetSize(32, 16));
    EXPECT_EQ(dev->BackBufferWidth(), 32u);
    EXPECT_EQ(dev->GetRenderState(RenderState::CullMode), CullCCW);
    EXPECT_EQ(dev->GetRenderState(RenderState::Lighting), 1u);
    EXPECT_EQ(dev->GetViewport().width, 32u);
    dev->Clear(ClearTarget, argb(255, 9, 8, 7), 1, 0);
    dev->Present();
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(dev->ReadBackBuffer(w, h, pixels));
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 16u);
    EXPECT_EQ(pixels[0], 9);
    // The blue byte of the last pixel: (512 - 1) * 4 + 2 = 2046 in a frame of 2048 bytes.
    EXPECT_EQ(pixels[(16 * 32 - 1) * 4 + 2], 7);
    // A zero width must be refused; the shared device then goes back to the fixture's size, as it
    // outlives this test.
    EXPECT_FALSE(dev->ResetSize(0, 10));
    ASSERT_TRUE(dev->ResetSize(kSize, kSize));
}

}  // namespace
