#pragma once
// A Device that draws nothing: it keeps the full Direct3D 9 state machine, holds its resources in
// memory and records every call, so render logic can be tested by the exact sequence it issues.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/gfx/state_device.h"

namespace qv::gfx {

struct CallRecord {
    std::string name;                // the Device method, e.g. "SetRenderState"
    std::vector<double> args;        // numeric arguments in call order; enums by their Direct3D value,
                                     // matrices as 16 values row by row, structures field by field
    const void* object = nullptr;    // the resource or user pointer handed over, or the object returned
    std::vector<std::uint8_t> data;  // DrawPrimitiveUP: the vertex bytes it read
    std::shared_ptr<const DeviceState> state;  // draws and Clear: the state in force
    std::string text;                // effect calls: the parameter named ("matWorld"), or the technique
    std::vector<float> programValues;  // draws while an effect pass's program is bound: its values then

    std::uint32_t u(std::size_t i) const { return i < args.size() ? std::uint32_t(std::int64_t(args[i])) : 0; }
    float f(std::size_t i) const { return i < args.size() ? float(args[i]) : 0.0f; }
};

class RecordingDevice : public StateDevice {
public:
    explicit RecordingDevice(std::uint32_t width = 640, std::uint32_t height = 480);
    ~RecordingDevice() override;

    // --- what tests ask ---
    const std::vector<CallRecord>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Stops (false) or resumes recording; state keeps following the calls either way.
    void setRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }
    std::size_t count(std::string_view name) const;
    std::vector<const CallRecord*> named(std::string_view name) const;
    const CallRecord* last(std::string_view name) const;
    // The recorded method names in order.
    std::vector<std::string> names() const;

    // --- what tests arrange ---
    void setCaps(const Caps& caps) { caps_ = caps; }
    void setAdapterDescription(std::string text) { adapter_ = std::move(text); }
    // The next Present reports a lost device; the device then stays lost.
    void loseOnNextPresent() { loseOnPresent_ = true; }
    // Lost at once, as when another application takes the screen.
    void loseNow() { status_ = DeviceStatus::Lost; lostPolls_ = lostPollsSetting_; }
    // How many TestCooperativeLevel calls still report Lost before NotReset (default 0).
    void setLostPolls(int polls) { lostPollsSetting_ = polls; }
    // Whether Reset succeeds (default true).
    void acceptReset(bool accept) { acceptReset_ = accept; }
    void failBeginScene(bool fail) { failBeginScene_ = fail; }
    // Resource creation returns null while set.
    void failCreation(bool fail) { failCreation_ = fail; }
    // The next `times` CreateFor calls fail with `error`, once `succeedFirst` calls have succeeded.
    void failCreateWith(DeviceStatus error, int times = 1, int succeedFirst = 0) {
        createError_ = error, createFailures_ = times, createSuccessesFirst_ = succeedFirst;
    }
    // ResetFor fails with this error while refused (acceptReset(false)); ResetFailed by default.
    void refuseResetWith(DeviceStatus error) { resetError_ = error; }
    // The next Present fails inside the driver.
    void failNextPresentInDriver() { driverFailure_ = true; }
    // ReleaseAll finds objects still held.
    void holdObjectsAtRelease(bool hold) { holdAtRelease_ = hold; }
    // The parameters of the last CreateFor or ResetFor.
    const PresentParameters& lastPresentParameters() const { return lastParameters_; }
    std::uint32_t presentCount() const { return presents_; }
    // Shader programs fail to build, with this compiler text, while set (empty: they build).
    void failShaderPrograms(std::string compilerText) { shaderFailure_ = std::move(compilerText); }
    std::uint32_t resetCount() const { return resets_; }

    // --- Device ---
    void Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) override;
    bool BeginScene() override;
    bool EndScene() override;
    DeviceStatus Present() override;
    DeviceStatus TestCooperativeLevel() override;
    bool Reset() override;
    bool ResetSize(std::uint32_t width, std::uint32_t height) override;
    DeviceStatus CreateFor(const PresentParameters& p) override;
    DeviceStatus ResetFor(const PresentParameters& p) override;
    DeviceStatus ReleaseAll() override;

    void SetRenderState(RenderState state, std::uint32_t value) override;
    void SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) override;
    void SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) override;
    void SetTransform(TransformState state, const Matrix& m) override;
    void SetLight(std::uint32_t index, const Light& light) override;
    void LightEnable(std::uint32_t index, bool enable) override;
    void SetMaterial(const Material& material) override;
    void SetViewport(const Viewport& viewport) override;
    void SetSoftwareVertexProcessing(bool on) override;

    void SetTexture(std::uint32_t stage, Texture* texture) override;
    void SetFVF(std::uint32_t fvf) override;
    void SetVertexDeclaration(VertexDeclaration* decl) override;
    void SetStreamSource(std::uint32_t stream, VertexBuffer* vb, std::uint32_t offset, std::uint32_t stride) override;
    void SetIndices(IndexBuffer* ib) override;
    void DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                         std::uint32_t stride) override;
    void DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
    void DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex,
                              std::uint32_t numVertices, std::uint32_t startIndex,
                              std::uint32_t primitiveCount) override;

    VertexBuffer* CreateVertexBuffer(std::uint32_t bytes, std::uint32_t fvf) override;
    IndexBuffer* CreateIndexBuffer(std::uint32_t bytes, bool use32Bit) override;
    Texture* CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, Format format,
                           bool renderTarget) override;
    Surface* CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format) override;
    VertexDeclaration* CreateVertexDeclaration(const VertexElement* elements, std::uint32_t count) override;
    // Programs are kept, not compiled; effect calls are recorded as "Effect.<call>" with the
    // parameter's name in `text` and the values given in `args`.
    Result CreateShaderProgram(const ShaderProgramDesc& desc, ShaderProgram*& out) override;
    void SetShaderProgram(ShaderProgram* program, std::shared_ptr<const ShaderValues> values) override;
    void NoteEffectCall(std::string_view call, const Resource* effect, std::string_view parameter, const float* values,
                        std::size_t count) override;
    Surface* GetRenderTarget(std::uint32_t index) override;
    void SetRenderTarget(std::uint32_t index, Surface* surface) override;
    Surface* GetDepthStencilSurface() override;
    void SetDepthStencilSurface(Surface* surface) override;

    Caps GetCaps() const override { return caps_; }
    std::string AdapterDescription() const override { return adapter_; }
    // Nothing is drawn, so there is nothing to read back.
    bool ReadBackBuffer(std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) override;

private:
    CallRecord* record(const char* name, std::initializer_list<double> args = {}, const void* object = nullptr);
    void snapshot(CallRecord* r);
    void makeDefaultSurfaces();

    std::vector<CallRecord> calls_;
    bool recording_ = true;
    Caps caps_;
    std::string adapter_ = "RecordingDevice";
    bool loseOnPresent_ = false;
    int lostPollsSetting_ = 0;
    int lostPolls_ = 0;
    bool acceptReset_ = true;
    bool failBeginScene_ = false;
    bool failCreation_ = false;
    DeviceStatus createError_ = DeviceStatus::Ok;
    int createFailures_ = 0;
    int createSuccessesFirst_ = 0;
    DeviceStatus resetError_ = DeviceStatus::ResetFailed;
    bool driverFailure_ = false;
    bool holdAtRelease_ = false;
    std::string shaderFailure_;
    PresentParameters lastParameters_;
    std::uint32_t presents_ = 0;
    std::uint32_t resets_ = 0;
};

}  // namespace qv::gfx
