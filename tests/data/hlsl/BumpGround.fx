// BumpGround.fx in the Direct3D 9 syntax: the normal-mapped ground of shading type 6 (technique
// "RenderScene"), a light swinging over it so its stones' bevels catch the light in turn. vLightDir is
// the way the light travels in the ground's own space (its w, negative, sets the ambient share),
// vLightInv the same in the world, vEyePos the eye in the ground's space. g_mWorld and g_mWorldInv place
// the scene the ground was made for; the ground itself is placed by g_mWorldViewProjection.
#include "normal_map.fxh"

float g_fTime;
float4x4 g_mWorldViewProjection;
float4x4 g_mWorld;
float4x4 g_mWorldInv;
float4 vLightDir = {0.0, -1.0, 0.0, -0.3};
float4 vLightInv = {0.0, -1.0, 0.0, -0.3};
float4 vEyePos = {0.0, 10.0, -10.0, 1.0};
texture g_txScene;
texture g_tex_nor;

sampler SceneSampler = sampler_state { Texture = <g_txScene>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler NormalSampler = sampler_state { Texture = <g_tex_nor>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

struct GroundOut {
    float4 pos : POSITION;
    float3 position : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float2 uv : TEXCOORD0;
};

GroundOut GroundVS(float3 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0) {
    GroundOut o;
    o.position = pos;
    o.normal = normal;
    o.uv = uv;
    o.pos = mul(float4(pos, 1.0), g_mWorldViewProjection);
    return o;
}

float4 GroundPS(GroundOut i) : COLOR0 {
    float3 n = mappedNormal(NormalSampler, i.position, i.normal, i.uv);
    float3 toLight = -normalize(vLightDir.xyz);
    float3 toEye = normalize(vEyePos.xyz - i.position);
    float ambient = -vLightDir.w;  // the light passes below the ground half of the time
    float diffuse = max(dot(n, toLight), 0.0);
    float specular = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 24.0) * 0.35;
    float3 colour = tex2D(SceneSampler, i.uv).rgb;
    return float4(colour * (ambient + diffuse) + specular, 1.0);
}

technique RenderScene {
    pass Lit {
        AlphaBlendEnable = FALSE;
        VertexShader = compile vs_2_0 GroundVS();
        PixelShader = compile ps_3_0 GroundPS();
    }
}
