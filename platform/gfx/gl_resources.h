#pragma once
// GlDevice's objects: the in-memory objects plus their OpenGL names. Unlock uploads the bytes.
// Objects may outlive their device; then they only free their memory.
#include "platform/gfx/gl_api.h"

#include <memory>

#include "platform/gfx/gl_context.h"
#include "base/gfx/memory_resources.h"

namespace qv::gfx {

// The texture unit uploads bind to; draws use units 0 and 1 only.
constexpr GLenum kUploadTextureUnit = 7;

// What the objects of one device share with it: its context while it lives.
struct GlShared {
    GlContext* context = nullptr;  // null once the device is gone
    // Counts deleted GL names: GL reuses names, so the device forgets what it had bound when this moves.
    std::uint64_t deletions = 0;
    bool current() const {
        if (!context) return false;
        context->makeCurrent();
        return true;
    }
};

class GlVertexBuffer final : public MemVertexBuffer {
public:
    GlVertexBuffer(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, std::uint32_t bytes,
                   std::uint32_t fvf);
    ~GlVertexBuffer() override;
    GLuint name() const { return name_; }

private:
    void onUnlock() override;
    std::shared_ptr<GlShared> gl_;
    GLuint name_ = 0;
};

class GlIndexBuffer final : public MemIndexBuffer {
public:
    GlIndexBuffer(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, std::uint32_t bytes, bool use32);
    ~GlIndexBuffer() override;
    GLuint name() const { return name_; }
    // The largest index in the whole buffer, kept at each unlock so draws can be checked cheaply.
    std::uint32_t maxIndex() const { return maxIndex_; }
    std::uint32_t maxIndexIn(std::uint32_t first, std::uint32_t count) const;

private:
    void onUnlock() override;
    std::shared_ptr<GlShared> gl_;
    GLuint name_ = 0;
    std::uint32_t maxIndex_ = 0;
};

class GlTexture final : public MemTexture {
public:
    GlTexture(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, std::uint32_t width,
              std::uint32_t height, std::uint32_t levels, Format format, bool renderTarget);
    ~GlTexture() override;
    GLuint name() const { return name_; }

private:
    void onUnlock(std::uint32_t level) override;
    Surface* makeSurface(std::uint32_t level) override;
    std::shared_ptr<GlShared> gl_;
    GLuint name_ = 0;
};

// A colour target (a texture level or a renderbuffer) or a depth-stencil renderbuffer.
class GlSurface final : public RefCounted<Surface> {
public:
    // Level `level` of a texture; holds a reference to it.
    GlSurface(std::shared_ptr<ResourceTracker> t, GlTexture* texture, std::uint32_t level);
    // A renderbuffer of its own.
    GlSurface(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, SurfaceDesc desc);
    ~GlSurface() override;
    SurfaceDesc GetDesc() const override { return desc_; }
    GlTexture* texture() const { return texture_; }
    std::uint32_t level() const { return level_; }
    GLuint renderbuffer() const { return renderbuffer_; }

private:
    std::shared_ptr<GlShared> gl_;
    SurfaceDesc desc_;
    GlTexture* texture_ = nullptr;
    std::uint32_t level_ = 0;
    GLuint renderbuffer_ = 0;
};

}  // namespace qv::gfx
