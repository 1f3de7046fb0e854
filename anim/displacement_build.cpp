/*
 * Builds the displaced copy of a model: the slot is copied into the scratch slot, subdivided and
 * welded there, then copied into displacedModels, where each position used by a face moves along a
 * face normal by the height read from the model's displacement texture. The source geometry stays
 * as it is. Subdividing comes first because it supplies the positions to move, and the normals
 * come last because they depend on the moved positions. When the height map cannot be read the
 * result is false, though displacedModels already holds the unmoved copy.
 */
#include "anim/displacement_build.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "assets/geometry_ops.h"
#include "assets/slot_operations.h"
#include "base/gfx/resources.h"
#include "world/context.h"
#include "world/model_slot.h"
#include "world/engine_state.h"
#include "world/truncate_to_int.h"

namespace qv {

namespace {

// A height of 200 at a displacement scale of 10 moves a position 200 x 10 x 0.0005 = 1 unit along
// a unit normal.
constexpr float kHeightUnit = 0.0005f;  // per height level and unit of displacement scale
constexpr int kWrapSteps = 64;           // past this a coordinate is far out: wrapped in one go

// The subdivisions stop early once a pass splits nothing: every later pass would split nothing too.
void subdivide(ModelSlot& model, int level) {
    for (int pass = 0; pass < level; ++pass) {
        const std::int32_t before = model.faceCount;
        subdivideQuads(&model);
        if (model.faceCount == before) break;
    }
}

// The height byte under (u, v) of a locked A8R8G8B8 surface of `surfaceWidth` x `surfaceHeight` texels:
// the first byte of the texel one column left of the sampled one. The image size decides the texel; the
// surface bounds what is read.
int heightAt(const std::uint8_t* bits, int pitch, int width, int height, std::uint32_t surfaceWidth,
             std::uint32_t surfaceHeight, float u, float v) {
    int row = std::min(truncateToInt(static_cast<float>(height) * v), height - 1);
    // With a width of 256, u = 0.5 gives texel 128 and so column 127; u = 0 gives -1 and is held
    // at 0.
    int column = std::max(truncateToInt(static_cast<float>(width) * u) - 1, 0);
    row = std::clamp<int>(row, 0, static_cast<int>(surfaceHeight) - 1);
    column = std::clamp<int>(column, 0, static_cast<int>(surfaceWidth) - 1);
    return bits[static_cast<std::size_t>(row) * static_cast<std::size_t>(pitch) + 4 * static_cast<std::size_t>(column)];
}

}  // namespace

// 2.25 takes two steps to 0.25 and -0.25 one step to 0.75, while exactly 1 stays 1. A value that
// is not finite gives 0, since stepping could not bring it into range.
float wrapHeightCoordinate(float t) {
    if (!std::isfinite(t)) return 0.0f;
    for (int step = 0; step < kWrapSteps; ++step) {
        if (t < 0.0f) t += 1.0f;
        else if (t > 1.0f) t -= 1.0f;
        else return t;
    }
    t -= std::floor(t);
    return t;
}

bool buildDisplacedModel(EngineContext& engine, int slot) {
    EngineState& st = engine.state();
    // The scratch slots cannot hold the model being copied into them.
    if (slot < 0 || slot >= kModelSlotCount || slot >= kDisplacementScratchSlot) return false;
    ModelSlot* model = st.modelSlots[slot].get();
    if (!model) return false;
    const int d = model->displacementTexture;
    if (d < 0 || d >= kMaxTextures || model->textures[d].inUse == 0) return false;

    st.fullCapacityNext = true;
    if (!Model3_Init(engine, kDisplacementScratchSlot)) return false;
    if (!copyModel(engine, slot, kDisplacementScratchSlot)) return false;
    ModelSlot& work = *st.modelSlots[kDisplacementScratchSlot];
    subdivide(work, model->subdivisionLevel);
    weld(engine, &work);

    st.fullCapacityNext = true;
    std::unique_ptr<ModelSlot> copy = createModelRecord(engine);
    copy->slotIndex = slot;
    copyModelRecord(work, *copy);
    st.displacedModels[slot] = std::move(copy);
    ModelSlot& r = *st.displacedModels[slot];

    const ModelRuntime* runtime = st.modelRuntimes[slot].get();
    gfx::Texture* texture = runtime ? runtime->textures[d] : nullptr;
    if (!texture) {
        engine.log("Displacement用Tex == NULL");
        return false;
    }
    gfx::SurfaceDesc desc;
    gfx::LockedRect locked;
    // The pitch must cover four bytes per texel of a row, which heightAt relies on when it steps
    // through one.
    if (!texture->GetLevelDesc(0, desc) || desc.width == 0 || desc.height == 0 || !texture->LockRect(0, locked) ||
        !locked.bits || locked.pitch < static_cast<int>(4 * desc.width)) {
        engine.log("displacement: the height map of model %d cannot be read", slot);
        return false;
    }
    const int width = model->textures[d].width, height = model->textures[d].height;
    const auto* bits = static_cast<const std::uint8_t*>(locked.bits);
    const float scale = r.displacementScale * kHeightUnit;

    // The counts are held to the real array sizes, because they bound the indexing below.
    const std::int32_t positions = std::min<std::int32_t>(r.positionCount, static_cast<std::int32_t>(r.positions.size()));
    const std::int32_t uvs = std::min<std::int32_t>(r.uvCount, static_cast<std::int32_t>(r.uvs.size()));
    const std::int32_t faces = std::min<std::int32_t>(r.faceCount, static_cast<std::int32_t>(r.faces.size()));
    std::vector<std::uint8_t> displaced(static_cast<std::size_t>(std::max(positions, 0)), 0);
    for (std::int32_t f = 0; f < faces; ++f) {
        const Face& face = r.faces[f];
        for (int k = 0; k < face.cornerCount && k < 4; ++k) {
            const Corner& c = face.corners[k];
            // A position moves once however many faces share it, and the first of them in face
            // order supplies normal and UV; otherwise a corner of four quads would rise four
            // times.
            if (c.position < 0 || c.position >= positions || displaced[c.position]) continue;
            displaced[c.position] = 1;
            Vec2 none{};
            // By reference, so the wrapped coordinates stay in the copy's UV pool.
            Vec2& uv = c.uv >= 0 && c.uv < uvs ? r.uvs[c.uv] : none;
            uv.x = wrapHeightCoordinate(uv.x);
            uv.y = wrapHeightCoordinate(uv.y);
            const float h = static_cast<float>(heightAt(bits, locked.pitch, width, height, desc.width, desc.height, uv.x, uv.y));
            Vec3& p = r.positions[c.position];
            p.x = p.x + h * face.normal.x * scale;
            p.y = p.y + h * face.normal.y * scale;
            p.z = p.z + h * face.normal.z * scale;
        }
    }
    texture->UnlockRect(0);

    // Recomputed only now, so that the moves above all used the normals from before the
    // displacement.
    computeNormals(&r);
    r.groups[0].displayMode = DisplayMode::Smooth;
    return true;
}

}  // namespace qv
