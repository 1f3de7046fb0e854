/*
 * Implements the working parts of the in-memory buffers, textures, surfaces and vertex
 * declarations. A texture allocates its whole mip chain when constructed; locking hands out a
 * pointer straight into that storage, and unlocking raises a revision number and calls a hook that
 * subclasses may override. A surface made from a texture owns no texels, only a counted reference
 * to that texture.
 */
#include "base/gfx/memory_resources.h"

#include <cstring>

#include "base/gfx/device_state.h"

namespace qv::gfx {

std::uint32_t MemIndexBuffer::index(std::uint32_t i) const {
    if (i >= indexCount()) return 0;
    if (use32_) {
        std::uint32_t v;
        // The storage is an array of bytes, so the value is copied out rather than read through a
        // pointer of another type.
        std::memcpy(&v, bytes_.data() + std::size_t(i) * 4, 4);
        return v;
    }
    std::uint16_t v;
    std::memcpy(&v, bytes_.data() + std::size_t(i) * 2, 2);
    return v;
}

MemSurface::MemSurface(std::shared_ptr<ResourceTracker> t, SurfaceDesc desc)
    : RefCounted(std::move(t)), desc_(desc) {
    texels_.resize(std::size_t(desc.width) * desc.height * bytesPerTexel(desc.format));
}

MemSurface::MemSurface(std::shared_ptr<ResourceTracker> t, MemTexture* texture, std::uint32_t level)
    : RefCounted(std::move(t)), texture_(texture), level_(level) {
    // Paired with the Release in the destructor: the texture lives on while a surface of it is
    // held, even after its creator lets go.
    texture_->AddRef();
    texture_->GetLevelDesc(level, desc_);
}

MemSurface::~MemSurface() {
    if (texture_) texture_->Release();
}

MemTexture::MemTexture(std::shared_ptr<ResourceTracker> t, std::uint32_t width, std::uint32_t height,
                       std::uint32_t levels, Format format, bool renderTarget)
    : RefCounted(t), tracker_(std::move(t)), format_(format), renderTarget_(renderTarget) {
    const std::uint32_t texel = bytesPerTexel(format);
    // Direct3D refuses sizes beyond its limits; 8192 is what the device reports and keeps a bad
    // request from becoming a huge allocation.
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || texel == 0 || format == Format::D16) return;
    const std::uint32_t full = fullMipCount(width, height);
    // The early return above leaves levels_ empty, which valid() reports as failure. Asking for 0
    // levels or too many gives the full chain.
    const std::uint32_t count = (levels == 0 || levels > full) ? full : levels;
    levels_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        TextureLevel& l = levels_[i];
        l.width = width;
        l.height = height;
        l.pitch = width * texel;
        l.texels.assign(std::size_t(l.pitch) * height, 0);
        // Sides halve rounding down and stop at 1, so 8x2 is followed by 4x1, 2x1 and 1x1.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

bool MemTexture::GetLevelDesc(std::uint32_t level, SurfaceDesc& out) const {
    if (level >= levels_.size()) return false;
    out.format = format_;
    out.width = levels_[level].width;
    out.height = levels_[level].height;
    out.renderTarget = renderTarget_;
    return true;
}

bool MemTexture::LockRect(std::uint32_t level, LockedRect& out) {
    if (level >= levels_.size()) return false;
    out.pitch = int(levels_[level].pitch);
    out.bits = levels_[level].texels.data();
    return true;
}

void MemTexture::UnlockRect(std::uint32_t level) {
    if (level >= levels_.size()) return;
    // Raised before the hook, so an override already sees the new revision.
    ++revision_;
    onUnlock(level);
}

Surface* MemTexture::GetSurfaceLevel(std::uint32_t level) {
    if (level >= levels_.size()) return nullptr;
    // The new surface starts with one reference, which the caller must release.
    return makeSurface(level);
}

Surface* MemTexture::makeSurface(std::uint32_t level) { return new MemSurface(tracker_, this, level); }

std::uint32_t declTypeBytes(DeclType type) {
    switch (type) {
        case DeclType::Float2: return 8;
        case DeclType::Float3: return 12;
        case DeclType::Float4: return 16;
        case DeclType::D3DColor: return 4;
        case DeclType::UByte4: return 4;
    }
    return 0;
}

std::uint32_t MemVertexDeclaration::stride() const {
    std::uint32_t end = 0;
    for (const VertexElement& e : elements_) {
        // Elements may come in any order: a Float3 at offset 0 and a D3DColor at 12 end at 12 and
        // 16, giving a stride of 16. Padding after the last element is not counted.
        const std::uint32_t last = e.offset + declTypeBytes(e.type);
        if (last > end) end = last;
    }
    return end;
}

}  // namespace qv::gfx
