#pragma once
// Device objects kept in memory: the RecordingDevice's objects, and the CPU side that GlDevice's
// objects upload from. Reference counted as Direct3D objects are: created with one reference,
// bindings on the device hold their own, the last Release deletes.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gfx/resources.h"

namespace qv::gfx {

// Counts the live objects of one device; outlives the device while objects remain.
struct ResourceTracker {
    long live = 0;
};

template <class Base>
class RefCounted : public Base {
public:
    explicit RefCounted(std::shared_ptr<ResourceTracker> tracker) : tracker_(std::move(tracker)) {
        if (tracker_) ++tracker_->live;
    }
    ~RefCounted() override {
        if (tracker_) --tracker_->live;
    }
    void AddRef() override { ++refs_; }
    void Release() override {
        if (--refs_ == 0) delete this;
    }
    long refCount() const { return refs_; }

private:
    std::shared_ptr<ResourceTracker> tracker_;
    long refs_ = 1;
};

class MemVertexBuffer : public RefCounted<VertexBuffer> {
public:
    MemVertexBuffer(std::shared_ptr<ResourceTracker> t, std::uint32_t bytes, std::uint32_t fvf)
        : RefCounted(std::move(t)), bytes_(bytes), fvf_(fvf) {}
    std::uint32_t size() const override { return std::uint32_t(bytes_.size()); }
    void* Lock() override { return bytes_.data(); }
    void Unlock() override { onUnlock(); }
    std::uint32_t fvf() const { return fvf_; }
    const std::uint8_t* data() const { return bytes_.data(); }

protected:
    virtual void onUnlock() {}
    std::vector<std::uint8_t> bytes_;
    std::uint32_t fvf_;
};

class MemIndexBuffer : public RefCounted<IndexBuffer> {
public:
    MemIndexBuffer(std::shared_ptr<ResourceTracker> t, std::uint32_t bytes, bool use32)
        : RefCounted(std::move(t)), bytes_(bytes), use32_(use32) {}
    std::uint32_t size() const override { return std::uint32_t(bytes_.size()); }
    bool is32Bit() const override { return use32_; }
    void* Lock() override { return bytes_.data(); }
    void Unlock() override { onUnlock(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint32_t indexCount() const { return size() / (use32_ ? 4u : 2u); }
    // The index at position i (0 past the end).
    std::uint32_t index(std::uint32_t i) const;

protected:
    virtual void onUnlock() {}
    std::vector<std::uint8_t> bytes_;
    bool use32_;
};

struct TextureLevel {
    std::uint32_t width = 0, height = 0, pitch = 0;
    std::vector<std::uint8_t> texels;
};

class MemTexture;

class MemSurface : public RefCounted<Surface> {
public:
    // A stand-alone surface (back buffer, depth-stencil) with its own texels.
    MemSurface(std::shared_ptr<ResourceTracker> t, SurfaceDesc desc);
    // Level `level` of a texture; holds a reference to the texture.
    MemSurface(std::shared_ptr<ResourceTracker> t, MemTexture* texture, std::uint32_t level);
    ~MemSurface() override;
    SurfaceDesc GetDesc() const override { return desc_; }
    MemTexture* texture() const { return texture_; }
    std::uint32_t level() const { return level_; }

private:
    SurfaceDesc desc_;
    MemTexture* texture_ = nullptr;
    std::uint32_t level_ = 0;
    std::vector<std::uint8_t> texels_;
};

class MemTexture : public RefCounted<Texture> {
public:
    // levels 0 = the full chain. Fails (valid() false) for an empty size or a format it cannot hold.
    MemTexture(std::shared_ptr<ResourceTracker> t, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
               Format format, bool renderTarget);
    bool valid() const { return !levels_.empty(); }
    std::uint32_t GetLevelCount() const override { return std::uint32_t(levels_.size()); }
    bool GetLevelDesc(std::uint32_t level, SurfaceDesc& out) const override;
    bool LockRect(std::uint32_t level, LockedRect& out) override;
    void UnlockRect(std::uint32_t level) override;
    Surface* GetSurfaceLevel(std::uint32_t level) override;

    Format format() const { return format_; }
    bool renderTarget() const { return renderTarget_; }
    const TextureLevel& levelData(std::uint32_t level) const { return levels_[level]; }
    TextureLevel& levelData(std::uint32_t level) { return levels_[level]; }
    // Counts unlocks, so users of the texels know when to read them again.
    std::uint64_t revision() const { return revision_; }

protected:
    virtual void onUnlock(std::uint32_t level) {}
    virtual Surface* makeSurface(std::uint32_t level);
    std::shared_ptr<ResourceTracker> tracker_;
    std::vector<TextureLevel> levels_;
    Format format_;
    bool renderTarget_;
    std::uint64_t revision_ = 0;
};

class MemVertexDeclaration : public RefCounted<VertexDeclaration> {
public:
    MemVertexDeclaration(std::shared_ptr<ResourceTracker> t, const VertexElement* e, std::uint32_t count)
        : RefCounted(std::move(t)), elements_(e, e + count) {}
    const std::vector<VertexElement>& elements() const { return elements_; }
    // Bytes per vertex: the end of the furthest element.
    std::uint32_t stride() const;

private:
    std::vector<VertexElement> elements_;
};

std::uint32_t declTypeBytes(DeclType type);

}  // namespace qv::gfx
