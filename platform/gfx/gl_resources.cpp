/*
 * Pairs each in-memory buffer or texture with a GL object that mirrors it. The memory copy is the
 * master: callers write to it under a lock, and onUnlock sends it to GL. Objects share a GlShared,
 * whose current() is asked before GL is touched, so without a usable context they carry on as
 * plain memory with name 0. Deletions are counted there because GL may hand a deleted name out
 * again, which makes remembered names unreliable.
 */
#include "platform/gfx/gl_resources.h"

#include <utility>
#include <vector>

namespace qv::gfx {

GlVertexBuffer::GlVertexBuffer(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, std::uint32_t bytes,
                               std::uint32_t fvf)
    : MemVertexBuffer(std::move(t), bytes, fvf), gl_(std::move(gl)) {
    if (!gl_->current()) return;
    glGenBuffers(1, &name_);
    // Uploads go through the copy target and texture unit 7, which the device never draws with, so that
    // the device's record of its bindings stays true.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, bytes_.size(), bytes_.data(), GL_STATIC_DRAW);
}

GlVertexBuffer::~GlVertexBuffer() {
    if (name_ && gl_->current()) {
        glDeleteBuffers(1, &name_);
        ++gl_->deletions;
    }
}

// The whole buffer is sent again, however little was written. Since glBufferData replaces the
// storage, draws already issued keep the old contents.
void GlVertexBuffer::onUnlock() {
    if (!name_ || !gl_->current()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, bytes_.size(), bytes_.data(), GL_STATIC_DRAW);
}

GlIndexBuffer::GlIndexBuffer(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, std::uint32_t bytes,
                             bool use32)
    : MemIndexBuffer(std::move(t), bytes, use32), gl_(std::move(gl)) {
    if (!gl_->current()) return;
    glGenBuffers(1, &name_);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, bytes_.size(), bytes_.data(), GL_STATIC_DRAW);
}

GlIndexBuffer::~GlIndexBuffer() {
    if (name_ && gl_->current()) {
        glDeleteBuffers(1, &name_);
        ++gl_->deletions;
    }
}

// Scans part of the indices for the largest: 3, 7, 5 gives 7, and an empty range gives 0. The
// range must lie inside the buffer, as it is not checked here.
std::uint32_t GlIndexBuffer::maxIndexIn(std::uint32_t first, std::uint32_t count) const {
    std::uint32_t m = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t v = index(first + i);
        if (v > m) m = v;
    }
    return m;
}

void GlIndexBuffer::onUnlock() {
    // Worked out before the early return, so the stored maximum follows the memory copy even when
    // there is no GL buffer to update.
    maxIndex_ = maxIndexIn(0, indexCount());
    if (!name_ || !gl_->current()) return;
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, bytes_.size(), bytes_.data(), GL_STATIC_DRAW);
}

namespace {

struct GlFormat {
    GLint internal;
    GLenum format, type;
};

GlFormat glFormatOf(Format f) {
    switch (f) {
        case Format::R32F: return {GL_R32F, GL_RED, GL_FLOAT};
        default: return {GL_RGBA8, kGlTexelFormat, GL_UNSIGNED_BYTE};
    }
}

// The texels of a level as this GL takes them: as they are, or (ES) with red and blue exchanged and an
// X8 format's alpha made opaque, which ES cannot swizzle.
const void* texelsForGl(const std::vector<std::uint8_t>& texels, Format format, std::vector<std::uint8_t>& scratch) {
    // The pointer returned refers either to the level's own bytes or to `scratch`, so both must
    // stay alive and unchanged until GL has read them. On ES an X8R8G8B8 texel of bytes 10, 20,
    // 30, 0 becomes 30, 20, 10, 255.
    if (!kGlEs || format == Format::R32F) return texels.data();
    scratch.assign(texels.begin(), texels.end());
    const bool opaque = format == Format::X8R8G8B8;
    for (std::size_t i = 0; i + 3 < scratch.size(); i += 4) {
        std::swap(scratch[i], scratch[i + 2]);
        if (opaque) scratch[i + 3] = 0xFF;
    }
    return scratch.data();
}

}  // namespace

GlTexture::GlTexture(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, std::uint32_t width,
                     std::uint32_t height, std::uint32_t levels, Format format, bool renderTarget)
    : MemTexture(std::move(t), width, height, levels, format, renderTarget), gl_(std::move(gl)) {
    if (!valid() || !gl_->current()) return;
    glGenTextures(1, &name_);
    glActiveTexture(GL_TEXTURE0 + kUploadTextureUnit);
    glBindTexture(GL_TEXTURE_2D, name_);
    const GlFormat f = glFormatOf(format);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::vector<std::uint8_t> scratch;
    for (std::uint32_t i = 0; i < GetLevelCount(); ++i)
        glTexImage2D(GL_TEXTURE_2D, GLint(i), f.internal, GLsizei(levels_[i].width), GLsizei(levels_[i].height), 0,
                     f.format, f.type, texelsForGl(levels_[i].texels, format, scratch));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default maximum level is 1000, which would make a texture with a shortened mip chain
    // incomplete under mipmapped filtering. Three levels set this to 2.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(GetLevelCount() - 1));
    // Direct3D fills the channels a format lacks with 1.
    if (kGlEs) return;
    if (format == Format::X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    if (format == Format::R32F) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
}

GlTexture::~GlTexture() {
    if (name_ && gl_->current()) {
        glDeleteTextures(1, &name_);
        ++gl_->deletions;
    }
}

// Replaces the texels of one level in the storage made by the constructor, whose size and format
// do not change. The other levels are left alone.
void GlTexture::onUnlock(std::uint32_t level) {
    if (!name_ || !gl_->current()) return;
    const GlFormat f = glFormatOf(format_);
    glActiveTexture(GL_TEXTURE0 + kUploadTextureUnit);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::vector<std::uint8_t> scratch;
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(levels_[level].width), GLsizei(levels_[level].height),
                    f.format, f.type, texelsForGl(levels_[level].texels, format_, scratch));
}

Surface* GlTexture::makeSurface(std::uint32_t level) { return new GlSurface(tracker_, this, level); }

// A view of one texture level. It holds a reference so the texture outlives it, and leaves gl_ and
// the renderbuffer unset because the texture owns the GL object.
GlSurface::GlSurface(std::shared_ptr<ResourceTracker> t, GlTexture* texture, std::uint32_t level)
    : RefCounted(std::move(t)), texture_(texture), level_(level) {
    texture_->AddRef();
    texture_->GetLevelDesc(level, desc_);
}

// A surface with storage of its own, a renderbuffer that can be attached to a framebuffer but not
// sampled.
GlSurface::GlSurface(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, SurfaceDesc desc)
    : RefCounted(std::move(t)), gl_(std::move(gl)), desc_(desc) {
    if (!gl_->current()) return;
    glGenRenderbuffers(1, &renderbuffer_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
    // Depth surfaces always carry 8 stencil bits: the stencil passes need them and GL's framebuffers
    // combine depth and stencil most reliably this way.
    const GLenum internal = desc.format == Format::D16 ? GL_DEPTH24_STENCIL8 : GL_RGBA8;
    glRenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(desc.width), GLsizei(desc.height));
}

// Handles both kinds of surface: a texture view gives back its reference, which may destroy the
// texture, and a standalone surface deletes its renderbuffer. gl_ is tested before use because a
// view has none.
GlSurface::~GlSurface() {
    if (texture_) texture_->Release();
    if (renderbuffer_ && gl_ && gl_->current()) {
        glDeleteRenderbuffers(1, &renderbuffer_);
        ++gl_->deletions;
    }
}

}  // namespace qv::gfx
