#include "render/builtin_effects.h"

#include "render/effect_slots.h"
#include "render/showcase_effects.h"

namespace qv {

// Shading type 4. Each vertex follows its primary bone: matWorld[i] carries it from the bone's rest
// joint through the bone's pose, mViewProj (world x view x projection) onto the screen. The vertex
// has no normal, so the colour is its diffuse colour times the texture of stage 0, unlit.
const std::string_view kBoneEffectText = R"(QVFX 1
// Bone.fx: skinning on the device for shading type 4 (technique "BoneRender").
// Vertex layout: position, one blend weight, the primary bone index as four unsigned bytes
// (low byte first), diffuse colour, one texture coordinate set.
// "matWorld" takes as many bones as its bound; models with more are skinned on the processor.

parameter float4x4 matWorld[56]
parameter float4x4 mViewProj
parameter float4x4 g_mWorld
parameter float fTime

vertex BoneVertex
out vec4 vColor;
out vec2 vTex;
void main() {
    int bone = int(qv_BlendIndices.x + 0.5) + 256 * int(qv_BlendIndices.y + 0.5);
    bone = clamp(bone, 0, matWorld.length() - 1);
    vec4 posed = matWorld[bone] * vec4(qv_Position.xyz, 1.0);
    gl_Position = qv_ClipFromD3D(mViewProj * posed);
    vColor = qv_Color0;
    vTex = qv_TexCoord0;
}
end

fragment BonePixel
in vec4 vColor;
in vec2 vTex;
void main() {
    qv_FragColor = vColor * texture(qv_Stage0, vTex);
}
end

technique BoneRender
    pass P0
        program BoneVertex BonePixel
    end
end
)";

std::string_view builtInEffectText(int slot) {
    switch (slot) {
        case kEffectSlot2D: return kEffect2DText;
        case kEffectSlot3D: return kEffect3DText;
        case kEffectSlotBone: return kBoneEffectText;
        case kEffectSlotBumpGround: return bumpGroundEffectText();
        default: return {};
    }
}

}  // namespace qv
