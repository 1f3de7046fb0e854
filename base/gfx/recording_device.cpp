/*
 * Logs device calls and applies state changes through StateDevice, so a test can check both the
 * sequence and the state it led to. Setters append a CallRecord and then forward to the base
 * class; creators build the object first, so that the record can hold its pointer. Draws and Clear
 * produce no pixels but attach a copy of the current state. Flags set by tests make creation,
 * reset, BeginScene or Present fail, or drive the lost-device cycle, in which status_ goes from Ok
 * to Lost, to NotReset through polling, and back to Ok through a successful reset.
 */
#include "base/gfx/recording_device.h"

#include <cstring>

namespace qv::gfx {

namespace {

void appendMatrix(std::vector<double>& out, const Matrix& m) {
    for (float v : m.m) out.push_back(v);
}

void appendColor(std::vector<double>& out, const ColorValue& c) {
    out.insert(out.end(), {c.r, c.g, c.b, c.a});
}

}  // namespace

RecordingDevice::RecordingDevice(std::uint32_t width, std::uint32_t height) : StateDevice(width, height) {
    makeDefaultSurfaces();
}

RecordingDevice::~RecordingDevice() = default;

void RecordingDevice::makeDefaultSurfaces() {
    // Both surfaces take their size from the device, so a resize must store the new size before
    // calling this.
    setDefaultSurfaces(new MemSurface(tracker_, SurfaceDesc{Format::X8R8G8B8, BackBufferWidth(), BackBufferHeight(), true}),
                       new MemSurface(tracker_, SurfaceDesc{Format::D16, BackBufferWidth(), BackBufferHeight(), false}));
}

// Returns null while recording is off, so callers that add to the record must test the result. The
// pointer leads into calls_ and holds only until the next record is appended, which may move the
// storage.
CallRecord* RecordingDevice::record(const char* name, std::initializer_list<double> args, const void* object) {
    if (!recording_) return nullptr;
    CallRecord& r = calls_.emplace_back();
    r.name = name;
    r.args.assign(args.begin(), args.end());
    // Only the address is kept and no reference is taken, so a record can outlive its object; use
    // it for comparison.
    r.object = object;
    return &r;
}

void RecordingDevice::snapshot(CallRecord* r) {
    if (!r) return;
    // Each record gets its own copy, so later assignments to state_ do not change what an earlier
    // draw saw. The null test above lets callers pass the result of record() directly.
    r->state = std::make_shared<const DeviceState>(state_);
    // The state reaches these values through a pointer, so the floats themselves are copied. With
    // no program bound the list stays empty.
    if (state_.program && state_.programValues) r->programValues = state_.programValues->floats;
}

std::size_t RecordingDevice::count(std::string_view name) const {
    std::size_t n = 0;
    for (const CallRecord& c : calls_) n += c.name == name ? 1 : 0;
    return n;
}

// The pointers returned lead into calls_, so a further recorded call or clearCalls() can
// invalidate them. Finish with them, or copy the records, before driving the device again.
std::vector<const CallRecord*> RecordingDevice::named(std::string_view name) const {
    std::vector<const CallRecord*> out;
    for (const CallRecord& c : calls_)
        if (c.name == name) out.push_back(&c);
    return out;
}

const CallRecord* RecordingDevice::last(std::string_view name) const {
    // Searches from the newest record back, so the first match is the latest call. Null means no
    // such call was recorded.
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

std::vector<std::string> RecordingDevice::names() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const CallRecord& c : calls_) out.push_back(c.name);
    return out;
}

void RecordingDevice::Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) {
    // A double holds 32-bit integers exactly, so flags and stencil come back unchanged through
    // CallRecord::u.
    snapshot(record("Clear", {double(flags), double(color), z, double(stencil)}));
}

bool RecordingDevice::BeginScene() {
    // Logged before the failure test, so a refused attempt still shows in the sequence, while the
    // base class never sees it.
    record("BeginScene");
    if (failBeginScene_) return false;
    return StateDevice::BeginScene();
}

bool RecordingDevice::EndScene() {
    record("EndScene");
    return StateDevice::EndScene();
}

DeviceStatus RecordingDevice::Present() {
    record("Present");
    // Counts attempts, including those that fail below.
    ++presents_;
    // This failure happens once and leaves status_ alone. It is tested first, so a loss armed for
    // the same Present waits for the next one.
    if (driverFailure_) {
        driverFailure_ = false;
        return DeviceStatus::DriverInternalError;
    }
    // The request is used up only while the device is Ok. loseNow() also reloads the poll counter,
    // and the return below then reports Lost.
    if (status_ == DeviceStatus::Ok && loseOnPresent_) {
        loseOnPresent_ = false;
        loseNow();
    }
    // NotReset is reported as Lost here too; TestCooperativeLevel is the call that tells the two
    // apart.
    return status_ == DeviceStatus::Ok ? DeviceStatus::Ok : DeviceStatus::Lost;
}

DeviceStatus RecordingDevice::TestCooperativeLevel() {
    record("TestCooperativeLevel");
    if (status_ == DeviceStatus::Lost) {
        // With setLostPolls(2) in force at the loss, two calls return Lost and the third moves the
        // device to NotReset and returns that. With 0, the first call already does so.
        if (lostPolls_ > 0) {
            --lostPolls_;
            return DeviceStatus::Lost;
        }
        status_ = DeviceStatus::NotReset;
    }
    return status_;
}

DeviceStatus RecordingDevice::CreateFor(const PresentParameters& p) {
    record("CreateDevice", {double(p.width), double(p.height), p.windowed ? 1.0 : 0.0, double(p.multisampleType),
                            double(static_cast<std::uint32_t>(p.deviceKind))});
    // Stored before the outcome is known, so tests can also read the parameters of a refused
    // attempt.
    lastParameters_ = p;
    // With times 2 and succeedFirst 1, the first call passes this test, the second and third
    // return createError_, and the fourth passes again.
    if (createSuccessesFirst_ > 0) {
        --createSuccessesFirst_;
    } else if (createFailures_ > 0) {
        --createFailures_;
        return createError_;
    }
    if (p.width == 0 || p.height == 0) return DeviceStatus::Generic;
    // ResetSize supplies the new surfaces and default state, but it would also log a "Reset" and
    // raise resets_. Both effects are suppressed, so resetCount() leaves creations out.
    const bool wasRecording = recording_;
    const std::uint32_t resets = resets_;
    recording_ = false;  // the creation is one call, not a reset
    ResetSize(p.width, p.height);
    recording_ = wasRecording;
    resets_ = resets;
    status_ = DeviceStatus::Ok;
    return DeviceStatus::Ok;
}

DeviceStatus RecordingDevice::ResetFor(const PresentParameters& p) {
    lastParameters_ = p;
    // Nothing is logged under this method's own name; the "Reset" record comes from ResetSize.
    // Only the size takes effect, and a refusal for whatever reason, a zero size included, returns
    // resetError_.
    return ResetSize(p.width, p.height) ? DeviceStatus::Ok : resetError_;
}

DeviceStatus RecordingDevice::ReleaseAll() {
    record("ReleaseAll");
    // Releases nothing: the answer depends solely on the flag the test set.
    return holdAtRelease_ ? DeviceStatus::NonZeroRefCount : DeviceStatus::Ok;
}

bool RecordingDevice::Reset() { return ResetSize(BackBufferWidth(), BackBufferHeight()); }

bool RecordingDevice::ResetSize(std::uint32_t width, std::uint32_t height) {
    record("Reset", {double(width), double(height)});
    // A device still lost (not yet ready to be reset) refuses, as does one told to refuse.
    if (status_ == DeviceStatus::Lost && lostPolls_ > 0) return false;
    if (!acceptReset_ || width == 0 || height == 0) {
        // A working device that refuses a reset stays Ok. A lost one whose polls have run out
        // becomes NotReset, so it can be tried again without further polling.
        if (status_ != DeviceStatus::Ok) status_ = DeviceStatus::NotReset;
        return false;
    }
    ++resets_;
    // The size must be stored first, because makeDefaultSurfaces() reads it back to size the new
    // surfaces.
    setBackBufferSize(width, height);
    makeDefaultSurfaces();
    resetToDefaults();
    status_ = DeviceStatus::Ok;
    return true;
}

void RecordingDevice::SetRenderState(RenderState s, std::uint32_t value) {
    record("SetRenderState", {double(static_cast<std::uint32_t>(s)), double(value)});
    StateDevice::SetRenderState(s, value);
}

void RecordingDevice::SetSamplerState(std::uint32_t sampler, SamplerState s, std::uint32_t value) {
    record("SetSamplerState", {double(sampler), double(static_cast<std::uint32_t>(s)), double(value)});
    StateDevice::SetSamplerState(sampler, s, value);
}

void RecordingDevice::SetTextureStageState(std::uint32_t stage, TextureStageState s, std::uint32_t value) {
    record("SetTextureStageState", {double(stage), double(static_cast<std::uint32_t>(s)), double(value)});
    StateDevice::SetTextureStageState(stage, s, value);
}

void RecordingDevice::SetTransform(TransformState s, const Matrix& m) {
    // The matrix follows the transform's number, so args[0] is the state and args[1] to args[16]
    // are the elements.
    if (CallRecord* r = record("SetTransform", {double(static_cast<std::uint32_t>(s))})) appendMatrix(r->args, m);
    StateDevice::SetTransform(s, m);
}

void RecordingDevice::SetLight(std::uint32_t index, const Light& l) {
    // Resulting layout of args: index 0, type 1, diffuse 2-5, specular 6-9, ambient 10-13,
    // position 14-16, direction 17-19, range 20, falloff 21, attenuation 22-24, theta 25, phi 26.
    // Tests address these by position, so the order must hold.
    if (CallRecord* r = record("SetLight", {double(index), double(static_cast<std::uint32_t>(l.type))})) {
        appendColor(r->args, l.diffuse);
        appendColor(r->args, l.specular);
        appendColor(r->args, l.ambient);
        r->args.insert(r->args.end(), {l.position[0], l.position[1], l.position[2], l.direction[0], l.direction[1],
                                       l.direction[2], l.range, l.falloff, l.attenuation0, l.attenuation1,
                                       l.attenuation2, l.theta, l.phi});
    }
    StateDevice::SetLight(index, l);
}

void RecordingDevice::LightEnable(std::uint32_t index, bool enable) {
    record("LightEnable", {double(index), enable ? 1.0 : 0.0});
    StateDevice::LightEnable(index, enable);
}

void RecordingDevice::SetMaterial(const Material& m) {
    // Ambient comes before specular here, unlike in SetLight: diffuse 0-3, ambient 4-7, specular
    // 8-11, emissive 12-15, power 16.
    if (CallRecord* r = record("SetMaterial")) {
        appendColor(r->args, m.diffuse);
        appendColor(r->args, m.ambient);
        appendColor(r->args, m.specular);
        appendColor(r->args, m.emissive);
        r->args.push_back(m.power);
    }
    StateDevice::SetMaterial(m);
}

void RecordingDevice::SetViewport(const Viewport& v) {
    record("SetViewport", {double(v.x), double(v.y), double(v.width), double(v.height), v.minZ, v.maxZ});
    StateDevice::SetViewport(v);
}

void RecordingDevice::SetSoftwareVertexProcessing(bool on) {
    record("SetSoftwareVertexProcessing", {on ? 1.0 : 0.0});
    StateDevice::SetSoftwareVertexProcessing(on);
}

void RecordingDevice::SetTexture(std::uint32_t stage, Texture* texture) {
    record("SetTexture", {double(stage)}, texture);
    StateDevice::SetTexture(stage, texture);
}

void RecordingDevice::SetFVF(std::uint32_t fvf) {
    record("SetFVF", {double(fvf)});
    StateDevice::SetFVF(fvf);
}

void RecordingDevice::SetVertexDeclaration(VertexDeclaration* decl) {
    record("SetVertexDeclaration", {}, decl);
    StateDevice::SetVertexDeclaration(decl);
}

void RecordingDevice::SetStreamSource(std::uint32_t stream, VertexBuffer* vb, std::uint32_t offset,
                                      std::uint32_t stride) {
    record("SetStreamSource", {double(stream), double(offset), double(stride)}, vb);
    StateDevice::SetStreamSource(stream, vb, offset, stride);
}

void RecordingDevice::SetIndices(IndexBuffer* ib) {
    record("SetIndices", {}, ib);
    StateDevice::SetIndices(ib);
}

void RecordingDevice::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                      std::uint32_t stride) {
    CallRecord* r = record("DrawPrimitiveUP", {double(static_cast<std::uint32_t>(type)), double(primitiveCount),
                                               double(stride)}, vertices);
    if (!r) return;
    snapshot(r);
    // Widened before multiplying so that a large draw does not wrap at 32 bits. For 6 vertices of
    // stride 16, 96 bytes are copied, and the caller's array must be at least that long.
    const std::size_t bytes = std::size_t(vertexCountFor(type, primitiveCount)) * stride;
    if (vertices && bytes) {
        const auto* p = static_cast<const std::uint8_t*>(vertices);
        // The bytes are copied because the caller may reuse its array as soon as the draw returns.
        r->data.assign(p, p + bytes);
    }
}

void RecordingDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
    snapshot(record("DrawPrimitive",
                    {double(static_cast<std::uint32_t>(type)), double(startVertex), double(primitiveCount)}));
}

void RecordingDevice::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t minIndex,
                                           std::uint32_t numVertices, std::uint32_t startIndex,
                                           std::uint32_t primitiveCount) {
    // A negative baseVertex is stored as it is: -1 becomes -1.0, which CallRecord::u turns into
    // 4294967295 by way of a 64-bit integer.
    snapshot(record("DrawIndexedPrimitive", {double(static_cast<std::uint32_t>(type)), double(baseVertex),
                                             double(minIndex), double(numVertices), double(startIndex),
                                             double(primitiveCount)}));
}

VertexBuffer* RecordingDevice::CreateVertexBuffer(std::uint32_t bytes, std::uint32_t fvf) {
    VertexBuffer* vb = nullptr;
    // The object starts with one reference, which goes to the caller. A refused creation is still
    // logged, with a null object.
    if (!failCreation_ && bytes > 0) vb = new MemVertexBuffer(tracker_, bytes, fvf);
    record("CreateVertexBuffer", {double(bytes), double(fvf)}, vb);
    return vb;
}

IndexBuffer* RecordingDevice::CreateIndexBuffer(std::uint32_t bytes, bool use32Bit) {
    IndexBuffer* ib = nullptr;
    if (!failCreation_ && bytes > 0) ib = new MemIndexBuffer(tracker_, bytes, use32Bit);
    record("CreateIndexBuffer", {double(bytes), use32Bit ? 1.0 : 0.0}, ib);
    return ib;
}

Texture* RecordingDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                        Format format, bool renderTarget) {
    MemTexture* t = nullptr;
    // Only these formats are accepted for a render target; an ordinary texture skips this test and
    // relies on valid() below.
    const bool targetFormat = format == Format::A8R8G8B8 || format == Format::X8R8G8B8 || format == Format::R32F;
    if (!failCreation_ && (!renderTarget || targetFormat)) {
        // A render target has one level.
        t = new MemTexture(tracker_, width, height, renderTarget ? 1 : levels, format, renderTarget);
        if (!t->valid()) {
            // Drops the only reference, which deletes the failed texture and takes it off the
            // tracker's live count.
            t->Release();
            t = nullptr;
        }
    }
    // Logs the levels as requested, so a render target asked for with 0 shows 0 here although it
    // was built with 1.
    record("CreateTexture", {double(width), double(height), double(levels), double(static_cast<std::uint32_t>(format)),
                             renderTarget ? 1.0 : 0.0}, t);
    return t;
}

Surface* RecordingDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format) {
    Surface* s = nullptr;
    if (!failCreation_ && format == Format::D16 && width > 0 && height > 0 && width <= 8192 && height <= 8192)
        s = new MemSurface(tracker_, SurfaceDesc{format, width, height, false});
    record("CreateDepthStencilSurface", {double(width), double(height), double(static_cast<std::uint32_t>(format))},
           s);
    return s;
}

VertexDeclaration* RecordingDevice::CreateVertexDeclaration(const VertexElement* elements, std::uint32_t count) {
    VertexDeclaration* d = nullptr;
    // The element array is copied, so the caller need not keep it.
    if (!failCreation_ && elements && count > 0) d = new MemVertexDeclaration(tracker_, elements, count);
    record("CreateVertexDeclaration", {double(count)}, d);
    return d;
}

namespace {

// A program the RecordingDevice keeps: its sources, for tests that look at them.
class MemShaderProgram final : public RefCounted<ShaderProgram> {
public:
    // The members are strings of their own, so the program does not depend on the description
    // staying alive.
    MemShaderProgram(std::shared_ptr<ResourceTracker> t, const ShaderProgramDesc& desc)
        : RefCounted(std::move(t)), vertex(desc.vertexSource), fragment(desc.fragmentSource), name(desc.name) {}
    std::string vertex, fragment, name;
};

}  // namespace

Result RecordingDevice::CreateShaderProgram(const ShaderProgramDesc& desc, ShaderProgram*& out) {
    // Cleared first, so either failure leaves the caller with null.
    out = nullptr;
    Result made = Result::success();
    // The compiler text wins when both failure switches are set. Both report BadFormat, so the
    // message is what tells them apart.
    if (!shaderFailure_.empty()) made = Result::failure(FailureKind::BadFormat, shaderFailure_);
    else if (failCreation_) made = Result::failure(FailureKind::BadFormat, "the device refused the program");
    else out = new MemShaderProgram(tracker_, desc);
    CallRecord* r = record("CreateShaderProgram", {}, out);
    if (r) r->text = desc.name;
    return made;
}

void RecordingDevice::SetShaderProgram(ShaderProgram* program, std::shared_ptr<const ShaderValues> values) {
    // The values are not part of this record; they show up in the programValues of later draws.
    record("SetShaderProgram", {}, program);
    StateDevice::SetShaderProgram(program, std::move(values));
}

void RecordingDevice::NoteEffectCall(std::string_view call, const Resource* effect, std::string_view parameter,
                                     const float* values, std::size_t count) {
    // Builds its record by hand because the name is joined at run time and the number of values
    // varies: the call "Begin" is logged as "Effect.Begin". Nothing is forwarded, so the device
    // state does not change.
    if (!recording_) return;
    CallRecord& r = calls_.emplace_back();
    r.name = "Effect.";
    r.name += call;
    r.object = effect;
    r.text = parameter;
    if (values) r.args.assign(values, values + count);
}

Surface* RecordingDevice::GetRenderTarget(std::uint32_t index) {
    // Fetched before logging so that the record can hold the surface returned.
    Surface* s = StateDevice::GetRenderTarget(index);
    record("GetRenderTarget", {double(index)}, s);
    return s;
}

void RecordingDevice::SetRenderTarget(std::uint32_t index, Surface* surface) {
    record("SetRenderTarget", {double(index)}, surface);
    StateDevice::SetRenderTarget(index, surface);
}

Surface* RecordingDevice::GetDepthStencilSurface() {
    Surface* s = StateDevice::GetDepthStencilSurface();
    record("GetDepthStencilSurface", {}, s);
    return s;
}

void RecordingDevice::SetDepthStencilSurface(Surface* surface) {
    record("SetDepthStencilSurface", {}, surface);
    StateDevice::SetDepthStencilSurface(surface);
}

// Leaves the outputs untouched and adds no record.
bool RecordingDevice::ReadBackBuffer(std::uint32_t&, std::uint32_t&, std::vector<std::uint8_t>&) { return false; }

}  // namespace qv::gfx
