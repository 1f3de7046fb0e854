#pragma once
// What the renderer keeps between frames: the CPU expansion array, the overlay scale, the text font
// and its glyph atlas. Made on first use; memory follows content.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/bone_effect_state.h"
#include "render/curved_triangles.h"
#include "render/effect_slots.h"
#include "render/vertex_formats.h"
#include "world/model_slot.h"
#include "world/subsystem_record.h"

namespace qv {

class EngineContext;
namespace gfx {
class Texture;
}

constexpr int kGlyphAtlasSize = 1024;
constexpr int kGlyphSlots = 4096;  // open-addressed table of the glyphs in the atlas
constexpr int kMaxLineGlyphs = 256;

struct AtlasGlyph {
    std::uint32_t key = 0;  // code point << 8 | cell height; 0 = empty
    std::int16_t x = 0, y = 0, width = 0, height = 0;
    std::int16_t left = 0, top = 0, advance = 0;
    bool drawable = false;
};

struct GlyphAtlas {
    gfx::Texture* texture = nullptr;
    std::array<AtlasGlyph, kGlyphSlots> glyphs{};
    int used = 0;
    int penX = 0, penY = 0, rowHeight = 0;  // shelf packing
    ~GlyphAtlas();
};

// The texture the video picture is copied into when a new frame arrives.
struct VideoTexture {
    gfx::Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t serial = 0;
    ~VideoTexture();
};

struct ModelExpansion;

// A position of a skinned model and its smooth normal side by side, as the vertices take them (the
// first 16 bytes are a vertex's first 16), made again for every pose.
struct PoseCorner {
    float x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0, unused0 = 0, unused1 = 0;
};

struct RendererState : SubsystemRecord {
    // CPU expansion of the model faces; grows to what the largest group needs (up to maxVertices x 6).
    std::vector<ModelVertex> vertexScratch;
    // Expanded faces of the shading-type-0 models, kept per model slot (and once more for the lifted
    // object 252) while the model and its groups stay as they were.
    std::array<std::unique_ptr<ModelExpansion>, 2 * kModelSlotCount> expansions;
    // The pose table of the skinned model being drawn (its positions and smooth normals, and a zero
    // record after them for a vertex that names no position).
    std::vector<PoseCorner> poseCorners;
    // The tessellation tables of display mode 5 and their scratch arrays.
    CurvedTriangleTables curved;

    RendererState();
    ~RendererState() override;

    float overlayScaleX = 1.0f, overlayScaleY = 1.0f;
    bool scaleToScreen = true;
    bool lightingSwitch = true;  // the engine's lighting switch: on after initialisation

    // Text font: the scale it was made for, whether it exists (a device reset drops it).
    float fontScale = 0.0f;
    bool fontExists = false;
    long fontCreations = 0;
    GlyphAtlas atlas;
    VideoTexture video;
    EffectSlots effects;
    BoneEffectState boneEffect;
    std::array<char32_t, kMaxLineGlyphs> lineCodes{};
    std::array<OverlayVertex, kMaxLineGlyphs * 6> lineVertices{};

    // The shadow passes' texture, quad and volume arrays (render/shadow_passes.h), made on first use.
    std::unique_ptr<SubsystemRecord> shadowPasses;
    // The two normal-map showcases of shading types 5 and 6 (render/normal_map_samples.h).
    std::unique_ptr<SubsystemRecord> normalMapSamples;
};

// The renderer's state, made on first use.
RendererState& rendererState(EngineContext& engine);

}  // namespace qv
