#pragma once
// The device state that changes the shader program: vertex layout, lighting switches, material sources,
// blending, texture stage operations, alpha test. Every field is one byte, so the key compares and
// hashes as plain bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qv::gfx {

struct StageKey {
    std::uint8_t colorOp = 1, colorArg1 = 0, colorArg2 = 0;
    std::uint8_t alphaOp = 1, alphaArg1 = 0, alphaArg2 = 0;
    std::uint8_t hasTexture = 0;
    std::uint8_t texSet = 0;    // which vertex texture coordinates (pass-through)
    std::uint8_t texGen = 0;    // 0 pass-through, 1 camera-space normal, 2 camera-space position, 3 reflection
    std::uint8_t ttfCount = 0;  // texture transform components, 0 = no transform
};

enum class BlendKind : std::uint8_t { None = 0, OneWeight = 1, OneWeightIndexed = 2 };

struct ProgramKey {
    std::uint8_t pretransformed = 0;
    std::uint8_t hasNormal = 0, hasDiffuse = 0, hasSpecular = 0, texSets = 0;
    std::uint8_t lighting = 0, specularEnable = 0, flat = 0, normalize = 0, localViewer = 0;
    std::uint8_t diffuseSource = 0, ambientSource = 0, specularSource = 0, emissiveSource = 0;
    std::uint8_t blend = 0;
    std::uint8_t alphaTest = 0, alphaFunc = 0;
    StageKey stage[2];

    bool operator==(const ProgramKey& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
static_assert(sizeof(ProgramKey) == 17 + 2 * sizeof(StageKey), "the key must have no padding");

struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& k) const {
        const auto* p = reinterpret_cast<const unsigned char*>(&k);
        std::uint64_t h = 1469598103934665603ull;
        for (std::size_t i = 0; i < sizeof k; ++i) h = (h ^ p[i]) * 1099511628211ull;
        return std::size_t(h);
    }
};

// GLSL 3.30 sources for the key.
std::string vertexShaderSource(const ProgramKey& key);
std::string fragmentShaderSource(const ProgramKey& key);

constexpr int kAttribPosition = 0, kAttribWeight = 1, kAttribIndices = 2, kAttribNormal = 3, kAttribDiffuse = 4,
              kAttribSpecular = 5, kAttribTex0 = 6, kAttribTex1 = 7;
// Only effect programs read the tangent (a declaration's D3DDECLUSAGE_TANGENT).
constexpr int kAttribTangent = 8;

}  // namespace qv::gfx
