#pragma once
// The GL the device is built on: OpenGL 3.3 core through epoxy, or, with QV_GL_ES, OpenGL ES 3.0 as
// WebGL 2 offers it. What ES lacks is answered here once, so the device reads the same on both.
#ifdef QV_GL_ES
#include <GLES3/gl3.h>

#include <cstdint>

namespace qv::gfx {
// ES 3.0 (WebGL 2) has no BGRA vertex colours, no BGRA uploads and no texture swizzle: colours are read
// as RGBA and turned round in the vertex shader, texels turned round on their way up.
inline constexpr bool kGlEs = true;
inline constexpr GLint kGlColourComponents = 4;
inline constexpr GLenum kGlTexelFormat = GL_RGBA;
inline constexpr const char* kGlslVersionLine =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n";
// A WebGL 2 context is ES 3.0, which is what the device asks of GL 3.3.
inline int glCoreVersion() { return 33; }
}  // namespace qv::gfx

// No border colour in ES 3.0: the edge texel stands in for it.
#define GL_CLAMP_TO_BORDER GL_CLAMP_TO_EDGE
// Polygon modes name the fill mode the device is in; ES fills every polygon (no glPolygonMode).
#define GL_POINT 0x1B00
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }
inline void glDepthRange(double nearZ, double farZ) { glDepthRangef(static_cast<float>(nearZ), static_cast<float>(farZ)); }
#else
#include <epoxy/gl.h>

namespace qv::gfx {
inline constexpr bool kGlEs = false;
inline constexpr GLint kGlColourComponents = GL_BGRA;
inline constexpr GLenum kGlTexelFormat = GL_BGRA;
inline constexpr const char* kGlslVersionLine = "#version 330 core\n";
inline int glCoreVersion() { return epoxy_gl_version(); }
}  // namespace qv::gfx
#endif
