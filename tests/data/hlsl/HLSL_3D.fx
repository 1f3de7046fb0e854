// The 3D effect pipeline in the Direct3D 9 syntax. The engine draws the scene through the first four
// techniques, one pass each, into 1024 x 1024 targets, then one full-screen quad through each of the
// last two:
//   ShadowMapTex     light-space depth (x 0.01, plus "Margin") into the R32F shadow map
//   ShadowMapDraw    the lit, textured scene, darkened where the shadow map has something nearer the light
//   DepthOfFieldTex  the scene's distance from the eye, 1 - depth/100 as a grey level (black: far or empty)
//   SpecularDraw     what glows: specular highlights and near-white texels
//   BloomDraw        "Tex1" (the specular scene) spread wide; glow from far behind a pixel ("Tex2"'s depth) is weak
//   RenderBlend      "Tex2" (the shadowed scene) blurred by its distance from the focal plane, plus "Tex3"
//                    (bloom) when "bBloom" is TRUE

float4x4 World : WORLD;
float4x4 WView : WORLDVIEW;
float4x4 WVProj : WORLDVIEWPROJECTION;
float4 Ambient = {0.2, 0.2, 0.2, 1.0};
float4 vLightDir = {-0.408, 0.816, -0.408, 0.0};
float4x4 LightVProj;
float4 LightColor = {1.0, 1.0, 1.0, 1.0};
texture ShadowTex;
float Margin = 0.001;
bool bTex = true;
float g_fTime;
bool bBloom = false;
texture Tex1;
texture Tex2;
texture Tex3;

sampler Stage0 : register(s0);
sampler ShadowSampler = sampler_state {
    Texture = <ShadowTex>;
    MinFilter = Point; MagFilter = Point; MipFilter = Point;
    AddressU = Clamp; AddressV = Clamp;
};
sampler Sampler1 = sampler_state { Texture = <Tex1>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler Sampler2 = sampler_state { Texture = <Tex2>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler Sampler3 = sampler_state { Texture = <Tex3>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

// Light-space depth as the shadow map keeps it: the light view's distance in hundreds of units.
static const float kDepthScale = 0.01;
// Eye distances the depth-of-field scene spans.
static const float kFarDistance = 100.0;
static const float kTexel = 1.0 / 1024.0;

// A vertex format without normals (shading type 4's) reads a zero normal: it is taken as facing the light.
float3 surfaceNormal(float3 n, float3 towardLight) { return dot(n, n) > 1e-12 ? normalize(n) : towardLight; }

struct SceneOut {
    float4 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    float3 normal : TEXCOORD1;
    float eyeDepth : TEXCOORD2;
    float4 light : TEXCOORD3;
    float3 viewPosition : TEXCOORD4;
};

SceneOut SceneVS(float3 pos : POSITION, float3 normal : NORMAL, float4 colour : COLOR0, float2 uv : TEXCOORD0) {
    SceneOut o;
    float4 world = mul(float4(pos, 1.0), World);
    o.normal = mul(normal, (float3x3)World);
    o.colour = colour;
    o.uv = uv;
    float4 view = mul(world, WView);
    o.viewPosition = view.xyz;
    o.eyeDepth = view.z;
    o.light = mul(world, LightVProj);
    o.pos = mul(world, WVProj);
    return o;
}

struct LightOut {
    float4 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    float4 light : TEXCOORD3;
};

// The scene seen from the light, for the shadow map.
LightOut LightVS(float3 pos : POSITION, float4 colour : COLOR0, float2 uv : TEXCOORD0) {
    LightOut o;
    float4 world = mul(float4(pos, 1.0), World);
    o.colour = colour;
    o.uv = uv;
    o.light = mul(world, LightVProj);
    o.pos = o.light;
    return o;
}

struct QuadOut {
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};

// The full-screen quads are pre-transformed: the device passes them by this shader, as Direct3D does.
QuadOut QuadVS(float4 pos : POSITION, float2 uv : TEXCOORD0) {
    QuadOut o;
    o.pos = pos;
    o.uv = uv;
    return o;
}

float4 ShadowDepthPS(float4 colour : COLOR0, float2 uv : TEXCOORD0, float4 light : TEXCOORD3) : COLOR0 {
    float alpha = colour.a * (bTex ? tex2D(Stage0, uv).a : 1.0);
    if (alpha < 0.004) discard;  // what the alpha test would drop casts no shadow
    return float4(light.w * kDepthScale + Margin, 0.0, 0.0, 1.0);
}

// 0 in shadow, 1 lit: the comparisons with the 4 x 4 texels around the point, weighted as a 3 x 3 box
// filter slid by the point's place within its texel, so the shadow's edge is soft, not stepped. The bias
// grows as the surface turns from the light (one texel covers more depth there).
float litFraction(float4 light, float cosine) {
    if (light.w <= 0.0) return 1.0;
    float2 ndc = light.xy / light.w;
    float2 uv = float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
    if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 1.0;
    float slope = clamp(sqrt(max(1.0 - cosine * cosine, 0.0)) / max(cosine, 0.05), 0.0, 6.0);
    float depth = light.w * kDepthScale - Margin * (1.0 + 5.0 * slope);
    float2 t = uv / kTexel - 0.5;
    float2 f = frac(t);
    float2 base = (floor(t) + 0.5) * kTexel;
    float lit = 0.0;
    for (int y = -1; y <= 2; ++y) {
        float wy = y == -1 ? 1.0 - f.y : (y == 2 ? f.y : 1.0);
        for (int x = -1; x <= 2; ++x) {
            float wx = x == -1 ? 1.0 - f.x : (x == 2 ? f.x : 1.0);
            float stored = tex2D(ShadowSampler, base + float2(x, y) * kTexel).r;
            lit += ((stored <= 0.0 || depth <= stored) ? 1.0 : 0.0) * wx * wy;
        }
    }
    return lit / 9.0;
}

float4 ShadowedScenePS(SceneOut i) : COLOR0 {
    float4 texel = bTex ? tex2D(Stage0, i.uv) : float4(1.0, 1.0, 1.0, 1.0);
    float4 base = texel * i.colour;
    if (base.a < 0.004) discard;
    float3 n = surfaceNormal(i.normal, vLightDir.xyz);
    float cosine = dot(n, vLightDir.xyz);
    float shade = cosine > 0.0 ? cosine * litFraction(i.light, cosine) : 0.0;
    float3 light = min(Ambient.rgb + LightColor.rgb * shade * 0.85, float3(1.0, 1.0, 1.0));
    return float4(base.rgb * light, base.a);
}

float4 FocusDepthPS(float4 colour : COLOR0, float2 uv : TEXCOORD0, float eyeDepth : TEXCOORD2) : COLOR0 {
    float alpha = colour.a * (bTex ? tex2D(Stage0, uv).a : 1.0);
    if (alpha < 0.004) discard;
    float nearness = 1.0 - saturate(eyeDepth / kFarDistance);
    return float4(nearness, nearness, nearness, 1.0);
}

float4 GlowPS(SceneOut i) : COLOR0 {
    float4 texel = bTex ? tex2D(Stage0, i.uv) : float4(1.0, 1.0, 1.0, 1.0);
    float4 base = texel * i.colour;
    if (base.a < 0.004) discard;
    float3 n = normalize(mul(surfaceNormal(i.normal, vLightDir.xyz), (float3x3)WView));
    float3 l = normalize(mul(vLightDir.xyz, (float3x3)WView));
    float3 v = normalize(-i.viewPosition);
    float highlight = dot(n, l) > 0.0 ? pow(max(dot(reflect(-l, n), v), 0.0), 20.0) * 0.6 : 0.0;
    // Near-white texels glow; coloured ones, however bright, do not.
    float luminance = dot(base.rgb, float3(0.3, 0.59, 0.11));
    float3 bright = base.rgb * smoothstep(0.86, 0.97, luminance);
    return float4(min(LightColor.rgb * highlight + bright, float3(1.0, 1.0, 1.0)), 1.0);
}

// Two rings of six taps, 8 and 20 texels out, the outer one turned by 30 degrees.
static const float2 kInner[6] = {float2(8.0, 0.0), float2(4.0, 6.93), float2(-4.0, 6.93), float2(-8.0, 0.0),
                                 float2(-4.0, -6.93), float2(4.0, -6.93)};
static const float2 kOuter[6] = {float2(17.32, 10.0), float2(0.0, 20.0), float2(-17.32, 10.0), float2(-17.32, -10.0),
                                 float2(0.0, -20.0), float2(17.32, -10.0)};

float4 BloomPS(float2 uv : TEXCOORD0) : COLOR0 {
    float here = tex2D(Sampler2, uv).r;
    float3 inner = float3(0.0, 0.0, 0.0), outer = float3(0.0, 0.0, 0.0);
    for (int i = 0; i < 6; ++i) {
        inner += tex2D(Sampler1, uv + kInner[i] * kTexel).rgb;
        float2 at = uv + kOuter[i] * kTexel;
        // A glowing pixel far behind this one glows less over it.
        float behind = here - tex2D(Sampler2, at).r;
        outer += tex2D(Sampler1, at).rgb * (behind > 0.05 ? 0.35 : 1.0);
    }
    float3 sum = tex2D(Sampler1, uv).rgb * 0.16 + inner * 0.1 + outer * 0.06;
    return float4(sum * 1.6, 1.0);
}

// Four taps on the blur's rim and four half way, crosswise.
static const float2 kRim[4] = {float2(0.707, 0.707), float2(-0.707, 0.707), float2(-0.707, -0.707), float2(0.707, -0.707)};
static const float2 kHalf[4] = {float2(0.5, 0.0), float2(0.0, 0.5), float2(-0.5, 0.0), float2(0.0, -0.5)};

float4 BlendPS(float2 uv : TEXCOORD0) : COLOR0 {
    // The focal plane: the nearest of nine depths of "Tex1" around the centre of the picture, where the
    // camera looks.
    float focus = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) focus = max(focus, tex2Dlod(Sampler1, float4(float2(0.5, 0.5) + float2(x, y) * 0.08, 0.0, 0.0)).r);
    float here = tex2D(Sampler1, uv).r;
    // Blur radius in texels: none within 1.5 units of the focal plane, up to 7 texels.
    float distance = abs(here - focus) * kFarDistance;
    float radius = clamp((distance - 1.5) * 0.9, 0.0, 7.0);
    float3 colour = tex2D(Sampler2, uv).rgb;
    if (radius > 0.5) {
        float3 sum = colour;
        for (int i = 0; i < 4; ++i)
            sum += tex2D(Sampler2, uv + kRim[i] * kTexel * radius).rgb + tex2D(Sampler2, uv + kHalf[i] * kTexel * radius).rgb;
        colour = sum / 9.0;
    }
    if (bBloom) colour += tex2D(Sampler3, uv).rgb;
    return float4(min(colour, float3(1.0, 1.0, 1.0)), 1.0);
}

technique ShadowMapTex {
    pass P0 {
        AlphaBlendEnable = FALSE;
        AlphaTestEnable = FALSE;
        VertexShader = compile vs_2_0 LightVS();
        PixelShader = compile ps_2_0 ShadowDepthPS();
    }
}

technique ShadowMapDraw {
    pass P0 {
        VertexShader = compile vs_2_0 SceneVS();
        PixelShader = compile ps_3_0 ShadowedScenePS();
    }
}

technique DepthOfFieldTex {
    pass P0 {
        AlphaBlendEnable = FALSE;
        AlphaTestEnable = FALSE;
        VertexShader = compile vs_2_0 SceneVS();
        PixelShader = compile ps_2_0 FocusDepthPS();
    }
}

technique SpecularDraw {
    pass P0 {
        AlphaBlendEnable = FALSE;
        VertexShader = compile vs_2_0 SceneVS();
        PixelShader = compile ps_2_0 GlowPS();
    }
}

technique BloomDraw {
    pass P0 {
        AlphaBlendEnable = FALSE;
        AlphaTestEnable = FALSE;
        ZEnable = FALSE;
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_3_0 BloomPS();
    }
}

technique RenderBlend {
    pass P0 {
        AlphaBlendEnable = FALSE;
        AlphaTestEnable = FALSE;
        ZEnable = FALSE;
        VertexShader = compile vs_2_0 QuadVS();
        PixelShader = compile ps_3_0 BlendPS();
    }
}
