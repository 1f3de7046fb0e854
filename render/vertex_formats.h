#pragma once
// Vertex layouts the renderer hands to the device.
#include <cstdint>

#include "base/gfx/device_types.h"

namespace qv {

// The CPU-expanded model vertex: position, normal, diffuse, specular, u v.
struct ModelVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u, v;
};
static_assert(sizeof(ModelVertex) == 40);
constexpr std::uint32_t kModelVertexFvf = gfx::FvfXyz | gfx::FvfNormal | gfx::FvfDiffuse | gfx::FvfSpecular | gfx::FvfTex1;

// The layout of the per-group vertex buffers: position, normal, diffuse, u v.
constexpr std::uint32_t kBufferVertexFvf = gfx::FvfXyz | gfx::FvfNormal | gfx::FvfDiffuse | gfx::FvfTex1;

// The sub-meshes of shading type 3: position, the primary bone's weight, normal, diffuse, u v.
constexpr std::uint32_t kBonePairVertexFvf = gfx::FvfXyzB1 | gfx::FvfNormal | gfx::FvfDiffuse | gfx::FvfTex1;

// Points and lines: the buffer layout at a 40-byte stride, normal left zero.
struct PrimitiveVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t diffuse;
    float u, v;
    std::uint32_t unused;
};
static_assert(sizeof(PrimitiveVertex) == 40);

// Pre-transformed overlay vertex in pixels.
struct OverlayVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(OverlayVertex) == 28);
constexpr std::uint32_t kOverlayVertexFvf = gfx::FvfXyzrhw | gfx::FvfDiffuse | gfx::FvfTex1;

}  // namespace qv
