#pragma once
// The device benchmark's baseline: the same draws issued straight to OpenGL with one hand-written
// lit, textured shader, in a context of its own. Only the benchmark uses it.
#include <cstdint>
#include <memory>
#include <string>

#include "base/math/math_types.h"
#include "base/result.h"

namespace qv::gfx {

class RawGlBaseline {
public:
    static Result create(std::uint32_t width, std::uint32_t height, std::unique_ptr<RawGlBaseline>& out);
    virtual ~RawGlBaseline() = default;
    virtual void beginFrame() = 0;
    // One draw of `vertexCount` 40-byte vertices (position, normal, diffuse, specular, uv) from user memory, after
    // setting the world matrix, the texture (0 or 1) and blending.
    virtual void drawUserVertices(const void* vertices, std::uint32_t vertexCount, const Matrix& world, int texture,
                                  bool blend) = 0;
    // A static indexed mesh made once: 36-byte vertices and 32-bit indices.
    virtual void setMesh(const void* vertices, std::uint32_t vertexBytes, const std::uint32_t* indices,
                         std::uint32_t indexCount) = 0;
    virtual void drawMesh(const Matrix& world) = 0;
    // Waits for the frame to be drawn.
    virtual void endFrame() = 0;
};

// Waits until everything issued to the current GL context is drawn (the device benchmark's frame end).
void finishCurrentGl();

}  // namespace qv::gfx
