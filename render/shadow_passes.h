#pragma once
// The three shadow passes after the object pass: blob shadows (draw styles 10, 11), flattened shadows
// (20, 21) and stencil shadow volumes (30, with stencil shadows on and a device with shaders).
#include <array>
#include <cstdint>
#include <vector>

#include "base/math/math_types.h"
#include "world/subsystem_record.h"
#include "world/model_slot.h"

namespace qv {

class EngineContext;
namespace gfx {
class Texture;
class VertexBuffer;
}  // namespace gfx

// The shadow colour (0, 0, 0, 0.2) packed as ARGB with each product truncated.
constexpr std::uint32_t kShadowColour = 0x33000000u;
// The gathered volume geometry is capped over all objects of a frame.
constexpr int kVolumeGatherLimit = 65000;
constexpr float kVolumeExtrusion = 10.0f;

// What the shadow passes keep between frames. The volume arrays keep their room from frame to frame,
// so a steady scene builds its volumes without allocating.
struct ShadowPassState : SubsystemRecord {
    gfx::Texture* blobTexture = nullptr;
    bool blobTextureTried = false;
    gfx::VertexBuffer* darkeningQuad = nullptr;
    std::int32_t quadWidth = 0, quadHeight = 0;  // the screen size the quad was filled for
    std::array<std::vector<Vec3>, kObjectSlotCount> volumes;  // size = room; volumeCounts = used
    std::array<std::int32_t, kObjectSlotCount> volumeCounts{};
    std::vector<Vec3> sunkPositions;  // an animated model's corners, sunk along their normals, while it is built
    bool flatDirectionSaid = false;

    ShadowPassState() = default;
    ShadowPassState(const ShadowPassState&) = delete;
    ShadowPassState& operator=(const ShadowPassState&) = delete;
    ~ShadowPassState() override;
};

ShadowPassState& shadowPassState(EngineContext& engine);

// The planar shadow matrix of `direction`; false (and nothing made) when the direction runs parallel
// to the plane (y = 0) or is not a number, where the projection has no finite answer.
bool flattenedShadowMatrix(const Vec3& direction, Matrix& out);

void drawBlobShadows(EngineContext& engine);
void drawFlattenedShadows(EngineContext& engine);
// Builds this frame's volumes into the state's arrays; returns the number of volume vertices.
long buildShadowVolumes(EngineContext& engine);
// The stencil pass: only with `useStencil` on and `shaderLevel` above 0.
void drawShadowVolumes(EngineContext& engine);

}  // namespace qv
