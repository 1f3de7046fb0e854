#pragma once
// The Direct3D 9 device subset the renderer calls, with Direct3D 9's meaning and defaults.
// GlDevice draws it on OpenGL 3.3 core; RecordingDevice keeps the same state and records calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/math/math_types.h"
#include "base/result.h"
#include "base/gfx/device_types.h"
#include "base/gfx/display_report.h"
#include "base/gfx/resources.h"
#include "base/gfx/shader_program.h"

namespace qv::gfx {

// Draws the device issued to its driver: calls and the vertices they read.
struct DrawCounts {
    std::uint64_t drawCalls = 0;
    std::uint64_t vertices = 0;
};

class Device {
public:
    virtual ~Device() = default;

    // The draws of the last presented frame (a device that does not count them reports none).
    const DrawCounts& lastFrameDraws() const { return lastFrameDraws_; }

    // Frame
    virtual void Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) = 0;
    // False when the call is out of order (a scene already begun, or none to end).
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual DeviceStatus Present() = 0;
    virtual DeviceStatus TestCooperativeLevel() = 0;
    // Restores a lost device (or applies a new size) and returns every state to its default; false while
    // the device cannot be reset yet. Reset keeps the size (a windowed device takes its window's size).
    virtual bool Reset() = 0;
    virtual bool ResetSize(std::uint32_t width, std::uint32_t height) = 0;
    // The device framework's creation and reset for its chosen settings: Ok, or the code of the failure
    // (the framework falls back or tells the user by it).
    virtual DeviceStatus CreateFor(const PresentParameters& p) {
        return ResetSize(p.width, p.height) ? DeviceStatus::Ok : DeviceStatus::Generic;
    }
    virtual DeviceStatus ResetFor(const PresentParameters& p) {
        return ResetSize(p.width, p.height) ? DeviceStatus::Ok : DeviceStatus::ResetFailed;
    }
    // At window close: NonZeroRefCount when objects of the device are still held.
    virtual DeviceStatus ReleaseAll() { return DeviceStatus::Ok; }

    // States
    virtual void SetRenderState(RenderState state, std::uint32_t value) = 0;
    virtual std::uint32_t GetRenderState(RenderState state) const = 0;
    virtual void SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) = 0;
    virtual std::uint32_t GetSamplerState(std::uint32_t sampler, SamplerState state) const = 0;
    virtual void SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) = 0;
    virtual std::uint32_t GetTextureStageState(std::uint32_t stage, TextureStageState state) const = 0;
    virtual void SetTransform(TransformState state, const Matrix& m) = 0;
    virtual Matrix GetTransform(TransformState state) const = 0;
    virtual void SetLight(std::uint32_t index, const Light& light) = 0;
    // False for an index never set.
    virtual bool GetLight(std::uint32_t index, Light& out) const = 0;
    virtual void LightEnable(std::uint32_t index, bool enable) = 0;
    virtual bool GetLightEnable(std::uint32_t index) const = 0;
    virtual void SetMaterial(const Material& material) = 0;
    virtual Material GetMaterial() const = 0;
    virtual void SetViewport(const Viewport& viewport) = 0;
    virtual Viewport GetViewport() const = 0;
    virtual void SetSoftwareVertexProcessing(bool) = 0;

    // Geometry
    // Bindings hold a reference while bound, as Direct3D's do.
    virtual void SetTexture(std::uint32_t stage, Texture* texture) = 0;
    // The bound texture; no reference is added.
    virtual Texture* GetTexture(std::uint32_t stage) const = 0;
    virtual void SetFVF(std::uint32_t fvf) = 0;
    virtual std::uint32_t GetFVF() const = 0;
    virtual void SetVertexDeclaration(VertexDeclaration* decl) = 0;
    virtual void SetStreamSource(std::uint32_t stream, VertexBuffer* vb, std::uint32_t offset, std::uint32_t stride) = 0;
    virtual void SetIndices(IndexBuffer* ib) = 0;
    virtual void DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                 std::uint32_t stride) = 0;
    virtual void DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
    virtual void DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex,
                                      std::uint32_t numVertices, std::uint32_t startIndex,
                                      std::uint32_t primitiveCount) = 0;

    // Resources (null on failure)
    virtual VertexBuffer* CreateVertexBuffer(std::uint32_t bytes, std::uint32_t fvf) = 0;
    virtual IndexBuffer* CreateIndexBuffer(std::uint32_t bytes, bool use32Bit) = 0;
    // levels 0 = full mip chain
    virtual Texture* CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, Format format,
                                   bool renderTarget) = 0;
    virtual Surface* CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format) = 0;
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexElement* elements, std::uint32_t count) = 0;
    // The current target and depth surfaces; the caller releases what it gets.
    virtual Surface* GetRenderTarget(std::uint32_t index) = 0;
    virtual void SetRenderTarget(std::uint32_t index, Surface* surface) = 0;
    virtual Surface* GetDepthStencilSurface() = 0;
    virtual void SetDepthStencilSurface(Surface* surface) = 0;

    // Shader programs, which effect passes draw with (base/gfx/effect.h). `out` stays null on failure:
    // BadFormat with the compiler's text when the sources do not build, NoDevice when the device runs
    // none.
    virtual Result CreateShaderProgram(const ShaderProgramDesc& desc, ShaderProgram*& out) {
        (void)desc;
        out = nullptr;
        return Result::failure(FailureKind::NoDevice, kNoShaderPrograms);
    }
    // The program every following draw uses in place of the fixed-function one, reading its uniform
    // values from `values` at each draw; null returns to the fixed-function program. The binding holds
    // a reference to both, as other bindings do.
    virtual void SetShaderProgram(ShaderProgram* program, std::shared_ptr<const ShaderValues> values) {}
    virtual ShaderProgram* GetShaderProgram() const { return nullptr; }
    // An effect call (SetMatrixArray, Begin, BeginPass, ...) with the parameter it names and the floats
    // it was given, for a device that keeps a record of what it is asked; others ignore it.
    virtual void NoteEffectCall(std::string_view call, const Resource* effect, std::string_view parameter,
                                const float* values, std::size_t count) {}

    // Information
    virtual Caps GetCaps() const = 0;
    virtual std::string AdapterDescription() const = 0;
    virtual std::uint32_t BackBufferWidth() const = 0;
    virtual std::uint32_t BackBufferHeight() const = 0;
    // The last presented frame as RGBA rows top to bottom (for screenshots); false when unavailable.
    virtual bool ReadBackBuffer(std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) = 0;

protected:
    // A draw of `vertices` vertices reached the driver.
    void countDraw(std::uint32_t vertices) {
        ++frameDraws_.drawCalls;
        frameDraws_.vertices += vertices;
    }
    // At the present: the frame's counts become the last frame's.
    void endFrameDraws() {
        lastFrameDraws_ = frameDraws_;
        frameDraws_ = {};
    }

private:
    DrawCounts frameDraws_, lastFrameDraws_;
};

}  // namespace qv::gfx
