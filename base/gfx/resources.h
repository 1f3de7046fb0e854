#pragma once
// Device objects, released as Direct3D objects are: the owner calls Release once; the device's
// bindings hold their own references, so a bound object lives until it is unbound.
#include <cstdint>

#include "base/gfx/device_types.h"

namespace qv::gfx {

class Resource {
public:
    virtual ~Resource() = default;
    virtual void AddRef() = 0;
    virtual void Release() = 0;
};

class VertexBuffer : public Resource {
public:
    virtual std::uint32_t size() const = 0;
    // Write-only lock of the whole buffer; Unlock hands the bytes to the device.
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
};

class IndexBuffer : public Resource {
public:
    virtual std::uint32_t size() const = 0;
    virtual bool is32Bit() const = 0;
    virtual void* Lock() = 0;
    virtual void Unlock() = 0;
};

class Surface : public Resource {
public:
    virtual SurfaceDesc GetDesc() const = 0;
};

class Texture : public Resource {
public:
    virtual std::uint32_t GetLevelCount() const = 0;
    virtual bool GetLevelDesc(std::uint32_t level, SurfaceDesc& out) const = 0;
    virtual bool LockRect(std::uint32_t level, LockedRect& out) = 0;
    virtual void UnlockRect(std::uint32_t level) = 0;
    // The surface of a level (render-target textures); the caller releases it.
    virtual Surface* GetSurfaceLevel(std::uint32_t level) = 0;
};

class VertexDeclaration : public Resource {};

}  // namespace qv::gfx
