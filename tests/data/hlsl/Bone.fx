// Bone.fx in the Direct3D 9 syntax: skinning on the device for shading type 4 (technique "BoneRender").
// Vertex layout: position, one blend weight, the primary bone index as four unsigned bytes (low byte
// first), diffuse colour, one texture coordinate set. Each vertex follows its primary bone: matWorld[i]
// carries it from the bone's rest joint through the bone's pose, mViewProj onto the screen. The vertex
// has no normal, so the colour is its diffuse colour times the texture of stage 0, unlit.

float4x4 matWorld[56];
float4x4 mViewProj;
float4x4 g_mWorld;
float fTime;

sampler Stage0 : register(s0);

struct BoneOut {
    float4 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

BoneOut BoneVS(float3 pos : POSITION, float4 indices : BLENDINDICES, float4 colour : COLOR0, float2 uv : TEXCOORD0) {
    BoneOut o;
    int bone = clamp(int(indices.x + 0.5) + 256 * int(indices.y + 0.5), 0, 55);
    float4 posed = mul(float4(pos, 1.0), matWorld[bone]);
    o.pos = mul(posed, mViewProj);
    o.colour = colour;
    o.uv = uv;
    return o;
}

float4 BonePS(float4 colour : COLOR0, float2 uv : TEXCOORD0) : COLOR0 {
    return colour * tex2D(Stage0, uv);
}

technique BoneRender {
    pass P0 {
        VertexShader = compile vs_2_0 BoneVS();
        PixelShader = compile ps_2_0 BonePS();
    }
}
