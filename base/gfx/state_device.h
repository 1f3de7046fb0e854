#pragma once
// The Direct3D 9 state machine both devices share: every Set/Get call, the light table, the material,
// the bindings (which hold references, as Direct3D's do), render targets and the lost-device cycle.
// GlDevice and RecordingDevice add drawing and resources on top.
#include <memory>

#include "base/gfx/device.h"
#include "base/gfx/device_state.h"
#include "base/gfx/memory_resources.h"

namespace qv::gfx {

class StateDevice : public Device {
public:
    StateDevice(std::uint32_t width, std::uint32_t height);
    ~StateDevice() override;

    bool BeginScene() override;
    bool EndScene() override;

    void SetRenderState(RenderState state, std::uint32_t value) override;
    std::uint32_t GetRenderState(RenderState state) const override;
    void SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) override;
    std::uint32_t GetSamplerState(std::uint32_t sampler, SamplerState state) const override;
    void SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) override;
    std::uint32_t GetTextureStageState(std::uint32_t stage, TextureStageState state) const override;
    void SetTransform(TransformState state, const Matrix& m) override;
    Matrix GetTransform(TransformState state) const override;
    void SetLight(std::uint32_t index, const Light& light) override;
    bool GetLight(std::uint32_t index, Light& out) const override;
    void LightEnable(std::uint32_t index, bool enable) override;
    bool GetLightEnable(std::uint32_t index) const override;
    void SetMaterial(const Material& material) override;
    Material GetMaterial() const override;
    void SetViewport(const Viewport& viewport) override;
    Viewport GetViewport() const override;
    void SetSoftwareVertexProcessing(bool on) override;

    void SetTexture(std::uint32_t stage, Texture* texture) override;
    Texture* GetTexture(std::uint32_t stage) const override;
    void SetFVF(std::uint32_t fvf) override;
    std::uint32_t GetFVF() const override;
    void SetVertexDeclaration(VertexDeclaration* decl) override;
    void SetStreamSource(std::uint32_t stream, VertexBuffer* vb, std::uint32_t offset, std::uint32_t stride) override;
    void SetIndices(IndexBuffer* ib) override;
    void SetShaderProgram(ShaderProgram* program, std::shared_ptr<const ShaderValues> values) override;
    ShaderProgram* GetShaderProgram() const override { return state_.program; }

    Surface* GetRenderTarget(std::uint32_t index) override;
    void SetRenderTarget(std::uint32_t index, Surface* surface) override;
    Surface* GetDepthStencilSurface() override;
    void SetDepthStencilSurface(Surface* surface) override;

    DeviceStatus TestCooperativeLevel() override;
    std::uint32_t BackBufferWidth() const override { return width_; }
    std::uint32_t BackBufferHeight() const override { return height_; }

    const DeviceState& state() const { return state_; }
    // Objects of this device not yet released (by their owners or by the device's bindings).
    long liveResources() const { return tracker_->live; }
    DeviceStatus status() const { return status_; }

protected:
    // Drops every binding and returns all states to their defaults (creation and Reset).
    void resetToDefaults();
    // The device's own back buffer and automatic depth surfaces, made by the subclass.
    void setDefaultSurfaces(Surface* backBuffer, Surface* depth);
    void setBackBufferSize(std::uint32_t width, std::uint32_t height) {
        width_ = width;
        height_ = height;
    }
    Surface* backBuffer() const { return backBuffer_; }
    Surface* autoDepth() const { return autoDepth_; }
    Surface* currentTarget() const { return target_; }
    Surface* currentDepth() const { return depth_; }
    // Called after a binding changed, so a subclass can refresh what it derives from it.
    virtual void targetsChanged() {}

    std::shared_ptr<ResourceTracker> tracker_ = std::make_shared<ResourceTracker>();
    DeviceState state_;
    DeviceStatus status_ = DeviceStatus::Ok;

private:
    std::uint32_t width_, height_;
    Surface* backBuffer_ = nullptr;
    Surface* autoDepth_ = nullptr;
    Surface* target_ = nullptr;
    Surface* depth_ = nullptr;
};

// Replaces a held reference: takes one on `next`, drops the one on `slot`.
template <class T>
void rebind(T*& slot, T* next) {
    if (slot == next) return;
    if (next) next->AddRef();
    if (slot) slot->Release();
    slot = next;
}

}  // namespace qv::gfx
