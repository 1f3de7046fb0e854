#pragma once
// The kept CPU expansion of a shading-type-0 model: each group's vertices as the group loop draws them,
// and, for a model skinned on the processor, where each vertex takes its position and normal from, so
// a new pose rewrites only those. Kept while the model record, its arrays and the drawing state of its
// groups are what they were when it was made; anything else makes it again.
#include <cstdint>
#include <vector>

#include "render/vertex_formats.h"
#include "world/model_slot.h"

namespace qv {

// How one expanded vertex follows the pose.
enum class VertexSource : std::uint8_t {
    FrontSmooth,  // position and smooth normal of `position`
    FrontFace,    // position of `position`, normal of face `source`
    FrontPool,    // position of `position`, pool normal `source`
    BackSmooth,   // as the front kinds with the normal negated
    BackFace,
    BackPool,
    Mirror,       // vertex `source` of the same group with x and the normal's x negated
};

struct VertexRecipe {
    std::int32_t position;  // -1: names no entry, reads as zero
    std::int32_t source;    // face, pool normal (-1 reads as zero) or vertex, by kind
    std::int32_t uv;        // -1 reads as zero
    VertexSource kind;
};

// A vertex of a skinned model as it is kept: where it takes its position, normal and UV from, and its
// colour, which no pose changes (16 bytes, so a new pose reads little).
struct PoseVertex {
    std::int32_t position, source, uv;
    std::uint32_t diffuse;
};

// The drawing state of one group as the expansion read it.
struct GroupDrawState {
    std::int32_t displayMode, mirror, doubleSided;
    float colour[4];
    std::int32_t specularColour[3];
    bool operator==(const GroupDrawState&) const = default;
};

// Everything of the model record the expansion read, but the contents of its arrays (their place, size
// and count, and the record's geometry revision stand for those).
struct ExpansionKey {
    const void* arrays[7];
    std::size_t sizes[7];
    std::int32_t counts[5];
    std::uint32_t geometryRevision, stamp;
    std::int32_t vertexColours, groupCount, maxVertices;
    float modelColour[4];
    bool skinned, lifted;
    bool operator==(const ExpansionKey&) const = default;
};

// A group whose vertices are all front vertices of one kind (no mirror, no back faces) follows a pose
// in one straight loop.
enum class KeptGroupKind : std::uint8_t { Mixed, FrontSmooth, FrontFace, FrontPool };

// A group of a model that is not skinned is kept as drawn; a group of a skinned model is kept as the
// recipe of each vertex and made into the scratch array again for every pose.
struct ExpandedGroup {
    std::vector<ModelVertex> vertices;       // not skinned
    std::vector<PoseVertex> poseVertices;    // skinned
    std::vector<VertexSource> kinds;         // skinned, when the kinds are mixed
    KeptGroupKind uniformFronts = KeptGroupKind::Mixed;
    // FrontSmooth where every vertex takes its smooth normal from its own position: the pose table
    // (one record of position and normal a position) serves both.
    bool normalAtPosition = false;
    std::uint32_t specular = 0;              // of the front vertices
    bool pointsOrLines = false;
};

struct ModelExpansion {
    const ModelSlot* model = nullptr;
    ExpansionKey key{};
    std::vector<GroupDrawState> groupStates;
    std::vector<ExpandedGroup> groups;  // by group index; hidden groups stay empty
};

}  // namespace qv
