/*
 * Turns Direct3D 9 state numbers and formats into the indexes, defaults and sizes a device works
 * with. The state tables are indexed directly by enum value, while transforms, whose numbers are
 * sparse, go through a slot mapping that DeviceState::transform relies on. A reset zeroes each
 * table first and then writes the nonzero defaults over it, so that order matters. The remaining
 * functions are pure arithmetic over their arguments, and most of them answer 0 for input they do
 * not support.
 */
#include "base/gfx/device_state.h"

namespace qv::gfx {

// Packs the sparse transform numbers into 14 consecutive slots. Texture3 (19) gives 2 + 3 = 5 and
// World1 (257) gives 10 + 1 = 11. Anything between or beyond the two ranges, such as 24 or 260,
// gives -1, so callers must test the result before indexing.
int transformSlot(TransformState state) {
    const auto v = static_cast<std::uint32_t>(state);
    const auto at = [](TransformState s) { return static_cast<std::uint32_t>(s); };
    if (state == TransformState::View) return kViewSlot;
    if (state == TransformState::Projection) return kProjectionSlot;
    if (v >= at(TransformState::Texture0) && v <= at(TransformState::Texture7))
        return kFirstTextureSlot + int(v - at(TransformState::Texture0));
    if (v >= at(TransformState::World) && v <= at(TransformState::World3))
        return kFirstWorldSlot + int(v - at(TransformState::World));
    return -1;
}

const Matrix& DeviceState::transform(TransformState s) const {
    // Static because the function returns a reference, which has to outlive the call for states
    // that have no slot.
    static const Matrix kIdentity{};
    const int slot = transformSlot(s);
    return slot < 0 ? kIdentity : transforms[slot];
}

// Counts over the whole table at each call, so the result can exceed kMaxActiveLights.
std::uint32_t DeviceState::enabledLightCount() const {
    std::uint32_t n = 0;
    for (const LightEntry& e : lights) n += e.enabled ? 1 : 0;
    return n;
}

Light defaultLight() {
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {1, 1, 1, 0};
    l.direction[0] = 0;
    l.direction[1] = 0;
    l.direction[2] = 1;
    return l;
}

void resetDeviceState(DeviceState& s, std::uint32_t width, std::uint32_t height) {
    // Zero is the default of the states not listed below, such as AlphaBlendEnable, FogEnable and
    // FogStart (0.0f has all bits clear). This must run before the individual writes.
    s.renderStates.fill(0);
    auto rs = [&](RenderState state, std::uint32_t value) { s.renderStates[static_cast<std::uint32_t>(state)] = value; };
    // Float-valued states share the integer table as raw bits: 1.0f is stored as 0x3F800000, not
    // as 1.
    const std::uint32_t one = floatBits(1.0f);
    rs(RenderState::ZEnable, ZbTrue);  // with the automatic depth buffer
    rs(RenderState::FillMode, FillSolid);
    rs(RenderState::ShadeMode, ShadeGouraud);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::LastPixel, 1);
    rs(RenderState::SrcBlend, BlendOne);
    rs(RenderState::DestBlend, BlendZero);
    rs(RenderState::CullMode, CullCCW);
    rs(RenderState::ZFunc, CmpLessEqual);
    rs(RenderState::AlphaFunc, CmpAlways);
    rs(RenderState::FogEnd, one);
    rs(RenderState::FogDensity, one);
    rs(RenderState::StencilFail, StencilKeep);
    rs(RenderState::StencilZFail, StencilKeep);
    rs(RenderState::StencilPass, StencilKeep);
    rs(RenderState::StencilFunc, CmpAlways);
    rs(RenderState::StencilMask, 0xFFFFFFFFu);
    rs(RenderState::StencilWriteMask, 0xFFFFFFFFu);
    rs(RenderState::TextureFactor, 0xFFFFFFFFu);
    rs(RenderState::Clipping, 1);
    rs(RenderState::Lighting, 1);
    rs(RenderState::ColorVertex, 1);
    rs(RenderState::LocalViewer, 1);
    rs(RenderState::DiffuseMaterialSource, McsColor1);
    rs(RenderState::SpecularMaterialSource, McsColor2);
    rs(RenderState::AmbientMaterialSource, McsMaterial);
    rs(RenderState::EmissiveMaterialSource, McsMaterial);
    rs(RenderState::PointSize, one);
    rs(RenderState::PointSizeMin, one);
    rs(RenderState::PointScaleA, one);
    rs(RenderState::MultisampleAntialias, 1);
    rs(RenderState::MultisampleMask, 0xFFFFFFFFu);
    // 64.0f is stored as 0x42800000; readers turn it back with bitsFloat.
    rs(RenderState::PointSizeMax, floatBits(64.0f));
    rs(RenderState::ColorWriteEnable, ColorWriteAll);
    rs(RenderState::BlendOp, BlendOpAdd);
    rs(RenderState::PositionDegree, DegreeCubic);
    rs(RenderState::NormalDegree, DegreeLinear);
    rs(RenderState::MinTessellationLevel, one);
    rs(RenderState::MaxTessellationLevel, one);
    rs(RenderState::AdaptiveTessZ, one);
    rs(RenderState::CcwStencilFail, StencilKeep);
    rs(RenderState::CcwStencilZFail, StencilKeep);
    rs(RenderState::CcwStencilPass, StencilKeep);
    rs(RenderState::CcwStencilFunc, CmpAlways);
    rs(RenderState::ColorWriteEnable1, ColorWriteAll);
    rs(RenderState::ColorWriteEnable2, ColorWriteAll);
    rs(RenderState::ColorWriteEnable3, ColorWriteAll);
    rs(RenderState::BlendFactor, 0xFFFFFFFFu);
    rs(RenderState::SrcBlendAlpha, BlendOne);
    rs(RenderState::DestBlendAlpha, BlendZero);
    rs(RenderState::BlendOpAlpha, BlendOpAdd);

    for (auto& sampler : s.samplerStates) {
        sampler.fill(0);
        auto ss = [&](SamplerState state, std::uint32_t value) { sampler[static_cast<std::uint32_t>(state)] = value; };
        ss(SamplerState::AddressU, AddressWrap);
        ss(SamplerState::AddressV, AddressWrap);
        ss(SamplerState::AddressW, AddressWrap);
        ss(SamplerState::MagFilter, FilterPoint);
        ss(SamplerState::MinFilter, FilterPoint);
        // With no mip filter only the base level is sampled, even for a texture that has a full
        // chain.
        ss(SamplerState::MipFilter, FilterNone);
        ss(SamplerState::MaxAnisotropy, 1);
    }
    for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
        auto& states = s.stageStates[stage];
        states.fill(0);
        auto t = [&](TextureStageState state, std::uint32_t value) { states[static_cast<std::uint32_t>(state)] = value; };
        // Stage 0 multiplies the texture by the current colour, which at the first stage is the
        // vertex diffuse. The first stage with a disabled colour operation ends the cascade, so by
        // default only stage 0 takes part.
        t(TextureStageState::ColorOp, stage == 0 ? TopModulate : TopDisable);
        t(TextureStageState::ColorArg1, TaTexture);
        t(TextureStageState::ColorArg2, TaCurrent);
        t(TextureStageState::AlphaOp, stage == 0 ? TopSelectArg1 : TopDisable);
        t(TextureStageState::AlphaArg1, TaTexture);
        t(TextureStageState::AlphaArg2, TaCurrent);
        // Each stage starts on the coordinate set of its own number: stage 3 reads set 3.
        t(TextureStageState::TexCoordIndex, stage);
        t(TextureStageState::TextureTransformFlags, TtfDisable);
        t(TextureStageState::ColorArg0, TaCurrent);
        t(TextureStageState::AlphaArg0, TaCurrent);
        t(TextureStageState::ResultArg, TaCurrent);
    }
    s.transforms.fill(Matrix{});
    s.lights.clear();
    s.material = Material{};
    s.viewport = Viewport{0, 0, width, height, 0.0f, 1.0f};
    s.textures.fill(nullptr);
    s.fvf = 0;
    s.declaration = nullptr;
    s.stream = StreamBinding{};
    s.indices = nullptr;
    s.softwareVertexProcessing = false;
    s.inScene = false;
}

std::uint32_t vertexCountFor(PrimitiveType type, std::uint32_t n) {
    // Checked before any multiplication: at the limit a triangle list needs 16,777,215 * 3 =
    // 50,331,645 vertices, which still fits in 32 bits.
    if (n > kMaxPrimitiveCount) return 0;
    switch (type) {
        case PrimitiveType::PointList: return n;
        case PrimitiveType::LineList: return n * 2;
        // Zero primitives read no vertices; without the test the strip formula would give 1.
        case PrimitiveType::LineStrip: return n == 0 ? 0 : n + 1;
        case PrimitiveType::TriangleList: return n * 3;
        case PrimitiveType::TriangleStrip:
        // The first triangle takes three vertices and each later one adds a single vertex, so 4
        // triangles read 6.
        case PrimitiveType::TriangleFan: return n == 0 ? 0 : n + 2;
    }
    return 0;
}

// Adds up the parts present in the format. FvfXyz | FvfNormal | FvfTex1 with no size bits set
// gives 12 + 12 + 8 = 32 bytes.
std::uint32_t fvfStride(std::uint32_t fvf) {
    std::uint32_t bytes = 0;
    // The position bits form one number, not separate flags: FvfXyzB1 (6) contains the bits of
    // both FvfXyz (2) and FvfXyzrhw (4), so they are compared as a whole. Each blend weight adds 4
    // bytes to the 12 of the position.
    switch (fvf & kFvfPositionBits) {
        case FvfXyz: bytes = 12; break;
        case FvfXyzrhw: bytes = 16; break;
        case FvfXyzB1: bytes = 16; break;
        case FvfXyzB2: bytes = 20; break;
        case FvfXyzB3: bytes = 24; break;
        case FvfXyzB4: bytes = 28; break;
        case FvfXyzB5: bytes = 32; break;
        default: return 0;
    }
    if (fvf & FvfNormal) bytes += 12;
    if (fvf & FvfPSize) bytes += 4;
    if (fvf & FvfDiffuse) bytes += 4;
    if (fvf & FvfSpecular) bytes += 4;
    const std::uint32_t texCount = fvfTexCount(fvf);
    // The count field can hold up to 15, but there are size bits for eight sets only; a ninth
    // would shift a 32-bit value by 32, which is undefined.
    for (std::uint32_t i = 0; i < texCount && i < kFvfMaxTexCoordSets; ++i) bytes += 4 * fvfTexCoordFloats(fvf, i);
    return bytes;
}

std::uint32_t bytesPerTexel(Format format) {
    switch (format) {
        case Format::A8R8G8B8:
        case Format::X8R8G8B8:
        case Format::R32F: return 4;
        case Format::D16: return 2;
        default: return 0;
    }
}

// Halves each side, rounding down and stopping at 1, until both are 1. 256 x 64 gives 9 levels,
// and 5 x 3 goes through 2 x 1 to 1 x 1 for 3. A side of 0 counts as 1.
std::uint32_t fullMipCount(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

}  // namespace qv::gfx
