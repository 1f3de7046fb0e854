QVFX 1
// The 3D effect pipeline of the effect path (--effects). The engine draws the scene through the first
// four techniques, one pass each, into 1024 x 1024 targets, then draws one full-screen quad through
// each of the last two:
//   ShadowMapTex     light-space depth (x 0.01, plus "Margin") into the R32F shadow map
//   ShadowMapDraw    the lit, textured scene, darkened where the shadow map has something nearer the light
//   DepthOfFieldTex  the scene's distance from the eye, 1 - depth/100 as a grey level (black: far or empty)
//   SpecularDraw     what glows: specular highlights and near-white texels
//   BloomDraw        "Tex1" (the specular scene) spread wide; glow from far behind a pixel ("Tex2"'s depth) is weak
//   RenderBlend      "Tex2" (the shadowed scene) blurred by its distance from the focal plane (the nearest of
//                    "Tex1"'s depths around the centre of the picture, where the camera looks), plus "Tex3"
//                    (bloom) when "bBloom" is TRUE

parameter float4x4 World
parameter float4x4 WView
parameter float4x4 WVProj
parameter float4 Ambient = 0.2 0.2 0.2 1
parameter float4 vLightDir = -0.408 0.816 -0.408 0
parameter float4x4 LightVProj
parameter float4 LightColor = 1 1 1 1
parameter texture ShadowTex filter=point address=clamp
parameter float Margin = 0.001
parameter bool bTex = TRUE
parameter float g_fTime
parameter bool bBloom = FALSE
parameter texture Tex1 filter=linear address=clamp
parameter texture Tex2 filter=linear address=clamp
parameter texture Tex3 filter=linear address=clamp

common
// A vertex format without normals (shading type 4's) reads a zero normal: it is taken as facing the light.
vec3 surfaceNormal(vec3 n, vec3 towardLight) { return dot(n, n) > 1e-12 ? normalize(n) : towardLight; }
// Light-space depth as the shadow map keeps it: the light view's distance in hundreds of units.
const float kDepthScale = 0.01;
// Eye distances the depth-of-field scene spans.
const float kFarDistance = 100.0;
const float kTexel = 1.0 / 1024.0;
end

vertex SceneVertex
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out float vEyeDepth;
out vec4 vLight;
out vec3 vViewPosition;
void main() {
  vec4 world = World * vec4(qv_Position.xyz, 1.0);
  vNormal = mat3(World) * qv_Normal;
  vColour = qv_Color0;
  vUv = qv_TexCoord0;
  vec4 view = WView * world;
  vViewPosition = view.xyz;
  vEyeDepth = view.z;
  vLight = LightVProj * world;
  gl_Position = qv_ClipFromD3D(WVProj * world);
}
end

// The scene seen from the light, for the shadow map.
vertex LightVertex
out vec4 vColour;
out vec2 vUv;
out vec4 vLight;
void main() {
  vec4 world = World * vec4(qv_Position.xyz, 1.0);
  vColour = qv_Color0;
  vUv = qv_TexCoord0;
  vLight = LightVProj * world;
  gl_Position = qv_ClipFromD3D(vLight);
}
end

// A full-screen quad of pre-transformed vertices over the target.
vertex QuadVertex
out vec2 vUv;
void main() {
  vUv = qv_TexCoord0;
  gl_Position = qv_ClipFromPixels(qv_Position);
}
end

// The blend's quad: the focal plane is found once, at its vertices (the nearest of nine depths of "Tex1"
// around the centre of the picture, where the camera looks).
vertex BlendVertex
out vec2 vUv;
flat out float vFocus;
void main() {
  vUv = qv_TexCoord0;
  float focus = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) focus = max(focus, textureLod(Tex1, vec2(0.5) + vec2(x, y) * 0.08, 0.0).r);
  vFocus = focus;
  gl_Position = qv_ClipFromPixels(qv_Position);
}
end

fragment ShadowDepth
in vec4 vColour;
in vec2 vUv;
in vec4 vLight;
void main() {
  float alpha = vColour.a * (bTex ? texture(qv_Stage0, vUv).a : 1.0);
  if (alpha < 0.004) discard;  // what the alpha test would drop casts no shadow
  qv_FragColor = vec4(vLight.w * kDepthScale + Margin, 0.0, 0.0, 1.0);
}
end

fragment ShadowedScene
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec4 vLight;
// 0 in shadow, 1 lit: the comparisons with the 4 x 4 texels around the point, weighted as a 3 x 3 box
// filter slid by the point's place within its texel, so the shadow's edge is soft, not stepped. The bias
// grows as the surface turns from the light (one texel covers more depth there).
float litFraction(float cosine) {
  if (vLight.w <= 0.0) return 1.0;
  vec2 ndc = vLight.xy / vLight.w;
  vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
  if (uv.x < 0.0 || uv.y < 0.0 || uv.x > 1.0 || uv.y > 1.0) return 1.0;
  float slope = clamp(sqrt(max(1.0 - cosine * cosine, 0.0)) / max(cosine, 0.05), 0.0, 6.0);
  float depth = vLight.w * kDepthScale - Margin * (1.0 + 5.0 * slope);
  vec2 t = uv / kTexel - 0.5;
  vec2 f = fract(t);
  vec2 base = (floor(t) + 0.5) * kTexel;
  float lit = 0.0;
  for (int y = -1; y <= 2; ++y) {
    float wy = y == -1 ? 1.0 - f.y : (y == 2 ? f.y : 1.0);
    for (int x = -1; x <= 2; ++x) {
      float wx = x == -1 ? 1.0 - f.x : (x == 2 ? f.x : 1.0);
      float stored = texture(ShadowTex, base + vec2(x, y) * kTexel).r;
      lit += ((stored <= 0.0 || depth <= stored) ? 1.0 : 0.0) * wx * wy;
    }
  }
  return lit / 9.0;
}
void main() {
  vec4 texel = bTex ? texture(qv_Stage0, vUv) : vec4(1.0);
  vec4 base = texel * vColour;
  if (base.a < 0.004) discard;
  vec3 n = surfaceNormal(vNormal, vLightDir.xyz);
  float cosine = dot(n, vLightDir.xyz);
  float shade = cosine > 0.0 ? cosine * litFraction(cosine) : 0.0;
  vec3 light = min(Ambient.rgb + LightColor.rgb * shade * 0.85, vec3(1.0));
  qv_FragColor = vec4(base.rgb * light, base.a);
}
end

fragment FocusDepth
in vec4 vColour;
in vec2 vUv;
in float vEyeDepth;
void main() {
  float alpha = vColour.a * (bTex ? texture(qv_Stage0, vUv).a : 1.0);
  if (alpha < 0.004) discard;
  float near = 1.0 - clamp(vEyeDepth / kFarDistance, 0.0, 1.0);
  qv_FragColor = vec4(near, near, near, 1.0);
}
end

fragment Glow
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec3 vViewPosition;
void main() {
  vec4 texel = bTex ? texture(qv_Stage0, vUv) : vec4(1.0);
  vec4 base = texel * vColour;
  if (base.a < 0.004) discard;
  vec3 n = normalize(mat3(WView) * surfaceNormal(vNormal, vLightDir.xyz));
  vec3 l = normalize(mat3(WView) * vLightDir.xyz);
  vec3 v = normalize(-vViewPosition);
  float highlight = dot(n, l) > 0.0 ? pow(max(dot(reflect(-l, n), v), 0.0), 20.0) * 0.6 : 0.0;
  // Near-white texels glow; coloured ones, however bright, do not.
  float luminance = dot(base.rgb, vec3(0.3, 0.59, 0.11));
  vec3 bright = base.rgb * smoothstep(0.86, 0.97, luminance);
  qv_FragColor = vec4(min(LightColor.rgb * highlight + bright, vec3(1.0)), 1.0);
}
end

fragment Bloom
in vec2 vUv;
// Two rings of six taps, 8 and 20 texels out, the outer one turned by 30 degrees.
const vec2 kInner[6] = vec2[6](vec2(8.0, 0.0), vec2(4.0, 6.93), vec2(-4.0, 6.93), vec2(-8.0, 0.0), vec2(-4.0, -6.93),
                               vec2(4.0, -6.93));
const vec2 kOuter[6] = vec2[6](vec2(17.32, 10.0), vec2(0.0, 20.0), vec2(-17.32, 10.0), vec2(-17.32, -10.0),
                               vec2(0.0, -20.0), vec2(17.32, -10.0));
void main() {
  float here = texture(Tex2, vUv).r;
  vec3 inner = vec3(0.0), outer = vec3(0.0);
  for (int i = 0; i < 6; ++i) {
    inner += texture(Tex1, vUv + kInner[i] * kTexel).rgb;
    vec2 at = vUv + kOuter[i] * kTexel;
    // A glowing pixel far behind this one glows less over it.
    float behind = here - texture(Tex2, at).r;
    outer += texture(Tex1, at).rgb * (behind > 0.05 ? 0.35 : 1.0);
  }
  vec3 sum = texture(Tex1, vUv).rgb * 0.16 + inner * 0.1 + outer * 0.06;
  qv_FragColor = vec4(sum * 1.6, 1.0);
}
end

fragment Blend
in vec2 vUv;
flat in float vFocus;
// Four taps on the blur's rim and four half way, crosswise.
const vec2 kRim[4] = vec2[4](vec2(0.707, 0.707), vec2(-0.707, 0.707), vec2(-0.707, -0.707), vec2(0.707, -0.707));
const vec2 kHalf[4] = vec2[4](vec2(0.5, 0.0), vec2(0.0, 0.5), vec2(-0.5, 0.0), vec2(0.0, -0.5));
void main() {
  float here = texture(Tex1, vUv).r;
  // Blur radius in texels: none within 1.5 units of the focal plane, up to 7 texels.
  float distance = abs(here - vFocus) * kFarDistance;
  float radius = clamp((distance - 1.5) * 0.9, 0.0, 7.0);
  vec3 colour = texture(Tex2, vUv).rgb;
  if (radius > 0.5) {
    vec3 sum = colour;
    for (int i = 0; i < 4; ++i)
      sum += texture(Tex2, vUv + kRim[i] * kTexel * radius).rgb + texture(Tex2, vUv + kHalf[i] * kTexel * radius).rgb;
    colour = sum / 9.0;
  }
  if (bBloom) colour += texture(Tex3, vUv).rgb;
  qv_FragColor = vec4(min(colour, vec3(1.0)), 1.0);
}
end

technique ShadowMapTex
  pass P0
    program LightVertex ShadowDepth
    state AlphaBlendEnable = FALSE
    state AlphaTestEnable = FALSE
  end
end

technique ShadowMapDraw
  pass P0
    program SceneVertex ShadowedScene
  end
end

technique DepthOfFieldTex
  pass P0
    program SceneVertex FocusDepth
    state AlphaBlendEnable = FALSE
    state AlphaTestEnable = FALSE
  end
end

technique SpecularDraw
  pass P0
    program SceneVertex Glow
    state AlphaBlendEnable = FALSE
  end
end

technique BloomDraw
  pass P0
    program QuadVertex Bloom
    state AlphaBlendEnable = FALSE
    state AlphaTestEnable = FALSE
    state ZEnable = FALSE
  end
end

technique RenderBlend
  pass P0
    program BlendVertex Blend
    state AlphaBlendEnable = FALSE
    state AlphaTestEnable = FALSE
    state ZEnable = FALSE
  end
end
