/*
 * Skins a welded vertex set on the device through the effect in the bone slot, and tells the
 * caller when the processor must do it instead. Looked-up handles, the matrix scratch array, the
 * fit results and the effect's clock are kept in the renderer state's boneEffect and refreshed
 * when the slot's load count moves. For each object the world matrix is set first, on the device
 * and through setBoneEffectWorld. drawEffectSkinned then checks the effect, the buffers and the
 * bone fit, uploads one matrix per bone, and draws the groups from a shared vertex buffer with an
 * index buffer each.
 */
#include "render/effect_skinned_drawing.h"

#include <algorithm>

#include "anim/device_buffers.h"
#include "anim/model_pools.h"
#include "anim/skinning.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"
#include "base/gfx/effect.h"
#include "render/effect_slots.h"
#include "render/model_drawing.h"
#include "render/renderer_state.h"
#include "world/context.h"
#include "world/engine_state.h"

namespace qv {

namespace {

// D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE | D3DFVF_TEX1: position, weight, bone index, colour, u v.
constexpr std::uint32_t kBoneEffectFvf = gfx::FvfXyzB2 | gfx::FvfLastBetaUByte4 | gfx::FvfDiffuse | gfx::FvfTex1;
constexpr float kBoneEffectTimeStep = 0.01f;

// The loaded Bone.fx with its handles looked up (again after each load); null when there is none.
gfx::Effect* boneEffect(EngineContext& engine, BoneEffectState& s) {
    // Must run before the load counts are compared: effectOf may load the file here and raise the
    // count.
    gfx::Effect* effect = effectOf(engine, kEffectSlotBone);
    const EffectSlot* slot = effectSlot(engine, kEffectSlotBone);
    if (!effect || !slot) return nullptr;
    // Handles belong to one effect object, so they are looked up again after a reload. The count
    // shows a reload even when the new effect has the old one's address.
    if (s.loadsSeen != slot->loads) {
        s.loadsSeen = slot->loads;
        s.technique = effect->GetTechniqueByName("BoneRender");
        s.matWorld = effect->GetParameterByName("matWorld");
        s.viewProj = effect->GetParameterByName("mViewProj");
        s.fTime = effect->GetParameterByName("fTime");
        s.world = effect->GetParameterByName("g_mWorld");
        gfx::ParameterInfo info;
        // Stays 0 when "matWorld" is missing or is no matrix, which makes the effect unusable. A
        // lone matrix that reports 0 elements counts as an array of 1.
        s.bound = 0;
        if (effect->GetParameterInfo(s.matWorld, info) && info.type == gfx::ParameterType::Matrix)
            s.bound = std::max<std::uint32_t>(info.elements, 1);
        s.usable = s.technique.valid() && s.bound > 0;
        // Sized to the effect's array. bonesFit admits no more bones than that, so the matrix loop
        // in drawEffectSkinned stays inside it.
        s.matrices.assign(s.bound, Matrix::identity());
        s.saidNoEffect = false;
        for (auto& f : s.fit) f = BoneEffectState::Fit{};
        if (!s.usable)
            engine.log("%s has no technique \"BoneRender\" or no matrix array \"matWorld\"; shading type 4 draws nothing",
                       std::string(effect->SourceName()).c_str());
    }
    return s.usable ? effect : nullptr;
}

// Whether the model's bones fit "matWorld", and every vertex names one of them (a vertex naming a bone
// the model lacks would read a matrix the draw did not set). Worked out once per welded set.
bool bonesFit(EngineContext& engine, BoneEffectState& s, const ModelSlot& m, const ModelRuntime& rt) {
    const int slot = m.slotIndex;
    if (slot < 0 || slot >= kModelSlotCount || !rt.weldedSet) return false;
    BoneEffectState::Fit& f = s.fit[slot];
    const int bones = std::min(m.boneCount, kMaxBones);
    // Neither pointer ordering before the other means both share one owner, so this is the very
    // set tested last time. A changed bone count or array size also forces a new test.
    if (!f.set.owner_before(rt.weldedSet) && !rt.weldedSet.owner_before(f.set) && !f.set.expired() &&
        f.boneCount == bones && f.bound == s.bound)
        return f.fits;
    f.set = rt.weldedSet;
    f.boneCount = bones;
    f.bound = s.bound;
    std::uint32_t highest = 0;
    for (const VertexWeight& w : rt.weldedSet->weights) highest = std::max<std::uint32_t>(highest, w.primaryBone);
    // Bone numbers run from 0, so with 20 bones the highest allowed is 19: a vertex naming bone 20
    // fails the model, as do 20 bones against an array of 16.
    f.fits = bones > 0 && std::uint32_t(bones) <= s.bound && (rt.weldedSet->weights.empty() || highest < std::uint32_t(bones));
    if (!f.fits)
        engine.log("model %d: %d bones (vertices name bone %u) do not fit Bone.fx's \"matWorld\" (%u matrices); "
                   "skinned on the processor and drawn as type 0",
                   slot, bones, highest, s.bound);
    return f.fits;
}

}  // namespace

// Looks at the slot without loading it: while the slot is empty nothing is set, and the load is
// left to drawEffectSkinned.
void setBoneEffectWorld(EngineContext& engine, const Matrix& world) {
    const EffectSlot* slot = effectSlot(engine, kEffectSlotBone);
    if (!slot || !slot->effect) return;
    BoneEffectState& s = rendererState(engine).boneEffect;
    if (!boneEffect(engine, s)) return;
    slot->effect->SetMatrix(s.world, world);
}

bool drawEffectSkinned(EngineContext& engine, gfx::Device& device, int o, ModelSlot& m) {
    EngineState& st = engine.state();
    BoneEffectState& s = rendererState(engine).boneEffect;
    ModelRuntime* rt = m.slotIndex >= 0 && m.slotIndex < kModelSlotCount ? st.modelRuntimes[m.slotIndex].get() : nullptr;
    gfx::Effect* effect = boneEffect(engine, s);
    if (!effect) {
        // Nothing to draw the model with: it is left out, and that is said once per load of the slot.
        if (!s.saidNoEffect) {
            s.saidNoEffect = true;
            engine.log("model %d: shading type 4 has no usable Bone.fx; the model is not drawn", m.slotIndex);
        }
        return true;
    }
    if (!rt || !rt->weldedSet || !rt->vertexBuffers[0]) return true;  // buffers not built yet
    const bool fits = bonesFit(engine, s, m, *rt);
    // Acts only when the answer changes, so a model that keeps failing the test is skinned from
    // here once, not on every draw.
    if (rt->skinTypeFourOnProcessor != (fits ? 0 : 1)) {
        rt->skinTypeFourOnProcessor = fits ? 0 : 1;
        // This frame's animation pass skipped the model; skin it now so the first frame is right too.
        if (!fits) skinModel(engine, m.slotIndex);
    }
    if (!fits) return false;

    // All early returns lie above this line. From here control runs down to the resets at the end,
    // so blending and software processing are not left on for the next model.
    device.SetSoftwareVertexProcessing(true);
    const int bones = std::min(m.boneCount, kMaxBones);
    for (int i = 0; i < bones; ++i) {
        const Vec3 j = jointPosition(rt->pose, i);
        // Moves the vertex so that its bone's joint is at the origin, then applies the bone's
        // matrix: for a joint at (0, 5, 0), a vertex at (0, 6, 0) enters the bone's matrix as (0,
        // 1, 0). The object's world matrix is not included.
        s.matrices[std::size_t(i)] = gfx::MatrixMultiply(gfx::MatrixTranslation(-j.x, -j.y, -j.z), rt->pose.skinMatrices[i]);
    }
    // Entries past the model's bone count are not sent; bonesFit has made sure that no vertex's
    // primary bone points there.
    effect->SetMatrixArray(s.matWorld, s.matrices.data(), std::uint32_t(bones));
    device.SetRenderState(gfx::RenderState::IndexedVertexBlendEnable, 1);
    device.SetRenderState(gfx::RenderState::VertexBlend, gfx::Vb1Weights);
    device.SetFVF(kBoneEffectFvf);
    device.SetStreamSource(0, rt->vertexBuffers[0], 0, kStrideType4);

    effect->SetTechnique(s.technique);
    // Advances per model drawn, not per frame: two type-4 models in one frame move the shared
    // clock by 0.02.
    s.boneEffectTime += kBoneEffectTimeStep;
    effect->SetFloat(s.fTime, s.boneEffectTime);
    // Despite its name, "mViewProj" also gets the world matrix, because the bone matrices leave
    // vertices in model space. It is read back from the device, so the object's world transform
    // must be set before this call.
    const Matrix wvp = gfx::MatrixMultiply(gfx::MatrixMultiply(device.GetTransform(gfx::TransformState::World),
                                                               device.GetTransform(gfx::TransformState::View)),
                                           device.GetTransform(gfx::TransformState::Projection));
    effect->SetMatrix(s.viewProj, wvp);

    const auto vertices = static_cast<std::uint32_t>(rt->weldedSet->vertexCount);
    for (int g = 0; g < groupCountOf(m); ++g) {
        if (m.groups[g].displayMode == DisplayMode::Hidden || rt->groupCounts[g] <= 0 || !rt->indexBuffers[g]) continue;
        setGroupTextureStages(engine, device, m, g, true);
        device.SetRenderState(gfx::RenderState::SpecularEnable, static_cast<std::uint32_t>(m.groups[g].specular));
        device.SetIndices(rt->indexBuffers[g]);
        // groupCounts holds indices here: 36 of them make 12 triangles.
        const auto triangles = static_cast<std::uint32_t>(rt->groupCounts[g] / 3);
        if (st.useEffects) {
            // The 3D effect pipeline owns the shaders here.
            device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0, vertices, 0, triangles);
            continue;
        }
        std::uint32_t passes = 0;
        if (!effect->Begin(&passes, 0)) continue;
        for (std::uint32_t p = 0; p < passes; ++p) {
            effect->BeginPass(p);
            device.DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0, vertices, 0, triangles);
            effect->EndPass();
        }
        effect->End();
    }

    device.SetShaderProgram(nullptr, nullptr);
    // Models drawn after this one may use vertex formats without weights or bone indices, so both
    // blend states must go back off.
    device.SetRenderState(gfx::RenderState::IndexedVertexBlendEnable, 0);
    device.SetRenderState(gfx::RenderState::VertexBlend, gfx::VbDisable);
    device.SetSoftwareVertexProcessing(false);
    (void)o;
    return true;
}

}  // namespace qv
