#pragma once
// Device resources of the shading types: per-group vertex buffers (type 1), a welded vertex set with
// one shared vertex buffer and per-group index buffers (types 2 and 4), bone-pair sub-meshes (type 3).
#include <array>
#include <cstdint>
#include <vector>

#include "world/model_slot.h"

namespace qv {

class EngineContext;

// Declared format of every buffer made here, whatever its stride: XYZ | NORMAL | DIFFUSE | TEX1.
constexpr std::uint32_t kBufferFvf = 0x152;
constexpr std::uint32_t kStrideType12 = 36;  // position, normal, colour, u v
constexpr std::uint32_t kStrideType3 = 40;   // position, weight, normal, colour, u v
constexpr std::uint32_t kStrideType4 = 32;   // position, weight, bone index, colour, u v
// Up to this many faces in a group's list the group's indices are 16-bit.
constexpr int kMaxFacesFor16BitIndices = 10000;
constexpr int kMaxBonePairSubmeshes = 32;

struct IndexedFace {
    std::uint8_t cornerCount = 0;
    std::array<std::int32_t, 4> vertex{};
};

struct WeldedVertexSet {
    std::int32_t vertexCount = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec4> colours;  // already multiplied by the model colour, 0..255
    std::vector<Vec2> uvs;
    std::vector<VertexWeight> weights;
    std::array<std::vector<IndexedFace>, kMaxGroups> groupFaces;
    bool hasSkinnedPositions = false;
    std::vector<Vec3> skinnedPositions;  // type 2 only
};

struct BonePairSubmesh {
    std::int32_t primaryBone = 0, secondaryBone = 0;
    std::int32_t vertexCount = 0;
    std::vector<Vec3> positions;
    std::vector<float> weights;
    std::vector<Vec3> normals;
    std::vector<Vec4> colours;
    std::vector<Vec2> uvs;
    std::vector<IndexedFace> faces;
    std::vector<std::int32_t> sourceFaces;  // the model faces assigned, in face order
    gfx::VertexBuffer* vertexBuffer = nullptr;
    gfx::IndexBuffer* indexBuffer = nullptr;
    std::int32_t indexCount = 0;
};

struct BonePairSet {
    std::array<std::vector<BonePairSubmesh>, kMaxGroups> groups;  // at most 32 each
    std::vector<std::uint8_t> vertexMask;       // per position: skinned on the processor
    std::vector<std::uint8_t> mixedFaceMask;    // per face: corners do not share one bone pair
    std::vector<std::uint8_t> blendedFaceMask;  // per face: touches a position of the vertex mask

    BonePairSet() = default;
    BonePairSet(const BonePairSet&) = delete;
    BonePairSet& operator=(const BonePairSet&) = delete;
    ~BonePairSet();
};

// Corner colour on the 0..255 scale: model colour x 0.003921569 x (colour pool entry when the model uses
// vertex colours, else the face's group colour).
Vec4 cornerColour(const ModelSlot& model, const Face& face, const Corner& corner);

// Builds the device buffers of model slot `slot` for its shading type when it holds a model with a
// runtime record, has positions and its rebuild flag is set; true when it was rebuilt.
bool rebuildDeviceBuffers(EngineContext& engine, int slot);

// The vertex-set builders; each replaces the slot's previous set of its kind.
bool buildWeldedVertexSet(EngineContext& engine, int slot, bool withSkinnedPositions);
bool buildBonePairSet(EngineContext& engine, int slot);

}  // namespace qv
