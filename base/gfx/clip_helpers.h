#pragma once
// The GLSL every vertex program of an effect is given: Direct3D's clip coordinates and pre-transformed
// pixels put where our device draws. It reads the device's qv_Viewport and qv_PixelOffset uniforms,
// which the program declares before it.
namespace qv::gfx {

inline constexpr const char kClipHelpersGlsl[] = R"(vec4 qv_ClipFromD3D(vec4 c) {
  c.y = -c.y;
  c.z = 2.0 * c.z - c.w;
  c.xy += qv_PixelOffset * 2.0 / qv_Viewport.zw * c.w;
  return c;
}
vec4 qv_ClipFromPixels(vec4 p) {
  float w = p.w != 0.0 ? 1.0 / p.w : 1.0;
  vec2 ndc = (p.xy + qv_PixelOffset - qv_Viewport.xy) / qv_Viewport.zw * 2.0 - 1.0;
  return vec4(ndc * w, (2.0 * p.z - 1.0) * w, w);
}
)";

}  // namespace qv::gfx
