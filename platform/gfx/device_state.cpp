#include "platform/gfx/device_state.h"

namespace qv::gfx {

int transformSlot(TransformState state) {
    const auto v = static_cast<std::uint32_t>(state);
    if (v == 2) return 0;                       // View
    if (v == 3) return 1;                       // Projection
    if (v >= 16 && v <= 23) return 2 + int(v - 16);   // Texture0..7
    if (v >= 256 && v <= 259) return 10 + int(v - 256);  // World..World3
    return -1;
}

// The reference points into the transforms array, so a later write to that slot shows through it.
// A state without a slot gets one shared static matrix instead of an out-of-range read.
const Matrix& DeviceState::transform(TransformState s) const {
    static const Matrix kIdentity{};
    const int slot = transformSlot(s);
    return slot < 0 ? kIdentity : transforms[slot];
}

// Walks the whole table, gaps included, so the result can exceed kMaxActiveLights.
std::uint32_t DeviceState::enabledLightCount() const {
    std::uint32_t n = 0;
    for (const LightEntry& e : lights) n += e.enabled ? 1 : 0;
    return n;
}

// A plain Light is a Point light with black colours, so type and diffuse have to be set here. The
// result is a white light shining along +z.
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
    s.renderStates.fill(0);
    auto rs = [&](std::uint32_t index, std::uint32_t value) { s.renderStates[index] = value; };
    const std::uint32_t one = floatBits(1.0f);
    rs(7, 1);            // ZEnable: true with the automatic depth buffer
    rs(8, FillSolid);
    rs(9, ShadeGouraud);
    rs(14, 1);           // ZWriteEnable
    rs(16, 1);           // LastPixel
    rs(19, BlendOne);
    rs(20, BlendZero);
    rs(22, CullCCW);
    rs(23, CmpLessEqual);
    rs(25, CmpAlways);   // AlphaFunc
    rs(37, one);         // FogEnd
    rs(38, one);         // FogDensity
    rs(53, StencilKeep);
    rs(54, StencilKeep);
    rs(55, StencilKeep);
    rs(56, CmpAlways);
    rs(58, 0xFFFFFFFFu); // StencilMask
    rs(59, 0xFFFFFFFFu); // StencilWriteMask
    rs(60, 0xFFFFFFFFu); // TextureFactor
    rs(136, 1);          // Clipping
    rs(137, 1);          // Lighting
    rs(141, 1);          // ColorVertex
    rs(142, 1);          // LocalViewer
    rs(145, McsColor1);
    rs(146, McsColor2);
    rs(147, McsMaterial);
    rs(148, McsMaterial);
    rs(154, one);        // PointSize
    rs(155, one);        // PointSizeMin
    rs(158, one);        // PointScaleA
    rs(161, 1);          // MultisampleAntialias
    rs(162, 0xFFFFFFFFu);
    rs(166, floatBits(64.0f));  // PointSizeMax
    rs(168, 0xF);        // ColorWriteEnable
    rs(171, BlendOpAdd);
    rs(172, 3);          // PositionDegree cubic
    rs(173, 1);          // NormalDegree linear
    rs(178, one);
    rs(179, one);
    rs(182, one);        // AdaptiveTessZ
    rs(186, StencilKeep);
    rs(187, StencilKeep);
    rs(188, StencilKeep);
    rs(189, CmpAlways);
    rs(190, 0xF);
    rs(191, 0xF);
    rs(192, 0xF);
    rs(193, 0xFFFFFFFFu); // BlendFactor
    rs(207, BlendOne);
    rs(208, BlendZero);
    rs(209, BlendOpAdd);

    for (auto& sampler : s.samplerStates) {
        sampler.fill(0);
        sampler[1] = AddressWrap;
        sampler[2] = AddressWrap;
        sampler[3] = AddressWrap;
        sampler[5] = FilterPoint;
        sampler[6] = FilterPoint;
        sampler[7] = FilterNone;
        sampler[10] = 1;  // MaxAnisotropy
    }
    for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
        auto& t = s.stageStates[stage];
        t.fill(0);
        t[1] = stage == 0 ? TopModulate : TopDisable;
        t[2] = TaTexture;
        t[3] = TaCurrent;
        t[4] = stage == 0 ? TopSelectArg1 : TopDisable;
        t[5] = TaTexture;
        t[6] = TaCurrent;
        t[11] = stage;  // TexCoordIndex
        t[24] = TtfDisable;
        t[26] = TaCurrent;
        t[27] = TaCurrent;
        t[28] = TaCurrent;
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

// The limit keeps the products within 32 bits: 0xFFFFFF * 3 is 50,331,645. Strips and fans share
// vertices, so 4 triangles take 6 vertices as a strip but 12 as a list. Zero primitives must give
// 0, not the one or two vertices that start a strip.
std::uint32_t vertexCountFor(PrimitiveType type, std::uint32_t n) {
    if (n > kMaxPrimitiveCount) return 0;
    switch (type) {
        case PrimitiveType::PointList: return n;
        case PrimitiveType::LineList: return n * 2;
        case PrimitiveType::LineStrip: return n == 0 ? 0 : n + 1;
        case PrimitiveType::TriangleList: return n * 3;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan: return n == 0 ? 0 : n + 2;
    }
    return 0;
}

std::uint32_t fvfStride(std::uint32_t fvf) {
    std::uint32_t bytes = 0;
    switch (fvf & 0x00E) {
        case FvfXyz: bytes = 12; break;
        case FvfXyzrhw: bytes = 16; break;
        case FvfXyzB1: bytes = 16; break;
        case FvfXyzB2: bytes = 20; break;
        case 0x00A: bytes = 24; break;  // XYZB3
        case 0x00C: bytes = 28; break;  // XYZB4
        case 0x00E: bytes = 32; break;  // XYZB5
        default: return 0;
    }
    if (fvf & FvfNormal) bytes += 12;
    if (fvf & FvfPSize) bytes += 4;
    if (fvf & FvfDiffuse) bytes += 4;
    if (fvf & FvfSpecular) bytes += 4;
    const std::uint32_t texCount = (fvf >> 8) & 0xF;
    // Texture coordinate sizes: two bits per set in the high word (0 = 2 floats, 1 = 3, 2 = 4, 3 = 1).
    for (std::uint32_t i = 0; i < texCount && i < 8; ++i) {
        static constexpr std::uint32_t kFloats[4] = {2, 3, 4, 1};
        bytes += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
    }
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

// Each side halves, rounding down, and stays at 1 until the other gets there: 5 x 3, 2 x 1, 1 x 1
// is 3 levels. A zero side counts as 1.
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
