/*
 * Keeps the whole device state in memory: setters check their arguments and store, getters read
 * back, and nothing is drawn here. Objects are held by reference count, and every change of a held
 * pointer after construction goes through rebind(), except where setDefaultSurfaces() takes over
 * the references made at creation. The back buffer and automatic depth surface are kept apart from
 * the bound target and depth, so resetToDefaults() can bind them again. A subclass supplies those
 * two surfaces and hears of target changes through targetsChanged(). Most setters return nothing,
 * so a refused call shows only as unchanged state.
 */
#include "base/gfx/state_device.h"

namespace qv::gfx {

// The four surface pointers are still null here; the subclass hands over its surfaces later
// through setDefaultSurfaces().
StateDevice::StateDevice(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {
    resetDeviceState(state_, width, height);
}

StateDevice::~StateDevice() {
    // This binds the default surfaces once more, so target_ and depth_ must be released after it.
    // The last two lines give back the creation references. targetsChanged() runs as this class's
    // empty version here, since the subclass is already destroyed.
    resetToDefaults();
    rebind(target_, static_cast<Surface*>(nullptr));
    rebind(depth_, static_cast<Surface*>(nullptr));
    rebind(backBuffer_, static_cast<Surface*>(nullptr));
    rebind(autoDepth_, static_cast<Surface*>(nullptr));
}

void StateDevice::resetToDefaults() {
    // Bindings are released before the state is reset, so each held reference is given back
    // whatever the reset does with the pointers.
    for (Texture*& t : state_.textures) rebind(t, static_cast<Texture*>(nullptr));
    rebind(state_.declaration, static_cast<VertexDeclaration*>(nullptr));
    rebind(state_.stream.buffer, static_cast<VertexBuffer*>(nullptr));
    rebind(state_.indices, static_cast<IndexBuffer*>(nullptr));
    rebind(state_.program, static_cast<ShaderProgram*>(nullptr));
    state_.programValues.reset();
    resetDeviceState(state_, width_, height_);
    // Either default may still be null; rebind() then just drops the old surface.
    rebind(target_, backBuffer_);
    rebind(depth_, autoDepth_);
    targetsChanged();
}

void StateDevice::setDefaultSurfaces(Surface* backBuffer, Surface* depth) {
    // The device keeps the creation reference of both.
    if (backBuffer_) backBuffer_->Release();
    // An old surface that is still bound lives on through the reference in target_ or depth_ until
    // the rebinds below.
    if (autoDepth_) autoDepth_->Release();
    backBuffer_ = backBuffer;
    autoDepth_ = depth;
    // The binding takes a reference of its own, so a back buffer that is also the target is held
    // twice: once in backBuffer_ and once in target_.
    rebind(target_, backBuffer_);
    rebind(depth_, autoDepth_);
    targetsChanged();
}

bool StateDevice::BeginScene() {
    // Scenes do not nest: a second BeginScene without an EndScene returns false and changes
    // nothing.
    if (state_.inScene) return false;
    state_.inScene = true;
    return true;
}

bool StateDevice::EndScene() {
    if (!state_.inScene) return false;
    state_.inScene = false;
    return true;
}

void StateDevice::SetShaderProgram(ShaderProgram* program, std::shared_ptr<const ShaderValues> values) {
    rebind(state_.program, program);
    // The values live only as long as a program is bound; unbinding drops the block even if the
    // caller passed one.
    state_.programValues = program ? std::move(values) : nullptr;
}

void StateDevice::SetRenderState(RenderState s, std::uint32_t value) {
    const auto i = static_cast<std::uint32_t>(s);
    // The cast to unsigned makes one comparison enough. An unknown state is ignored here, and the
    // getter answers 0 for it. The sampler and stage setters follow the same rule.
    if (i < std::uint32_t(kRenderStateCount)) state_.renderStates[i] = value;
}

std::uint32_t StateDevice::GetRenderState(RenderState s) const {
    const auto i = static_cast<std::uint32_t>(s);
    return i < std::uint32_t(kRenderStateCount) ? state_.renderStates[i] : 0;
}

void StateDevice::SetSamplerState(std::uint32_t sampler, SamplerState s, std::uint32_t value) {
    const auto i = static_cast<std::uint32_t>(s);
    if (sampler < kMaxSamplers && i < std::uint32_t(kSamplerStateCount)) state_.samplerStates[sampler][i] = value;
}

std::uint32_t StateDevice::GetSamplerState(std::uint32_t sampler, SamplerState s) const {
    const auto i = static_cast<std::uint32_t>(s);
    return sampler < kMaxSamplers && i < std::uint32_t(kSamplerStateCount) ? state_.samplerStates[sampler][i] : 0;
}

void StateDevice::SetTextureStageState(std::uint32_t stage, TextureStageState s, std::uint32_t value) {
    const auto i = static_cast<std::uint32_t>(s);
    if (stage < kMaxTextureStages && i < std::uint32_t(kTextureStageStateCount)) state_.stageStates[stage][i] = value;
}

std::uint32_t StateDevice::GetTextureStageState(std::uint32_t stage, TextureStageState s) const {
    const auto i = static_cast<std::uint32_t>(s);
    return stage < kMaxTextureStages && i < std::uint32_t(kTextureStageStateCount) ? state_.stageStates[stage][i] : 0;
}

void StateDevice::SetTransform(TransformState s, const Matrix& m) {
    // A negative slot means the transform has no place in the table, and the call is dropped.
    const int slot = transformSlot(s);
    if (slot >= 0) state_.transforms[slot] = m;
}

Matrix StateDevice::GetTransform(TransformState s) const { return state_.transform(s); }

void StateDevice::SetLight(std::uint32_t index, const Light& light) {
    // The limit is tested before the table grows, so a huge index cannot ask for a huge table.
    // Setting light 5 in an empty table makes six entries.
    if (index >= kMaxLightIndex) return;
    if (index >= state_.lights.size()) state_.lights.resize(index + 1);
    // Only the light is replaced; whether it is enabled stays as it was.
    state_.lights[index].light = light;
}

bool StateDevice::GetLight(std::uint32_t index, Light& out) const {
    // `out` is left untouched when the index lies past the table.
    if (index >= state_.lights.size()) return false;
    out = state_.lights[index].light;
    return true;
}

void StateDevice::LightEnable(std::uint32_t index, bool enable) {
    if (index >= kMaxLightIndex) return;
    if (index >= state_.lights.size()) {
        // Enabling a light never set makes the default light at that index, as Direct3D does.
        const std::size_t old = state_.lights.size();
        state_.lights.resize(index + 1);
        // Starts at the old size, so lights already in the table keep their values and any indices
        // skipped over get the default too.
        for (std::size_t i = old; i <= index; ++i) state_.lights[i].light = defaultLight();
    }
    state_.lights[index].enabled = enable;
}

bool StateDevice::GetLightEnable(std::uint32_t index) const {
    return index < state_.lights.size() && state_.lights[index].enabled;
}

void StateDevice::SetMaterial(const Material& material) { state_.material = material; }
Material StateDevice::GetMaterial() const { return state_.material; }

void StateDevice::SetViewport(const Viewport& v) {
    // A viewport reaching outside the current target is refused, as Direct3D refuses it.
    SurfaceDesc d = target_ ? target_->GetDesc() : SurfaceDesc{Format::A8R8G8B8, width_, height_, true};
    // The sum is made in 64 bits: x = 0xFFFFFFFF with a width of 2 would wrap to 1 in 32 bits and
    // pass.
    if (std::uint64_t(v.x) + v.width > d.width || std::uint64_t(v.y) + v.height > d.height) return;
    // Written as a negated condition so that a NaN depth, for which every comparison is false, is
    // refused as well.
    if (!(v.minZ >= 0.0f && v.maxZ <= 1.0f && v.minZ <= v.maxZ)) return;
    state_.viewport = v;
}

Viewport StateDevice::GetViewport() const { return state_.viewport; }

void StateDevice::SetSoftwareVertexProcessing(bool on) { state_.softwareVertexProcessing = on; }

void StateDevice::SetTexture(std::uint32_t stage, Texture* texture) {
    if (stage < kMaxTextureStages) rebind(state_.textures[stage], texture);
}

Texture* StateDevice::GetTexture(std::uint32_t stage) const {
    // Returned without a new reference, unlike GetRenderTarget: the caller must not release it.
    return stage < kMaxTextureStages ? state_.textures[stage] : nullptr;
}

void StateDevice::SetFVF(std::uint32_t fvf) {
    // Setting a format replaces the declaration, as in Direct3D.
    state_.fvf = fvf;
    rebind(state_.declaration, static_cast<VertexDeclaration*>(nullptr));
}

std::uint32_t StateDevice::GetFVF() const { return state_.fvf; }

void StateDevice::SetVertexDeclaration(VertexDeclaration* decl) {
    rebind(state_.declaration, decl);
    // The format and the declaration replace each other: SetFVF drops the declaration, and this
    // clears the format, even when decl is null.
    state_.fvf = 0;
}

void StateDevice::SetStreamSource(std::uint32_t stream, VertexBuffer* vb, std::uint32_t offset,
                                  std::uint32_t stride) {
    if (stream >= kMaxStreams) return;
    rebind(state_.stream.buffer, vb);
    state_.stream.offset = offset;
    state_.stream.stride = stride;
}

void StateDevice::SetIndices(IndexBuffer* ib) { rebind(state_.indices, ib); }

Surface* StateDevice::GetRenderTarget(std::uint32_t index) {
    if (index != 0 || !target_) return nullptr;
    // The caller gets a reference of its own and must release it.
    target_->AddRef();
    return target_;
}

void StateDevice::SetRenderTarget(std::uint32_t index, Surface* surface) {
    // Only target 0; it cannot be null. The viewport becomes the whole new target, as in Direct3D.
    if (index != 0 || !surface || !surface->GetDesc().renderTarget) return;
    rebind(target_, surface);
    const SurfaceDesc d = surface->GetDesc();
    // Overwrites any viewport set earlier, so a caller that wants a smaller one must set it after
    // the target.
    state_.viewport = Viewport{0, 0, d.width, d.height, 0.0f, 1.0f};
    targetsChanged();
}

Surface* StateDevice::GetDepthStencilSurface() {
    if (!depth_) return nullptr;
    depth_->AddRef();
    return depth_;
}

void StateDevice::SetDepthStencilSurface(Surface* surface) {
    // Null is accepted and unbinds the depth surface; any other surface must be D16.
    if (surface && surface->GetDesc().format != Format::D16) return;
    rebind(depth_, surface);
    targetsChanged();
}

// This class only reports status_; changing it is left to the subclass.
DeviceStatus StateDevice::TestCooperativeLevel() { return status_; }

}  // namespace qv::gfx
