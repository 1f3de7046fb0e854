#pragma once
// How a model is drawn: its shading type, its fill style and draw style, and each group's display mode.
// Files and scripts carry these as int32 and may carry any value; a record keeps the value it was given
// (an enum over int32 holds every int32), so a switch names every case and what follows the switch is
// the path of the values that name none. fromStored converts at the edge where an int32 is read.
#include <cstdint>
#include <optional>

namespace qv {

// The model's shading type: which vertex buffers are built for it and how it is drawn.
enum class ShadingType : std::int32_t {
    Expanded = 0,       // faces expanded on the processor every frame
    GroupBuffers = 1,   // one vertex buffer per group, three vertices per triangle
    Welded = 2,         // welded vertices in one shared buffer, an index buffer per group
    BonePairs = 3,      // bone-pair sub-meshes blended on the device, the rest on the processor
    EffectSkinned = 4,  // welded vertices skinned by the Bone.fx vertex shader
    NormalMapTeapot = 5,  // draws the engine-wide normal-mapped teapot of the Bump folder
    NormalMapGround = 6,  // draws the engine-wide normal-mapped ground of the BumpGround folder
    Displaced = 7,      // a subdivided copy displaced by a height map
};

// A group's display mode.
enum class DisplayMode : std::int32_t {
    Hidden = 0,
    Points = 1,
    Wireframe = 2,
    Flat = 3,    // face normals
    Smooth = 4,
    Curved = 5,  // smooth, every triangle drawn as a curved patch
};

// The model's fill mode: the device fill state its draw starts from.
enum class FillStyle : std::int32_t {
    Points = 0,
    Wireframe = 1,
    Solid = 2,
    SolidToo = 3,  // drawn as Solid
};

// The model's draw style, handed over by a movie item: the shadow drawn with it.
enum class DrawStyle : std::int32_t {
    Plain = 0,
    BlobShadow = 10,
    BlobShadowToo = 11,  // drawn as BlobShadow
    FlatShadow = 20,
    FlatShadowToo = 21,  // drawn as FlatShadow
    ShadowVolume = 30,
};

template <class Mode>
constexpr std::int32_t storedValue(Mode mode) {
    return static_cast<std::int32_t>(mode);
}

// The stored value as the record keeps it (every value is kept, named or not).
template <class Mode>
constexpr Mode fromStored(std::int32_t value) {
    return static_cast<Mode>(value);
}

// The mode a value names; none for a value outside the named ones.
std::optional<ShadingType> namedShadingType(std::int32_t value);
std::optional<DisplayMode> namedDisplayMode(std::int32_t value);
std::optional<FillStyle> namedFillStyle(std::int32_t value);
std::optional<DrawStyle> namedDrawStyle(std::int32_t value);

}  // namespace qv
