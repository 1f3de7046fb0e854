#pragma once
// The Direct3D 9 vocabulary the renderer speaks. Numeric values are Direct3D 9's own,
// so that values stored in content or computed by the engine mean what they meant there.
#include <cstdint>

namespace qv::gfx {

using Color = std::uint32_t;  // A8R8G8B8, as D3DCOLOR

// Each channel keeps its low 8 bits, so 256 wraps to 0 instead of spilling into its neighbour.
// argb(255, 255, 128, 0) is 0xFFFF8000.
constexpr Color argb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (Color(a & 0xFF) << 24) | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
}

enum class RenderState : std::uint32_t {
    ZEnable = 7,
    LastPixel = 16,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    VertexBlend = 151,
    PointSize = 154,
    IndexedVertexBlendEnable = 167,
    ColorWriteEnable = 168,
    BlendOp = 171,
};
// One past BlendOpAlpha (209). DeviceState indexes its table by the raw state number without a
// check, so unused numbers still take up an entry.
constexpr int kRenderStateCount = 210;

enum FillMode : std::uint32_t { FillPoint = 1, FillWireframe = 2, FillSolid = 3 };
enum ShadeMode : std::uint32_t { ShadeFlat = 1, ShadeGouraud = 2 };
enum Cull : std::uint32_t { CullNone = 1, CullCW = 2, CullCCW = 3 };
enum Cmp : std::uint32_t {
    CmpNever = 1, CmpLess = 2, CmpEqual = 3, CmpLessEqual = 4,
    CmpGreater = 5, CmpNotEqual = 6, CmpGreaterEqual = 7, CmpAlways = 8
};
enum Blend : std::uint32_t {
    BlendZero = 1, BlendOne = 2, BlendSrcColor = 3, BlendInvSrcColor = 4, BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6, BlendDestAlpha = 7, BlendInvDestAlpha = 8, BlendDestColor = 9,
    BlendInvDestColor = 10, BlendSrcAlphaSat = 11
};
enum StencilOp : std::uint32_t {
    StencilKeep = 1, StencilZero = 2, StencilReplace = 3, StencilIncrSat = 4,
    StencilDecrSat = 5, StencilInvert = 6, StencilIncr = 7, StencilDecr = 8
};
enum BlendOperation : std::uint32_t {
    BlendOpAdd = 1, BlendOpSubtract = 2, BlendOpRevSubtract = 3, BlendOpMin = 4, BlendOpMax = 5
};
enum MaterialSource : std::uint32_t { McsMaterial = 0, McsColor1 = 1, McsColor2 = 2 };
enum VertexBlendFlags : std::uint32_t { VbDisable = 0, Vb1Weights = 1, Vb2Weights = 2, Vb3Weights = 3 };

enum class SamplerState : std::uint32_t {
    AddressU = 1, AddressV = 2, AddressW = 3, MagFilter = 5, MinFilter = 6, MipFilter = 7
};
constexpr int kSamplerStateCount = 14;
enum TextureAddress : std::uint32_t { AddressWrap = 1, AddressMirror = 2, AddressClamp = 3, AddressBorder = 4 };
enum TextureFilter : std::uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2 };

enum class TextureStageState : std::uint32_t {
    ColorOp = 1, ColorArg1 = 2, ColorArg2 = 3, AlphaOp = 4, AlphaArg1 = 5, AlphaArg2 = 6,
    TexCoordIndex = 11, TextureTransformFlags = 24
};
constexpr int kTextureStageStateCount = 33;
enum TextureOp : std::uint32_t {
    TopDisable = 1, TopSelectArg1 = 2, TopSelectArg2 = 3, TopModulate = 4, TopModulate2x = 5,
    TopModulate4x = 6, TopAdd = 7, TopAddSigned = 8, TopSubtract = 10,
    TopBlendDiffuseAlpha = 12, TopBlendTextureAlpha = 13
};
enum TextureArg : std::uint32_t { TaDiffuse = 0, TaCurrent = 1, TaTexture = 2, TaTFactor = 3, TaSpecular = 4 };
// Argument modifiers (or-ed into an argument).
constexpr std::uint32_t kTaSelectMask = 0x0F;
constexpr std::uint32_t kTaComplement = 0x10;
constexpr std::uint32_t kTaAlphaReplicate = 0x20;
// Texture-coordinate index flags (added to the index).
constexpr std::uint32_t kTciPassThru = 0x00000;
constexpr std::uint32_t kTciCameraSpaceNormal = 0x10000;
enum TextureTransformFlag : std::uint32_t { TtfDisable = 0, TtfCount1 = 1, TtfCount2 = 2, TtfCount3 = 3, TtfCount4 = 4 };

enum class TransformState : std::uint32_t {
    View = 2, Projection = 3, Texture0 = 16, Texture1 = 17, World = 256, World1 = 257
};

enum class PrimitiveType : std::uint32_t {
    PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6
};

// Flexible vertex format bits.
enum Fvf : std::uint32_t {
    FvfXyz = 0x002, FvfXyzrhw = 0x004, FvfXyzB1 = 0x006, FvfXyzB2 = 0x008,
    FvfNormal = 0x010, FvfPSize = 0x020, FvfDiffuse = 0x040, FvfSpecular = 0x080,
    FvfTex1 = 0x100, FvfLastBetaUByte4 = 0x1000
};

enum class Format : std::uint32_t { Unknown = 0, A8R8G8B8 = 21, X8R8G8B8 = 22, D16 = 80, R32F = 114 };

// Bits to be or-ed together for Device::Clear.
enum Clear : std::uint32_t { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

// The colours default to black, so a light adds nothing until one is set. Theta and phi are the
// inner and outer cone angles of a spot light, in radians.
struct Light {
    LightType type = LightType::Point;
    ColorValue diffuse, specular, ambient;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    float theta = 0, phi = 0;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

// The 640 x 480 default is a placeholder size; resetDeviceState replaces it with the back
// buffer's.
struct Viewport {
    std::uint32_t x = 0, y = 0, width = 640, height = 480;
    float minZ = 0, maxZ = 1;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    std::uint32_t width = 0, height = 0;
    bool renderTarget = false;
};

// Step from row to row by pitch, in bytes, and not by width times texel size, since rows may be
// padded.
struct LockedRect {
    int pitch = 0;
    void* bits = nullptr;
};

// Vertex declaration element usage (for the 44-byte position/normal/tangent/texcoord layout).
enum class DeclUsage : std::uint8_t {
    Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, TexCoord = 5, Tangent = 6, Color = 10
};
enum class DeclType : std::uint8_t { Float2 = 1, Float3 = 2, Float4 = 3, D3DColor = 4, UByte4 = 5 };
// The members have no defaults, so each one must be filled in. The offset is in bytes from the
// start of the vertex.
struct VertexElement {
    std::uint16_t offset;
    DeclType type;
    DeclUsage usage;
    std::uint8_t usageIndex;
};

// The default versions decode to 0.0, which means no shader support.
struct Caps {
    std::uint32_t maxVertexBlendMatrices = 0;
    std::uint32_t vertexShaderVersion = 0xFFFE0000;  // D3DVS_VERSION(major, minor) = 0xFFFE0000 | major << 8 | minor
    std::uint32_t pixelShaderVersion = 0xFFFF0000;   // D3DPS_VERSION
};

// Version 2.0 gives 0xFFFE0200. Later versions give larger numbers, so versions of the same kind
// compare with < and >=; minor must stay below 256 or it runs into major.
constexpr std::uint32_t vertexShaderVersion(unsigned major, unsigned minor) {
    return 0xFFFE0000u | (major << 8) | minor;
}
constexpr std::uint32_t pixelShaderVersion(unsigned major, unsigned minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}

// DriverInternalError: Present failed inside the display driver (the program must end).
enum class DeviceStatus { Ok, Lost, NotReset, DriverInternalError };

}  // namespace qv::gfx
