/*
 * Defines the numbers, flag words and plain structs that pass between the renderer and a device.
 * State enums name an entry, and the unscoped enums beside them supply values that convert
 * implicitly to the 32-bit integers the state tables hold. Because those tables are indexed by the
 * raw enum value, each count constant must stay one above its enum's highest member. Several words
 * pack more than one field, such as vertex formats, texture arguments and coordinate indexes, and
 * have masks or helper functions to take them apart.
 */
#pragma once
// The Direct3D 9 vocabulary the renderer speaks. Numeric values are Direct3D 9's own,
// so that values stored in content or computed by the engine mean what they meant there.
#include <cstdint>

namespace qv::gfx {

using Color = std::uint32_t;  // A8R8G8B8, as D3DCOLOR

// Keeps only the low 8 bits of each channel, so 256 becomes 0 instead of saturating. argb(255, 0,
// 128, 64) gives 0xFF008040.
constexpr Color argb(unsigned a, unsigned r, unsigned g, unsigned b) {
    return (Color(a & 0xFF) << 24) | (Color(r & 0xFF) << 16) | (Color(g & 0xFF) << 8) | Color(b & 0xFF);
}

// D3DRENDERSTATETYPE.
enum class RenderState : std::uint32_t {
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    LastPixel = 16,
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
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36,
    // The fog start, end and density are floats held as their bit patterns, so a plain integer 1
    // here would mean a tiny fraction, not 1.0.
    FogEnd = 37,
    FogDensity = 38,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    // Applies when the stencil test passes but the depth test fails; StencilFail covers a failed
    // stencil test.
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    Wrap0 = 128,
    Wrap1 = 129,
    Wrap2 = 130,
    Wrap3 = 131,
    Wrap4 = 132,
    Wrap5 = 133,
    Wrap6 = 134,
    Wrap7 = 135,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    VertexBlend = 151,
    ClipPlaneEnable = 152,
    PointSize = 154,
    PointSizeMin = 155,
    PointSpriteEnable = 156,
    PointScaleEnable = 157,
    PointScaleA = 158,
    PointScaleB = 159,
    PointScaleC = 160,
    MultisampleAntialias = 161,
    MultisampleMask = 162,
    PatchEdgeStyle = 163,
    DebugMonitorToken = 165,
    PointSizeMax = 166,
    IndexedVertexBlendEnable = 167,
    ColorWriteEnable = 168,
    TweenFactor = 170,
    BlendOp = 171,
    PositionDegree = 172,
    NormalDegree = 173,
    ScissorTestEnable = 174,
    SlopeScaleDepthBias = 175,
    AntialiasedLineEnable = 176,
    MinTessellationLevel = 178,
    MaxTessellationLevel = 179,
    AdaptiveTessX = 180,
    AdaptiveTessY = 181,
    AdaptiveTessZ = 182,
    AdaptiveTessW = 183,
    EnableAdaptiveTessellation = 184,
    // While this is on, the Ccw stencil states below apply to counterclockwise triangles and the
    // ordinary ones to clockwise triangles.
    TwoSidedStencilMode = 185,
    CcwStencilFail = 186,
    CcwStencilZFail = 187,
    CcwStencilPass = 188,
    CcwStencilFunc = 189,
    // Targets 1 to 3 have their own numbers, away from ColorWriteEnable (168), so adding a target
    // index to that value does not reach them.
    ColorWriteEnable1 = 190,
    ColorWriteEnable2 = 191,
    ColorWriteEnable3 = 192,
    BlendFactor = 193,
    SrgbWriteEnable = 194,
    DepthBias = 195,
    // Does not continue from Wrap7: Wrap0 + 8 is 136, which is Clipping. Code that computes a wrap
    // state from a set number has to treat sets 8 to 15 separately.
    Wrap8 = 198,
    Wrap9 = 199,
    Wrap10 = 200,
    Wrap11 = 201,
    Wrap12 = 202,
    Wrap13 = 203,
    Wrap14 = 204,
    Wrap15 = 205,
    // While this is 0 the alpha channel blends with SrcBlend, DestBlend and BlendOp, and the three
    // states below have no effect.
    SeparateAlphaBlendEnable = 206,
    SrcBlendAlpha = 207,
    DestBlendAlpha = 208,
    BlendOpAlpha = 209,
};
// One more than BlendOpAlpha (209). The gaps in the numbering leave unused entries in the table,
// the price of indexing without a lookup.
constexpr int kRenderStateCount = 210;

enum ZBufferType : std::uint32_t { ZbFalse = 0, ZbTrue = 1, ZbUseW = 2 };
enum FillMode : std::uint32_t { FillPoint = 1, FillWireframe = 2, FillSolid = 3 };
enum ShadeMode : std::uint32_t { ShadeFlat = 1, ShadeGouraud = 2 };
// Names the winding that is dropped: under CullCCW the clockwise triangles stay visible.
enum Cull : std::uint32_t { CullNone = 1, CullCW = 2, CullCCW = 3 };
// The incoming value is on the left: CmpLessEqual passes when the new depth is less than or equal
// to the stored one. Zero is not a comparison, so a zero-filled state needs an explicit default.
enum Cmp : std::uint32_t {
    CmpNever = 1, CmpLess = 2, CmpEqual = 3, CmpLessEqual = 4,
    CmpGreater = 5, CmpNotEqual = 6, CmpGreaterEqual = 7, CmpAlways = 8
};
enum Blend : std::uint32_t {
    BlendZero = 1, BlendOne = 2, BlendSrcColor = 3, BlendInvSrcColor = 4, BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6, BlendDestAlpha = 7, BlendInvDestAlpha = 8, BlendDestColor = 9,
    BlendInvDestColor = 10, BlendSrcAlphaSat = 11,
    // Source and destination at once: (source alpha, 1 - source alpha) and the reverse.
    BlendBothSrcAlpha = 12, BlendBothInvSrcAlpha = 13,
    // These take their factor from the BlendFactor render state, not from the pixel or the target.
    BlendBlendFactor = 14, BlendInvBlendFactor = 15
};
// The Sat forms stop at the ends of the stencil range, while StencilIncr and StencilDecr wrap
// around.
enum StencilOp : std::uint32_t {
    StencilKeep = 1, StencilZero = 2, StencilReplace = 3, StencilIncrSat = 4,
    StencilDecrSat = 5, StencilInvert = 6, StencilIncr = 7, StencilDecr = 8
};
// BlendOpSubtract is source minus destination and BlendOpRevSubtract is destination minus source.
// Min and Max ignore the blend factors.
enum BlendOperation : std::uint32_t {
    BlendOpAdd = 1, BlendOpSubtract = 2, BlendOpRevSubtract = 3, BlendOpMin = 4, BlendOpMax = 5
};
enum MaterialSource : std::uint32_t { McsMaterial = 0, McsColor1 = 1, McsColor2 = 2 };
// The number counts the weights stored in the vertex, and one more matrix than that is blended,
// its weight being 1 minus their sum. With Vb2Weights, weights of 0.5 and 0.3 leave 0.2 for the
// third matrix.
enum VertexBlendFlags : std::uint32_t {
    VbDisable = 0, Vb1Weights = 1, Vb2Weights = 2, Vb3Weights = 3, VbTweening = 255, Vb0Weights = 256
};
enum Degree : std::uint32_t { DegreeLinear = 1, DegreeQuadratic = 2, DegreeCubic = 3, DegreeQuintic = 5 };
// D3DCOLORWRITEENABLE bits.
enum ColorWrite : std::uint32_t {
    // Red is the lowest bit here, the reverse of its place above green and blue in a Color.
    ColorWriteRed = 1, ColorWriteGreen = 2, ColorWriteBlue = 4, ColorWriteAlpha = 8, ColorWriteAll = 0xF
};

// D3DSAMPLERSTATETYPE.
enum class SamplerState : std::uint32_t {
    AddressU = 1, AddressV = 2, AddressW = 3, BorderColor = 4, MagFilter = 5, MinFilter = 6, MipFilter = 7,
    MipMapLodBias = 8, MaxMipLevel = 9, MaxAnisotropy = 10, SrgbTexture = 11, ElementIndex = 12, DMapOffset = 13
};
constexpr int kSamplerStateCount = 14;
enum TextureAddress : std::uint32_t {
    AddressWrap = 1, AddressMirror = 2, AddressClamp = 3, AddressBorder = 4, AddressMirrorOnce = 5
};
// FilterNone is meaningful for MipFilter, where it turns mipmapping off.
enum TextureFilter : std::uint32_t { FilterNone = 0, FilterPoint = 1, FilterLinear = 2, FilterAnisotropic = 3 };

// D3DTEXTURESTAGESTATETYPE.
enum class TextureStageState : std::uint32_t {
    ColorOp = 1, ColorArg1 = 2, ColorArg2 = 3, AlphaOp = 4, AlphaArg1 = 5, AlphaArg2 = 6,
    BumpEnvMat00 = 7, BumpEnvMat01 = 8, BumpEnvMat10 = 9, BumpEnvMat11 = 10, TexCoordIndex = 11,
    BumpEnvLScale = 22, BumpEnvLOffset = 23, TextureTransformFlags = 24, ColorArg0 = 26, AlphaArg0 = 27,
    ResultArg = 28, Constant = 32
};
// One more than Constant (32), the highest state number; the enum itself has far fewer members.
constexpr int kTextureStageStateCount = 33;
enum TextureOp : std::uint32_t {
    TopDisable = 1, TopSelectArg1 = 2, TopSelectArg2 = 3, TopModulate = 4, TopModulate2x = 5,
    TopModulate4x = 6, TopAdd = 7, TopAddSigned = 8, TopAddSigned2x = 9, TopSubtract = 10, TopAddSmooth = 11,
    TopBlendDiffuseAlpha = 12, TopBlendTextureAlpha = 13, TopBlendFactorAlpha = 14, TopBlendTextureAlphaPm = 15,
    TopBlendCurrentAlpha = 16, TopPremodulate = 17, TopModulateAlphaAddColor = 18, TopModulateColorAddAlpha = 19,
    TopModulateInvAlphaAddColor = 20, TopModulateInvColorAddAlpha = 21, TopBumpEnvMap = 22,
    TopBumpEnvMapLuminance = 23, TopDotProduct3 = 24, TopMultiplyAdd = 25, TopLerp = 26
};
enum TextureArg : std::uint32_t {
    TaDiffuse = 0, TaCurrent = 1, TaTexture = 2, TaTFactor = 3, TaSpecular = 4, TaTemp = 5, TaConstant = 6
};
// Argument modifiers (or-ed into an argument).
constexpr std::uint32_t kTaSelectMask = 0x0F;
// Replaces the argument by 1 minus its value. TaTexture | kTaComplement is 0x12, and masking with
// kTaSelectMask gives back 2, TaTexture.
constexpr std::uint32_t kTaComplement = 0x10;
// Copies the argument's alpha into its colour channels before the operation uses it.
constexpr std::uint32_t kTaAlphaReplicate = 0x20;
// Texture-coordinate index flags (added to the index): the low word picks the vertex's coordinate set,
// the high word the generation mode.
constexpr std::uint32_t kTciPassThru = 0x00000;
// The generation modes are whole numbers in the high word, not flags: 0x30000 is reflection, not
// normal and position together. Adding a set number leaves the mode intact, so 0x20001 is mode 2
// with set 1.
constexpr std::uint32_t kTciCameraSpaceNormal = 0x10000;
constexpr std::uint32_t kTciCameraSpacePosition = 0x20000;
constexpr std::uint32_t kTciCameraSpaceReflectionVector = 0x30000;
constexpr std::uint32_t kTciSphereMap = 0x40000;
constexpr std::uint32_t kTciCoordSetMask = 0xFFFF;
constexpr unsigned kTciModeShift = 16;
// The count says how many coordinates leave the texture matrix. TtfProjected is or-ed in and
// divides them by the last one: TtfCount3 | TtfProjected is 259, whose low byte is still 3.
enum TextureTransformFlag : std::uint32_t {
    TtfDisable = 0, TtfCount1 = 1, TtfCount2 = 2, TtfCount3 = 3, TtfCount4 = 4, TtfProjected = 256
};
constexpr std::uint32_t kTtfCountMask = 0xFF;

// D3DTRANSFORMSTATETYPE; D3DTS_WORLDMATRIX(n) is worldMatrix(n), D3DTS_TEXTUREn is textureMatrix(n).
enum class TransformState : std::uint32_t {
    View = 2, Projection = 3,
    Texture0 = 16, Texture1 = 17, Texture2 = 18, Texture3 = 19, Texture4 = 20, Texture5 = 21, Texture6 = 22,
    Texture7 = 23,
    World = 256, World1 = 257, World2 = 258, World3 = 259
};
// No range check: worldMatrix(4) yields 260, a value with no enumerator, for which transformSlot
// answers -1.
constexpr TransformState worldMatrix(std::uint32_t n) {
    return static_cast<TransformState>(static_cast<std::uint32_t>(TransformState::World) + n);
}
// Stages 0 to 7 only; stage 8 would give 24, which transformSlot rejects with -1.
constexpr TransformState textureMatrix(std::uint32_t stage) {
    return static_cast<TransformState>(static_cast<std::uint32_t>(TransformState::Texture0) + stage);
}

enum class PrimitiveType : std::uint32_t {
    PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6
};

// Flexible vertex format bits.
enum Fvf : std::uint32_t {
    // The position kinds exclude one another and must be compared after masking with
    // kFvfPositionBits. The flags from FvfNormal to FvfSpecular can be tested and combined bit by
    // bit.
    FvfXyz = 0x002, FvfXyzrhw = 0x004, FvfXyzB1 = 0x006, FvfXyzB2 = 0x008, FvfXyzB3 = 0x00A, FvfXyzB4 = 0x00C,
    FvfXyzB5 = 0x00E,
    FvfNormal = 0x010, FvfPSize = 0x020, FvfDiffuse = 0x040, FvfSpecular = 0x080,
    // Adds one to the texture count field, so FvfTex1 * 2 = 0x200 means two coordinate sets.
    FvfTex1 = 0x100, FvfLastBetaUByte4 = 0x1000
};
// The position bits of a format (D3DFVF_POSITION_MASK less D3DFVF_XYZW, which the devices do not take).
constexpr std::uint32_t kFvfPositionBits = 0x00E;
constexpr std::uint32_t kFvfTexCountMask = 0xF00;
constexpr unsigned kFvfTexCountShift = 8;
// D3DFVF_TEXCOORDSIZEn: two bits per coordinate set from bit 16 (0 = 2 floats, 1 = 3, 2 = 4, 3 = 1).
constexpr unsigned kFvfTexCoordSizeShift = 16;
constexpr std::uint32_t kFvfMaxTexCoordSets = 8;
constexpr std::uint32_t fvfTexCount(std::uint32_t fvf) { return (fvf & kFvfTexCountMask) >> kFvfTexCountShift; }
// The set must be below 8, or the shift reaches past the word. For set 1 the shift is 18, so a
// format with 0x00040000 set reads field value 1 and gets 3 floats. Size bits left at zero mean 2
// floats, the usual case.
constexpr std::uint32_t fvfTexCoordFloats(std::uint32_t fvf, std::uint32_t set) {
    constexpr std::uint32_t kFloats[4] = {2, 3, 4, 1};
    return kFloats[(fvf >> (kFvfTexCoordSizeShift + 2 * set)) & 3];
}

// The depth format D16 and the float format R32F share this list with the colour formats, so a
// valid value is not necessarily one that can hold an image.
enum class Format : std::uint32_t { Unknown = 0, A8R8G8B8 = 21, X8R8G8B8 = 22, D16 = 80, R32F = 114 };

enum Clear : std::uint32_t { ClearTarget = 1, ClearZBuffer = 2, ClearStencil = 4 };

enum class LightType : std::uint32_t { Point = 1, Spot = 2, Directional = 3 };

// Channels run r, g, b, a as floats, unlike the packed Color, which has alpha in its top byte.
struct ColorValue {
    float r = 0, g = 0, b = 0, a = 0;
};

// Point and spot lights fade by 1 / (attenuation0 + attenuation1 * d + attenuation2 * d * d) and
// reach no further than range. With terms 1, 0 and 0.25, a distance of 2 gives 1 / 2. Directional
// lights use neither these nor the position.
struct Light {
    LightType type = LightType::Point;
    ColorValue diffuse, specular, ambient;
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0;
    float falloff = 0;
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    // Full angles in radians of a spot light's inner and outer cones; falloff shapes the fade
    // between them.
    float theta = 0, phi = 0;
};

struct Material {
    ColorValue diffuse, ambient, specular, emissive;
    float power = 0;
};

// The 640 x 480 default holds only until resetDeviceState replaces it with the size it is given.
// minZ and maxZ are the depth range that projected z is mapped onto.
struct Viewport {
    std::uint32_t x = 0, y = 0, width = 640, height = 480;
    float minZ = 0, maxZ = 1;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    std::uint32_t width = 0, height = 0;
    bool renderTarget = false;
};

// The pitch is the distance in bytes between rows and may exceed width times texel size, so rows
// must be stepped by it and not by the width.
struct LockedRect {
    int pitch = 0;
    void* bits = nullptr;
};

// Vertex declaration element usage (for the 44-byte position/normal/tangent/texcoord layout).
enum class DeclUsage : std::uint8_t {
    Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, TexCoord = 5, Tangent = 6, Color = 10
};
enum class DeclType : std::uint8_t { Float2 = 1, Float3 = 2, Float4 = 3, D3DColor = 4, UByte4 = 5 };
// Members have no initial values, so each element must be filled in completely. The offset is in
// bytes from the start of the vertex.
struct VertexElement {
    std::uint16_t offset;
    DeclType type;
    DeclUsage usage;
    std::uint8_t usageIndex;
};

// The defaults encode shader version 0.0, so a device that fills in nothing reports no shader
// support.
struct Caps {
    std::uint32_t maxVertexBlendMatrices = 0;
    std::uint32_t vertexShaderVersion = 0xFFFE0000;  // D3DVS_VERSION(major, minor) = 0xFFFE0000 | major << 8 | minor
    std::uint32_t pixelShaderVersion = 0xFFFF0000;   // D3DPS_VERSION
};

// vertexShaderVersion(3, 0) gives 0xFFFE0300. The prefix is constant, so two vertex versions
// compare correctly as plain integers. Neither argument is masked, so each must fit in 8 bits.
constexpr std::uint32_t vertexShaderVersion(unsigned major, unsigned minor) {
    return 0xFFFE0000u | (major << 8) | minor;
}
// The prefix differs from the vertex one, so compare pixel versions only with each other; (2, 0)
// gives 0xFFFF0200.
constexpr std::uint32_t pixelShaderVersion(unsigned major, unsigned minor) {
    return 0xFFFF0000u | (major << 8) | minor;
}

// What the device answers, as Direct3D 9's calls and its sample framework's codes do; the frame cycle and
// the device framework branch on it. Present and TestCooperativeLevel answer Ok, Lost, NotReset or
// DriverInternalError (Present failed inside the display driver: the program must end); creation,
// reset and release answer Ok or the code the framework tells the user in its own words.
enum class DeviceStatus {
    Ok, Lost, NotReset, DriverInternalError,
    MediaNotFound, OutOfMemory, NoDirect3D, NoCompatibleDevices, NoWindowableDevices, NoHardwareDevice,
    HardwareNotCompatible, NoWindowedHardware, NoDesktopHardware, NoHardwareInThisMode, NonZeroRefCount,
    ResetFailed, NullReferenceDevice, OutOfVideoMemory, Generic,
};

}  // namespace qv::gfx
