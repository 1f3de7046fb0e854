// Bump.fx in the Direct3D 9 syntax: the normal-mapped teapot of shading type 5 (technique "TShader";
// the second pass draws it). The light and the eye come in the model's own space: vLightDir is the way
// the light travels (its w, negative, sets the ambient share), vEyePos the eye's place.
#include "normal_map.fxh"

float4x4 mWVP;
float4 vLightDir = {-0.577, -0.577, 0.577, -0.7};
float4 vColor = {1.0, 1.0, 1.0, 1.0};
float4 vEyePos = {0.0, 0.0, -5.0, 1.0};
texture DecaleTex;
texture NormalMap;

sampler DecaleSampler = sampler_state { Texture = <DecaleTex>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler NormalSampler = sampler_state { Texture = <NormalMap>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

struct BumpOut {
    float4 pos : POSITION;
    float3 position : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float2 uv : TEXCOORD0;
};

BumpOut BumpVS(float3 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0) {
    BumpOut o;
    o.position = pos;
    o.normal = normal;
    o.uv = uv;
    o.pos = mul(float4(pos, 1.0), mWVP);
    return o;
}

float4 PlainPS(float2 uv : TEXCOORD0) : COLOR0 {
    return float4(tex2D(DecaleSampler, uv).rgb * vColor.rgb, 1.0);
}

float4 BumpPS(BumpOut i) : COLOR0 {
    float3 n = mappedNormal(NormalSampler, i.position, i.normal, i.uv);
    float3 toLight = -normalize(vLightDir.xyz);
    float3 toEye = normalize(vEyePos.xyz - i.position);
    float ambient = -0.5 * vLightDir.w;
    float diffuse = max(dot(n, toLight), 0.0);
    float specular = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 32.0) * 0.6;
    float3 decal = tex2D(DecaleSampler, i.uv).rgb * vColor.rgb;
    return float4(decal * (ambient + diffuse) + specular, 1.0);
}

technique TShader {
    pass Plain {
        VertexShader = compile vs_2_0 BumpVS();
        PixelShader = compile ps_2_0 PlainPS();
    }
    pass Bump {
        ZEnable = TRUE;
        ZWriteEnable = TRUE;
        AlphaBlendEnable = FALSE;
        VertexShader = compile vs_2_0 BumpVS();
        PixelShader = compile ps_3_0 BumpPS();
    }
}
