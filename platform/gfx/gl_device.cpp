#include "platform/gfx/gl_device.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "base/math/d3dx_math.h"
#include "platform/gfx/gl_api.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_program_key.h"
#include "platform/gfx/gl_resources.h"
#include "base/gfx/state_device.h"
#include "base/services.h"
#include "base/window/picture_fit.h"

namespace qv::gfx {

namespace {

// Where each vertex element sits; -1 when the layout lacks it.
struct VertexLayout {
    std::uint32_t size = 0;
    int position = -1, positionComponents = 3;
    int weight = -1, weightComponents = 0;
    int indices = -1;
    int normal = -1, diffuse = -1, specular = -1, tangent = -1;
    // Two sets are kept because the stages sample with two at most; further sets in the vertex
    // data count towards size but get no offset here.
    int tex[2] = {-1, -1};
    int texComponents[2] = {2, 2};
    // Set for positions with four components already in screen space (XYZRHW). makeKey then leaves
    // lighting and vertex blending out of the program key.
    bool pretransformed = false;
    // Identifies the layout inside the key that setAttribs compares. Two layouts that differ must
    // not share an id, or the attribute pointers of the earlier one would stay in use.
    std::uint64_t id = 0;
};

// Walks the FVF bits in the fixed order in which the elements lie in memory, adding each element's
// size to a running offset. Position, normal and one set of two floats give position 0, normal 12,
// tex[0] 24 and a size of 32. Fails when the position bits match no known kind. The layout passed
// in must be freshly constructed, as absent elements are left untouched at -1.
bool layoutFromFvf(std::uint32_t fvf, VertexLayout& l) {
    std::uint32_t off = 0;
    const std::uint32_t pos = fvf & kFvfPositionBits;
    int betas = 0;
    switch (pos) {
        case FvfXyz: l.positionComponents = 3; break;
        case FvfXyzrhw: l.positionComponents = 4; l.pretransformed = true; break;
        case FvfXyzB1: betas = 1; break;
        case FvfXyzB2: betas = 2; break;
        case FvfXyzB3: betas = 3; break;
        case FvfXyzB4: betas = 4; break;
        case FvfXyzB5: betas = 5; break;
        default: return false;
    }
    l.position = 0;
    off = l.positionComponents * 4;
    if (betas > 0) {
        l.positionComponents = 3;
        off = 12;
        const bool ubyteIndices = (fvf & FvfLastBetaUByte4) != 0;
        // With the UBYTE4 flag the last beta holds four packed matrix indices instead of a weight.
        // XyzB4 with the flag has three weights at offset 12, indices at 12 + 12 = 24, and the
        // next element at 28.
        const int weights = ubyteIndices ? betas - 1 : betas;
        if (weights > 0) {
            l.weight = int(off);
            // A GL attribute has four components at most, so a fifth weight is not passed on. The
            // offset below still advances by the full number of weights, so what follows stays in
            // place.
            l.weightComponents = weights > 4 ? 4 : weights;
        }
        off += 4 * std::uint32_t(weights);
        if (ubyteIndices) {
            l.indices = int(off);
            off += 4;
        }
    }
    if (fvf & FvfNormal) {
        l.normal = int(off);
        off += 12;
    }
    // A per-vertex point size is stepped over without being recorded; its four bytes must still be
    // counted or the colours and texture coordinates after it would be read from the wrong place.
    if (fvf & FvfPSize) off += 4;
    if (fvf & FvfDiffuse) {
        l.diffuse = int(off);
        off += 4;
    }
    if (fvf & FvfSpecular) {
        l.specular = int(off);
        off += 4;
    }
    const std::uint32_t sets = fvfTexCount(fvf);
    for (std::uint32_t i = 0; i < sets && i < kFvfMaxTexCoordSets; ++i) {
        const int n = int(fvfTexCoordFloats(fvf, i));
        // Sets past the second are not sampled but still move the offset, because size has to
        // cover the whole vertex.
        if (i < 2) {
            l.tex[i] = int(off);
            l.texComponents[i] = n;
        }
        off += 4 * std::uint32_t(n);
    }
    l.size = off;
    l.id = fvf;
    return true;
}

bool layoutFromDeclaration(const MemVertexDeclaration& d, std::uint64_t serial, VertexLayout& l) {
    for (const VertexElement& e : d.elements()) {
        const int n = e.type == DeclType::Float2 ? 2 : e.type == DeclType::Float3 ? 3 : e.type == DeclType::Float4 ? 4 : 1;
        switch (e.usage) {
            case DeclUsage::Position:
                if (e.type == DeclType::Float3 || e.type == DeclType::Float4) {
                    l.position = e.offset;
                    l.positionComponents = n;
                }
                break;
            case DeclUsage::Normal:
                if (e.type == DeclType::Float3) l.normal = e.offset;
                break;
            case DeclUsage::TexCoord:
                if (e.usageIndex < 2 && (n >= 1 && e.type != DeclType::D3DColor && e.type != DeclType::UByte4)) {
                    l.tex[e.usageIndex] = e.offset;
                    l.texComponents[e.usageIndex] = n;
                }
                break;
            case DeclUsage::Color:
                if (e.type == DeclType::D3DColor) (e.usageIndex == 0 ? l.diffuse : l.specular) = e.offset;
                break;
            case DeclUsage::BlendWeight:
                if (e.type != DeclType::D3DColor && e.type != DeclType::UByte4) {
                    l.weight = e.offset;
                    l.weightComponents = n;
                }
                break;
            case DeclUsage::BlendIndices:
                if (e.type == DeclType::UByte4) l.indices = e.offset;
                break;
            case DeclUsage::Tangent:
                if (e.type == DeclType::Float3 && e.usageIndex == 0) l.tangent = e.offset;  // for effect programs
                break;
            default: break;
        }
    }
    l.size = d.stride();
    l.id = (1ull << 40) + serial;
    return l.position >= 0;
}

GLenum glMode(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::PointList: return GL_POINTS;
        case PrimitiveType::LineList: return GL_LINES;
        case PrimitiveType::LineStrip: return GL_LINE_STRIP;
        case PrimitiveType::TriangleList: return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    // Reached for a value outside the enumeration, which a cast could produce.
    return GL_TRIANGLES;
}

// A value without a case of its own compares as GL_ALWAYS, so an unset or odd function lets
// fragments through.
GLenum glCompare(std::uint32_t c) {
    switch (c) {
        case CmpNever: return GL_NEVER;
        case CmpLess: return GL_LESS;
        case CmpEqual: return GL_EQUAL;
        case CmpLessEqual: return GL_LEQUAL;
        case CmpGreater: return GL_GREATER;
        case CmpNotEqual: return GL_NOTEQUAL;
        case CmpGreaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum glStencilOpOf(std::uint32_t op) {
    switch (op) {
        case StencilZero: return GL_ZERO;
        case StencilReplace: return GL_REPLACE;
        case StencilIncrSat: return GL_INCR;
        case StencilDecrSat: return GL_DECR;
        case StencilInvert: return GL_INVERT;
        case StencilIncr: return GL_INCR_WRAP;
        case StencilDecr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

// The two "both" source factors have no case here and fall to GL_ONE; applyRaster spots them by
// the raw state value and replaces source and destination together.
GLenum glBlendFactor(std::uint32_t b) {
    switch (b) {
        case BlendZero: return GL_ZERO;
        case BlendOne: return GL_ONE;
        case BlendSrcColor: return GL_SRC_COLOR;
        case BlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendSrcAlpha: return GL_SRC_ALPHA;
        case BlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendDestAlpha: return GL_DST_ALPHA;
        case BlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendDestColor: return GL_DST_COLOR;
        case BlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        case BlendBlendFactor: return GL_CONSTANT_COLOR;
        case BlendInvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ONE;
    }
}

GLenum glBlendEquationOf(std::uint32_t op) {
    switch (op) {
        case BlendOpSubtract: return GL_FUNC_SUBTRACT;
        case BlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOpMin: return GL_MIN;
        case BlendOpMax: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

// Mirror-once is mapped to edge clamping, and an unlisted value repeats.
GLint glAddress(std::uint32_t a) {
    switch (a) {
        case AddressMirror: return GL_MIRRORED_REPEAT;
        case AddressClamp: return GL_CLAMP_TO_EDGE;
        case AddressBorder: return GL_CLAMP_TO_BORDER;
        case AddressMirrorOnce: return GL_CLAMP_TO_EDGE;
        default: return GL_REPEAT;
    }
}

// Unpacks a colour stored as 0xAARRGGBB into r, g, b, a between 0 and 1. For 0xFF804020 the result
// is about 0.502, 0.251, 0.125 and exactly 1.
void colorToFloats(Color c, float out[4]) {
    out[0] = float((c >> 16) & 0xFF) / 255.0f;
    out[1] = float((c >> 8) & 0xFF) / 255.0f;
    out[2] = float(c & 0xFF) / 255.0f;
    out[3] = float((c >> 24) & 0xFF) / 255.0f;
}

// Normals go through the inverse transpose of the upper 3 x 3 (row-major result).
void normalMatrix(const Matrix& m, float out[9]) {
    const float a = m.m[0], b = m.m[1], c = m.m[2], d = m.m[4], e = m.m[5], f = m.m[6], g = m.m[8], h = m.m[9],
                i = m.m[10];
    // Cofactors of the first row. They serve twice: expanded along that row they give the
    // determinant, and scaled they are the first row of the result.
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    // A matrix that flattens space has no inverse. Zero normals are returned then, which keeps
    // infinities and NaNs out of the uniforms.
    if (det == 0.0f || !std::isfinite(det)) {
        std::memset(out, 0, 9 * sizeof(float));
        return;
    }
    // For a uniform scale of 2, A is 4 and the determinant 8, so out[0] is 4 / 8 = 0.5: the normal
    // matrix shrinks by what the world matrix stretches.
    const float s = 1.0f / det;
    // The inverse transposed is the cofactor matrix over the determinant.
    out[0] = A * s;
    out[1] = B * s;
    out[2] = C * s;
    out[3] = -(b * i - c * h) * s;
    out[4] = (a * i - c * g) * s;
    out[5] = -(a * h - b * g) * s;
    out[6] = (b * f - c * e) * s;
    out[7] = -(a * f - c * d) * s;
    out[8] = (a * e - b * d) * s;
}

// A fixed-function program and its uniform locations. A location stays -1 when the linked program
// lacks the uniform, and GL ignores uniform calls at -1, so most uploads need no test. An id of 0
// marks a key whose build failed.
struct Program {
    GLuint id = 0;
    GLint worldView = -1, normalMat = -1, proj = -1, viewport = -1, pixelOffset = -1, texMat = -1, pointSize = -1;
    GLint lightCount = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1, lightPos = -1, lightDir = -1,
          lightAtt = -1, lightSpot = -1;
    GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1, globalAmbient = -1;
    GLint tfactor = -1, alphaRef = -1;
    // True when the key asks for vertex blending; uploadUniforms then sends four world matrices
    // instead of one.
    bool blend = false;
    // The counter of each uniform group at this program's last upload. Uniform values live in the
    // GL program object, so each program has to track this for itself. The device's counters start
    // at 1, so the zeros make the first use upload.
    std::uint64_t seen[6] = {0, 0, 0, 0, 0, 0};
};

// Uniform groups, each with a change counter: world-view, viewport, lights and material, the few
// render states read by shaders, projection, texture matrices.
enum Group { kTransforms = 0, kViewport = 1, kLights = 2, kMisc = 3, kProjection = 4, kTexture = 5, kGroupCount = 6 };

// The GL values last set, so that a draw only issues what changed. ~0 means unknown.
struct GlShadow {
    GLuint program = ~0u, arrayBuffer = ~0u, elementBuffer = ~0u, framebuffer = ~0u;
    GLuint texture[2] = {~0u, ~0u};
    int cull = -1, polygonMode = -1, depthTest = -1, depthMask = -1, stencilTest = -1, blend = -1;
    GLenum depthFunc = ~0u;
    GLenum stencilFunc = ~0u;
    GLint stencilRef = -1;
    GLuint stencilMask = 0, stencilWriteMask = 0;
    // Zero is a valid stencil mask, so the masks have no value that could mean unknown; this flag
    // says whether the stored function, reference and masks can be compared at all.
    bool stencilMasksKnown = false;
    GLenum stencilOps[3] = {~0u, ~0u, ~0u};
    GLenum blendSrc = ~0u, blendDst = ~0u, blendEq = ~0u;
    int colorMask = -1;
    GLint viewport[4] = {-1, -1, -1, -1};
    float depthRange[2] = {-1, -1};
    // Buffer name with stride in the high half, layout id, and base offset of the attribute
    // pointers now set. Overwriting the first word with ~0 is enough to force them to be set
    // again.
    std::uint64_t attribKey[3] = {~0ull, ~0ull, ~0ull};
    std::uint32_t sampler[2][7] = {};
    // Sampler values of zero can be real, so a separate flag tells whether the stored block means
    // anything.
    bool samplerKnown[2] = {false, false};
};

// Texture parameters of effect passes use the units from here on (0 and 1 are the stages, 7 uploads).
constexpr GLuint kFirstEffectTextureUnit = 8;

// An effect pass's program: its uniforms' locations in the order of the effect's value block, and a
// sampler object for each texture parameter.
class GlShaderProgram final : public RefCounted<ShaderProgram> {
public:
    GlShaderProgram(std::shared_ptr<ResourceTracker> t, std::shared_ptr<GlShared> gl, GLuint id)
        : RefCounted(std::move(t)), gl_(std::move(gl)), id_(id) {}
    // Deletes the GL objects when the shared state still has a current context; after the device
    // is gone it has none, and the names are simply dropped with it. Counting the deletion makes
    // the device forget its record of bindings at the next draw, because GL may hand a freed name
    // to a new object and a comparison by name would then wrongly match.
    ~GlShaderProgram() override {
        if (!gl_->current()) return;
        if (!samplers.empty()) glDeleteSamplers(GLsizei(samplers.size()), samplers.data());
        if (id_) glDeleteProgram(id_);
        ++gl_->deletions;
    }
    GLuint id() const { return id_; }

    std::vector<GLint> locations;  // per uniform of the layout; -1 when the program does not read it
    std::vector<GLuint> samplers;  // per texture uniform of the layout
    std::vector<std::uint32_t> samplerTextures;  // the texture each of those reads (a sampler may share one)
    GLint viewport = -1, pixelOffset = -1, pretransformed = -1;
    int pretransformedSet = -1;
    const ShaderValues* uploadedFrom = nullptr;
    std::uint64_t uploadedGeneration = 0;
    std::uint64_t viewportSeen = 0;

private:
    std::shared_ptr<GlShared> gl_;
    GLuint id_;
};

class GlDevice final : public StateDevice {
public:
    GlDevice(std::unique_ptr<GlContext> context, std::uint32_t width, std::uint32_t height, bool windowed, LogSink* log)
        : StateDevice(width, height), context_(std::move(context)), windowed_(windowed), log_(log) {
        shared_->context = context_.get();
    }

    // The order matters: the context is made current, bound resources and default surfaces are
    // released while GL can still delete them, and then the device's own names go. The shared
    // pointer to the context is cleared last, so resources that the application still holds find
    // no context and make no GL calls when they are released later.
    ~GlDevice() override {
        context_->makeCurrent();
        // Release bindings and the default surfaces while GL is still here.
        resetToDefaults();
        setDefaultSurfaces(nullptr, nullptr);
        for (auto& [key, p] : programs_)
            if (p.id) glDeleteProgram(p.id);
        GLuint fbos[] = {backFbo_, frontFbo_, targetFbo_};
        glDeleteFramebuffers(3, fbos);
        if (frontColor_) glDeleteRenderbuffers(1, &frontColor_);
        glDeleteBuffers(1, &streamVbo_);
        if (white_) glDeleteTextures(1, &white_);
        glDeleteSamplers(2, samplers_);
        glDeleteVertexArrays(1, &vao_);
        shared_->context = nullptr;
    }

    Result init() {
        context_->makeCurrent();
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        adapter_ = renderer ? renderer : "OpenGL";
        if (glCoreVersion() < 33)
            return Result::failure(FailureKind::NoDevice, "OpenGL 3.3 is not available (" + adapter_ + ")");
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &streamVbo_);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
        streamCapacity_ = 4u << 20;
        glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
        shadow_.arrayBuffer = streamVbo_;
        glGenSamplers(2, samplers_);
        glBindSampler(0, samplers_[0]);
        glBindSampler(1, samplers_[1]);
        glGenFramebuffers(1, &backFbo_);
        glGenFramebuffers(1, &frontFbo_);
        glGenFramebuffers(1, &targetFbo_);
#ifndef QV_GL_ES
        // ES sizes points in the shader always; which vertex gives a flat colour is the context's (the
        // page's asks the browser for the first).
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        glEnable(GL_PROGRAM_POINT_SIZE);
#endif
        glFrontFace(GL_CCW);
        // Values a vertex without the element reads: opaque white diffuse, no specular.
        glVertexAttrib4f(kAttribDiffuse, 1, 1, 1, 1);
        glVertexAttrib4f(kAttribSpecular, 0, 0, 0, 0);
        glVertexAttrib4f(kAttribNormal, 0, 0, 0, 0);
        glVertexAttrib4f(kAttribWeight, 0, 0, 0, 0);
        glVertexAttrib4f(kAttribIndices, 0, 0, 0, 0);
        glVertexAttrib4f(kAttribTex0, 0, 0, 0, 1);
        glVertexAttrib4f(kAttribTex1, 0, 0, 0, 1);
        glVertexAttrib4f(kAttribTangent, 0, 0, 0, 0);
        if (!makeBackBuffer(BackBufferWidth(), BackBufferHeight()))
            return Result::failure(FailureKind::NoDevice, "the back buffer framebuffer is incomplete");
        return Result::success();
    }

    std::size_t programCount() const { return programs_.size(); }

    // --- states that feed uniforms: note the change ---
    void SetTransform(TransformState s, const Matrix& m) override {
        // The base class stores the matrix first; then the counter of the group that depends on it
        // moves. Nothing is computed here, so setting a matrix many times between draws costs one
        // derivation at the next draw.
        StateDevice::SetTransform(s, m);
        const int slot = transformSlot(s);
        if (slot == kProjectionSlot)
            ++gen_[kProjection];
        else if (slot >= kFirstTextureSlot && slot < kFirstTextureSlot + kTextureSlotCount)
            ++gen_[kTexture];
        else if (slot >= 0)
            ++gen_[kTransforms];
        // Light positions and directions are uploaded in view space, so a new view matrix makes
        // the lights stale as well.
        if (s == TransformState::View) ++gen_[kLights];
    }
    void SetLight(std::uint32_t index, const Light& l) override {
        StateDevice::SetLight(index, l);
        ++gen_[kLights];
    }
    void LightEnable(std::uint32_t index, bool on) override {
        StateDevice::LightEnable(index, on);
        ++gen_[kLights];
    }
    void SetMaterial(const Material& m) override {
        StateDevice::SetMaterial(m);
        ++gen_[kLights];
    }
    void SetViewport(const Viewport& v) override {
        StateDevice::SetViewport(v);
        ++gen_[kViewport];
    }
    // The states counted here feed uniforms. The others need no counter, since makeKey and
    // applyRaster read them afresh at each draw.
    void SetRenderState(RenderState s, std::uint32_t value) override {
        StateDevice::SetRenderState(s, value);
        switch (s) {
            case RenderState::Ambient: ++gen_[kLights]; break;
            case RenderState::TextureFactor:
            case RenderState::AlphaRef:
            case RenderState::PointSize: ++gen_[kMisc]; break;
            default: break;
        }
    }
    void SetVertexDeclaration(VertexDeclaration* decl) override {
        StateDevice::SetVertexDeclaration(decl);
        // The declaration is translated once here and the result is kept until the next one is
        // set. With an unusable declaration the flag stays false, currentLayout returns null and
        // draws are skipped. A new serial each time makes setAttribs set the pointers again.
        declValid_ = false;
        if (auto* d = dynamic_cast<MemVertexDeclaration*>(decl)) {
            declLayout_ = VertexLayout{};
            declValid_ = layoutFromDeclaration(*d, ++declSerial_, declLayout_);
        }
    }

    // --- frame ---
    void Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) override {
        context_->makeCurrent();
        // With targets that do not form a complete framebuffer there is nothing to clear.
        if (!bindTargets()) return;
        applyViewport();
        GLbitfield mask = 0;
        if (flags & ClearTarget) {
            float c[4];
            colorToFloats(color, c);
            glClearColor(c[0], c[1], c[2], c[3]);
            // glClear obeys the write masks, but a Direct3D clear does not, so the masks are
            // opened here. The record is updated with them, and the next draw puts the
            // application's own masks back.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            shadow_.colorMask = 0xF;
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if ((flags & ClearZBuffer) && currentDepth()) {
            // The depth is clamped to 0..1; fmax with a NaN returns the other operand, so a NaN
            // clears to 0.
            glClearDepth(std::fmin(std::fmax(z, 0.0f), 1.0f));
            glDepthMask(GL_TRUE);
            shadow_.depthMask = 1;
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if ((flags & ClearStencil) && currentDepth()) {
            glClearStencil(GLint(stencil & 0xFF));
            glStencilMask(0xFF);
            // Just the write mask was changed, but dropping the flag makes applyRaster set the
            // function and both masks again at the next draw that uses stencil.
            shadow_.stencilMasksKnown = false;
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        if (!mask) return;
        // Direct3D clears the viewport only.
        const Viewport& v = state_.viewport;
        // The scissor test is on for this one call. Left on, it would also cut the framebuffer
        // blits in Present and showFront.
        glEnable(GL_SCISSOR_TEST);
        glScissor(GLint(v.x), GLint(v.y), GLsizei(v.width), GLsizei(v.height));
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
    }

    // Copies the back framebuffer to the front one, lets the frame overlay draw into that copy,
    // and shows it when there is a window. The back buffer itself keeps the application's picture,
    // without overlays. Since the framebuffer bindings have been changed, the targets are marked
    // dirty so that the next draw or clear binds them again.
    DeviceStatus Present() override {
        context_->makeCurrent();
        const GLint w = GLint(BackBufferWidth()), h = GLint(BackBufferHeight());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frontFbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        endFrameDraws();
        if (frameOverlay_) drawFrameOverlay(w, h);
        if (windowed_) showFront(w, h);
        shadow_.framebuffer = ~0u;
        targetsDirty_ = true;
        // From here on the front framebuffer holds a real frame, which ReadBackBuffer and
        // showLastFrame require.
        presented_ = true;
        return DeviceStatus::Ok;
    }

    // An overlay drawn into the presented frame itself (so the read-back holds it): the front
    // framebuffer bound, its rows top first.
    void drawFrameOverlay(GLint w, GLint h) {
        glBindFramebuffer(GL_FRAMEBUFFER, frontFbo_);
        glViewport(0, 0, w, h);
        frameOverlay_->drawIntoFrame(w, h);
        renewGlRecord();
    }

    // The overlays leave GL as they found it, but our record of GL is renewed anyway.
    void renewGlRecord() {
        // A default-constructed record matches no real value, so the next draw sets everything
        // again. The vertex array and stream buffer are bound at once because the draws rely on
        // the former and the record names the latter.
        shadow_ = GlShadow{};
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
        shadow_.arrayBuffer = streamVbo_;
        for (auto& g : gen_) ++g;
        shadow_.framebuffer = ~0u;
        targetsDirty_ = true;
    }

    // The presented frame in the window below the overlay's strip and left of its side panels, whole
    // at its own shape with black bars around it (full screen on a screen of another shape), the
    // overlay over it, then the swap.
    void showFront(GLint w, GLint h) {
        int ww = w, wh = h;
        context_->windowSize(ww, wh);
        const int inset = overlay_ ? std::clamp(overlay_->topInset(), 0, wh) : 0;
        const int side = overlay_ ? std::clamp(overlay_->sideInset(), 0, ww) : 0;
        const int ch = wh - inset, cw = ww - side;
        const PictureRect r = fitPicture(cw, ch, w, h);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (r.width != cw || r.height != ch) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, cw, ch);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            shadow_ = GlShadow{};
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frontFbo_);
        // Row 0 of our frame is the top; the window's row 0 is the bottom.
        const int x0 = r.x, x1 = r.x + r.width, top = ch - r.y, bottom = ch - r.y - r.height;
        glBlitFramebuffer(0, 0, w, h, x0, top, x1, bottom, GL_COLOR_BUFFER_BIT,
                          r.width == w && r.height == h ? GL_NEAREST : GL_LINEAR);
        if (overlay_) {
            glViewport(0, 0, ww, wh);
            overlay_->draw(ww, wh);
            // The overlay's drawing leaves GL as it found it, but our record of GL is renewed anyway.
            shadow_ = GlShadow{};
            glBindVertexArray(vao_);
            glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
            shadow_.arrayBuffer = streamVbo_;
            for (auto& g : gen_) ++g;
        }
        context_->swap();
        shadow_.framebuffer = ~0u;
        targetsDirty_ = true;
    }

    // Shows the front framebuffer again without a new Present, for instance after the window was
    // uncovered. It needs a window and a frame presented since the last reset, and returns false
    // otherwise.
    bool showLastFrame() {
        if (!windowed_ || !presented_) return false;
        context_->makeCurrent();
        showFront(GLint(BackBufferWidth()), GLint(BackBufferHeight()));
        return true;
    }

    void setOverlay(WindowOverlay* overlay) { overlay_ = overlay; }
    void setFrameOverlay(FrameOverlay* overlay) { frameOverlay_ = overlay; }

    std::uint32_t maxSamples() {
        context_->makeCurrent();
        GLint n = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &n);
        return n > 0 ? std::uint32_t(n) : 1u;
    }

    bool Reset() override {
        int w = int(BackBufferWidth()), h = int(BackBufferHeight());
        if (windowed_) context_->windowSize(w, h);
        if (windowed_ && overlay_) h -= std::clamp(overlay_->topInset(), 0, h - 1);
        if (windowed_ && overlay_) w -= std::clamp(overlay_->sideInset(), 0, w - 1);
        return ResetSize(std::uint32_t(w > 0 ? w : 1), std::uint32_t(h > 0 ? h : 1));
    }

    // Replaces the back buffer and returns the device state to its defaults. Sizes of zero or
    // above 8192 are refused before anything changes. Because defaults are restored, the
    // application has to set its states, textures and declaration again.
    bool ResetSize(std::uint32_t width, std::uint32_t height) override {
        if (width == 0 || height == 0 || width > 8192 || height > 8192) return false;
        context_->makeCurrent();
        setBackBufferSize(width, height);
        if (!makeBackBuffer(width, height)) return false;
        // This comes after the new default surfaces are in place, so the defaults refer to them.
        // The record and the counters are renewed below so that nothing derived from the old state
        // is taken as current.
        resetToDefaults();
        shadow_ = GlShadow{};
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
        shadow_.arrayBuffer = streamVbo_;
        for (auto& g : gen_) ++g;
        declValid_ = false;
        // The front framebuffer was recreated along with the back buffer, so there is no frame to
        // read or show until the next Present.
        presented_ = false;
        status_ = DeviceStatus::Ok;
        return true;
    }

    // --- draws ---
    void DrawPrimitiveUP(PrimitiveType type, std::uint32_t count, const void* vertices, std::uint32_t stride) override {
        // Draws from memory the caller owns: the vertices are copied into the stream buffer during
        // the call. Bad arguments make the call do nothing.
        const std::uint32_t n = vertexCountFor(type, count);
        if (!vertices || n == 0 || stride == 0) return;
        const std::uint64_t bytes = std::uint64_t(n) * stride;
        // The product is formed in 64 bits and capped at 256 MiB, so the narrowing to 32 bits
        // below and the doubling in streamUpload cannot overflow.
        if (bytes > (256ull << 20)) return;
        const VertexLayout* layout = currentLayout();
        if (!layout || stride < layout->size) return;
        context_->makeCurrent();
        // Preparation comes before the upload, because it may find that objects were deleted and
        // reset the record of the bound array buffer that streamUpload consults.
        if (!prepare(*layout)) return;
        const std::uint32_t first = streamUpload(vertices, std::uint32_t(bytes), stride);
        // The base stays 0 and the position in the buffer goes into the first vertex instead. A
        // run of draws with the same layout and stride therefore reuses the attribute pointers.
        setAttribs(streamVbo_, *layout, stride, 0);
        glDrawArrays(glMode(type), GLint(first), GLsizei(n));
        countDraw(n);
    }

    void DrawPrimitive(PrimitiveType type, std::uint32_t start, std::uint32_t count) override {
        const std::uint32_t n = vertexCountFor(type, count);
        const StreamBinding& sb = state_.stream;
        auto* vb = dynamic_cast<GlVertexBuffer*>(sb.buffer);
        if (!vb || n == 0 || sb.stride == 0) return;
        const VertexLayout* layout = currentLayout();
        if (!layout || sb.stride < layout->size) return;
        // The sum is taken in 64 bits so that large arguments cannot wrap round. With offset 0,
        // start 4, six vertices and a stride of 24, (4 + 6) * 24 = 240 bytes must lie in the
        // buffer.
        if (std::uint64_t(sb.offset) + (std::uint64_t(start) + n) * sb.stride > vb->size()) return;
        context_->makeCurrent();
        if (!prepare(*layout)) return;
        // An offset that is a whole number of vertices moves into the first vertex, which leaves
        // the attribute pointers as they are. Offset 64 with stride 32 adds 2 to start; offset 70
        // has to go into the pointers.
        const bool aligned = sb.offset % sb.stride == 0;
        setAttribs(vb->name(), *layout, sb.stride, aligned ? 0 : sb.offset);
        glDrawArrays(glMode(type), GLint(start + (aligned ? sb.offset / sb.stride : 0)), GLsizei(n));
        countDraw(n);
    }

    void DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertex, std::uint32_t, std::uint32_t,
                              std::uint32_t startIndex, std::uint32_t count) override {
        const std::uint32_t n = vertexCountFor(type, count);
        const StreamBinding& sb = state_.stream;
        auto* vb = dynamic_cast<GlVertexBuffer*>(sb.buffer);
        auto* ib = dynamic_cast<GlIndexBuffer*>(state_.indices);
        if (!vb || !ib || n == 0 || sb.stride == 0) return;
        const VertexLayout* layout = currentLayout();
        if (!layout || sb.stride < layout->size) return;
        if (std::uint64_t(startIndex) + n > ib->indexCount() || sb.offset > vb->size()) return;
        // Every index the draw reads must name a vertex inside the buffer.
        const std::int64_t available = std::int64_t((vb->size() - sb.offset) / sb.stride);
        if (baseVertex < 0 || baseVertex + std::int64_t(ib->maxIndex()) >= available) {
            if (baseVertex + std::int64_t(ib->maxIndexIn(startIndex, n)) >= available) return;
            if (baseVertex < 0) {
                std::uint32_t lowest = 0xFFFFFFFFu;
                for (std::uint32_t i = 0; i < n; ++i) lowest = std::min(lowest, ib->index(startIndex + i));
                if (baseVertex + std::int64_t(lowest) < 0) return;
            }
        }
        context_->makeCurrent();
        if (!prepare(*layout)) return;
        const std::uint32_t indexBytes = ib->is32Bit() ? 4 : 2;
#ifdef QV_GL_ES
        // ES 3.0 has no base vertex: the attributes start at the base vertex instead.
        const std::int64_t firstByte = std::int64_t(sb.offset) + baseVertex * std::int64_t(sb.stride);
        if (firstByte < 0) return;
        setAttribs(vb->name(), *layout, sb.stride, std::uint32_t(firstByte));
        bindElements(ib->name());
        glDrawElements(glMode(type), GLsizei(n), ib->is32Bit() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(std::uintptr_t(startIndex) * indexBytes));
#else
        const bool aligned = sb.offset % sb.stride == 0;
        setAttribs(vb->name(), *layout, sb.stride, aligned ? 0 : sb.offset);
        bindElements(ib->name());
        const GLint base = GLint(baseVertex + std::int64_t(aligned ? sb.offset / sb.stride : 0));
        glDrawElementsBaseVertex(glMode(type), GLsizei(n), ib->is32Bit() ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(std::uintptr_t(startIndex) * indexBytes), base);
#endif
        countDraw(n);
    }

    void bindElements(GLuint name) {
        if (shadow_.elementBuffer != name) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
            shadow_.elementBuffer = name;
        }
    }

    // --- resources ---
    VertexBuffer* CreateVertexBuffer(std::uint32_t bytes, std::uint32_t fvf) override {
        // Zero bytes or more than 512 MiB are refused with a null result, before GL is involved.
        if (bytes == 0 || bytes > (512u << 20)) return nullptr;
        context_->makeCurrent();
        return new GlVertexBuffer(tracker_, shared_, bytes, fvf);
    }
    IndexBuffer* CreateIndexBuffer(std::uint32_t bytes, bool use32) override {
        if (bytes == 0 || bytes > (512u << 20)) return nullptr;
        context_->makeCurrent();
        return new GlIndexBuffer(tracker_, shared_, bytes, use32);
    }
    Texture* CreateTexture(std::uint32_t w, std::uint32_t h, std::uint32_t levels, Format format,
                           bool renderTarget) override {
        // Render targets are limited to the two 32-bit colour formats and the single-float one.
        const bool targetFormat = format == Format::A8R8G8B8 || format == Format::X8R8G8B8 || format == Format::R32F;
        if (renderTarget && !targetFormat) return nullptr;
        context_->makeCurrent();
        // A render target gets one level whatever the caller asked for.
        auto* t = new GlTexture(tracker_, shared_, w, h, renderTarget ? 1 : levels, format, renderTarget);
        if (!t->valid() || !t->name()) {
            // The object is reference counted, so a failed one is given up through Release rather
            // than delete.
            t->Release();
            return nullptr;
        }
        return t;
    }
    Surface* CreateDepthStencilSurface(std::uint32_t w, std::uint32_t h, Format format) override {
        // D16 is the one depth format offered, with sides from 1 to 8192.
        if (format != Format::D16 || w == 0 || h == 0 || w > 8192 || h > 8192) return nullptr;
        context_->makeCurrent();
        return new GlSurface(tracker_, shared_, SurfaceDesc{format, w, h, false});
    }
    VertexDeclaration* CreateVertexDeclaration(const VertexElement* elements, std::uint32_t count) override {
        if (!elements || count == 0 || count > 64) return nullptr;
        return new MemVertexDeclaration(tracker_, elements, count);
    }

    Result CreateShaderProgram(const ShaderProgramDesc& desc, ShaderProgram*& out) override {
        out = nullptr;
        context_->makeCurrent();
        std::string log;
        GLuint vs = compileWithLog(GL_VERTEX_SHADER, desc.vertexSource, "vertex", log);
        GLuint fs = compileWithLog(GL_FRAGMENT_SHADER, desc.fragmentSource, "fragment", log);
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return Result::failure(FailureKind::BadFormat, log);
        }
        const GLuint id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        glLinkProgram(id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char text[4096];
            glGetProgramInfoLog(id, sizeof text, nullptr, text);
            glDeleteProgram(id);
            return Result::failure(FailureKind::BadFormat, std::string("link: ") + text);
        }
        auto* p = new GlShaderProgram(tracker_, shared_, id);
        glUseProgram(id);
        shadow_.program = id;
        glUniform1i(glGetUniformLocation(id, "qv_Stage0"), 0);
        glUniform1i(glGetUniformLocation(id, "qv_Stage1"), 1);
        p->viewport = glGetUniformLocation(id, "qv_Viewport");
        p->pixelOffset = glGetUniformLocation(id, "qv_PixelOffset");
        p->pretransformed = glGetUniformLocation(id, "qv_Pretransformed");
        if (desc.layout) {
            for (const ShaderUniform& u : desc.layout->uniforms) {
                const GLint loc = glGetUniformLocation(id, u.name.c_str());
                p->locations.push_back(loc);
                if (u.type != ShaderValueType::Texture) continue;
                GLuint smp = 0;
                glGenSamplers(1, &smp);
                const ShaderSampler& s = u.sampler;
                glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, glAddress(s.addressU));
                glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, glAddress(s.addressV));
                glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, s.magFilter >= FilterLinear ? GL_LINEAR : GL_NEAREST);
                const bool minLinear = s.minFilter >= FilterLinear;
                glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER,
                                    s.mipFilter == FilterNone ? (minLinear ? GL_LINEAR : GL_NEAREST)
                                    : s.mipFilter == FilterPoint
                                        ? (minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                        : (minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR));
                if (u.offset < kMaxEffectTextureUnits) glUniform1i(loc, GLint(kFirstEffectTextureUnit + u.offset));
                p->samplers.push_back(smp);
                p->samplerTextures.push_back(u.offset);
            }
        }
        out = p;
        return Result::success();
    }

    Caps GetCaps() const override {
        Caps c;
        // Matches the four world matrices that uploadUniforms sends to blending programs.
        c.maxVertexBlendMatrices = 4;
        c.vertexShaderVersion = vertexShaderVersion(3, 0);
        c.pixelShaderVersion = pixelShaderVersion(3, 0);
        return c;
    }
    std::string AdapterDescription() const override { return adapter_; }

    bool ReadBackBuffer(std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) override {
        // Nothing has been copied to the front framebuffer before the first Present or since a
        // reset, so there is no picture to return.
        if (!presented_) return false;
        context_->makeCurrent();
        width = BackBufferWidth();
        height = BackBufferHeight();
        rgba.resize(std::size_t(width) * height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frontFbo_);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // Row 0 of our framebuffers is the top row, so the rows come out top to bottom.
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the back buffer has no alpha
        shadow_.framebuffer = ~0u;
        targetsDirty_ = true;
        return true;
    }

protected:
    // Called when the render target or depth surface changes. The framebuffer is not rebuilt here
    // but at the next draw or clear; the viewport counter moves too, so programs get their
    // viewport uniforms again.
    void targetsChanged() override {
        targetsDirty_ = true;
        ++gen_[kViewport];
    }

private:
    // Creates colour and depth surfaces of the given size, attaches them to the back framebuffer
    // and makes them the device's defaults. The front framebuffer gets a matching colour buffer.
    // Returns whether the back framebuffer is complete; the surfaces are installed either way.
    bool makeBackBuffer(std::uint32_t w, std::uint32_t h) {
        auto* color = new GlSurface(tracker_, shared_, SurfaceDesc{Format::X8R8G8B8, w, h, true});
        auto* depth = new GlSurface(tracker_, shared_, SurfaceDesc{Format::D16, w, h, false});
        glBindFramebuffer(GL_FRAMEBUFFER, backFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color->renderbuffer());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer());
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // The renderbuffer name is made once and kept; a reset gives it new storage of the new
        // size.
        if (!frontColor_) glGenRenderbuffers(1, &frontColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, frontColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(w), GLsizei(h));
        glBindFramebuffer(GL_FRAMEBUFFER, frontFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frontColor_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        setDefaultSurfaces(color, depth);
        shadow_.framebuffer = ~0u;
        targetsDirty_ = true;
        return ok;
    }

    // Binds the framebuffer for the current target and depth surface, working only when something
    // marked them dirty. The completeness result is remembered, so a mismatched pair is reported
    // once and draws keep being skipped until the targets change.
    bool bindTargets() {
        if (!targetsDirty_) return targetsOk_;
        targetsDirty_ = false;
        auto* color = dynamic_cast<GlSurface*>(currentTarget());
        auto* depth = dynamic_cast<GlSurface*>(currentDepth());
        GLuint fbo = backFbo_;
        // The default pair has a framebuffer of its own that is already complete. Other
        // combinations share targetFbo_, whose attachments are replaced here each time.
        if (color != backBuffer() || depth != autoDepth()) {
            fbo = targetFbo_;
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            if (color && color->texture())
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->texture()->name(),
                                       GLint(color->level()));
            else
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                          color ? color->renderbuffer() : 0);
            // Attaching renderbuffer 0 detaches. This matters when the depth surface is gone,
            // because the shared framebuffer would otherwise keep the one from an earlier pair.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      depth ? depth->renderbuffer() : 0);
            targetsOk_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (!targetsOk_) note("GlDevice: the render target and depth surface do not fit together");
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            targetsOk_ = true;
        }
        shadow_.framebuffer = fbo;
        return targetsOk_;
    }

    // Returns the layout for the current vertex format, or null when it cannot be used, in which
    // case the draw is skipped. A declaration takes precedence over the FVF. Layouts from FVFs are
    // translated once and cached, with a shortcut for the one used last.
    const VertexLayout* currentLayout() {
        if (state_.declaration) return declValid_ ? &declLayout_ : nullptr;
        if (lastLayout_ && lastLayout_->id == state_.fvf) return lastLayout_;
        auto it = fvfLayouts_.find(state_.fvf);
        if (it == fvfLayouts_.end()) {
            VertexLayout l;
            if (!layoutFromFvf(state_.fvf, l)) return nullptr;
            it = fvfLayouts_.emplace(state_.fvf, l).first;
        }
        // The pointer stays good while the map grows, because std::unordered_map does not move its
        // elements when it rehashes.
        lastLayout_ = &it->second;
        return lastLayout_;
    }

    // Appends vertex data to the stream buffer and returns the index of its first vertex, counted
    // in units of stride.
    std::uint32_t streamUpload(const void* data, std::uint32_t bytes, std::uint32_t stride) {
        if (shadow_.arrayBuffer != streamVbo_) {
            glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
            shadow_.arrayBuffer = streamVbo_;
        }
        // Rounds the write position up to a whole number of vertices, so that the result can be a
        // vertex index. Position 100 with stride 32 becomes 131 / 32 * 32 = 128, which is vertex
        // 4.
        std::uint64_t offset = (std::uint64_t(streamPos_) + stride - 1) / stride * stride;
        if (offset + bytes > streamCapacity_) {
            // Data larger than the buffer doubles the capacity until it fits: 10 MiB takes it from
            // 4 over 8 to 16. Otherwise the same size is allocated again and writing restarts at
            // 0.
            if (bytes > streamCapacity_) {
                while (streamCapacity_ < bytes) streamCapacity_ *= 2;
                shadow_.attribKey[0] = ~0ull;
            }
            // A fresh store: the driver keeps the old one for draws still reading it.
            glBufferData(GL_ARRAY_BUFFER, streamCapacity_, nullptr, GL_STREAM_DRAW);
            offset = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), bytes, data);
        streamPos_ = std::uint32_t(offset + bytes);
        return std::uint32_t(offset / stride);
    }

    void setAttribs(GLuint buffer, const VertexLayout& l, std::uint32_t stride, std::uint32_t base) {
        const std::uint64_t key[3] = {buffer | (std::uint64_t(stride) << 32), l.id, base};
        if (std::memcmp(key, shadow_.attribKey, sizeof key) == 0) return;
        std::memcpy(shadow_.attribKey, key, sizeof key);
        if (shadow_.arrayBuffer != buffer) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            shadow_.arrayBuffer = buffer;
        }
        auto attrib = [&](int loc, int offset, GLint comps, GLenum type, GLboolean norm) {
            if (offset < 0) {
                glDisableVertexAttribArray(GLuint(loc));
                return;
            }
            glEnableVertexAttribArray(GLuint(loc));
            glVertexAttribPointer(GLuint(loc), comps, type, norm, GLsizei(stride),
                                  reinterpret_cast<const void*>(std::uintptr_t(base) + std::uintptr_t(offset)));
        };
        attrib(kAttribPosition, l.position, l.positionComponents, GL_FLOAT, GL_FALSE);
        attrib(kAttribWeight, l.weight, l.weightComponents, GL_FLOAT, GL_FALSE);
        attrib(kAttribIndices, l.indices, 4, GL_UNSIGNED_BYTE, GL_FALSE);
        attrib(kAttribNormal, l.normal, 3, GL_FLOAT, GL_FALSE);
        // Direct3D colours are B, G, R, A bytes in memory.
        attrib(kAttribDiffuse, l.diffuse, kGlColourComponents, GL_UNSIGNED_BYTE, GL_TRUE);
        attrib(kAttribSpecular, l.specular, kGlColourComponents, GL_UNSIGNED_BYTE, GL_TRUE);
        attrib(kAttribTex0, l.tex[0], l.texComponents[0], GL_FLOAT, GL_FALSE);
        attrib(kAttribTex1, l.tex[1], l.texComponents[1], GL_FLOAT, GL_FALSE);
        attrib(kAttribTangent, l.tangent, 3, GL_FLOAT, GL_FALSE);
    }

    // Keeps the result of the cast per stage, so that dynamic_cast runs only when the texture
    // pointer has changed. prepare reads lastGlTexture_ directly and depends on this having run
    // for the stage.
    GlTexture* stageTexture(int s) {
        Texture* t = state_.textures[s];
        if (t != lastTexture_[s]) {
            lastTexture_[s] = t;
            lastGlTexture_[s] = dynamic_cast<GlTexture*>(t);
        }
        return lastGlTexture_[s];
    }

    // Reduces the current state to the parts that decide the shader text. Settings without effect
    // are left at their defaults, so that states which differ only in them share one program.
    ProgramKey makeKey(const VertexLayout& l) {
        ProgramKey k;
        const auto rs = [&](RenderState s) { return state_.renderState(s); };
        k.pretransformed = l.pretransformed;
        k.hasNormal = l.normal >= 0;
        k.hasDiffuse = l.diffuse >= 0;
        k.hasSpecular = l.specular >= 0;
        k.texSets = std::uint8_t(l.tex[1] >= 0 ? 2 : l.tex[0] >= 0 ? 1 : 0);
        k.specularEnable = rs(RenderState::SpecularEnable) != 0;
        k.flat = rs(RenderState::ShadeMode) == ShadeFlat;
        if (!l.pretransformed) {
            k.lighting = rs(RenderState::Lighting) != 0;
            k.normalize = rs(RenderState::NormalizeNormals) != 0;
            const std::uint32_t vb = rs(RenderState::VertexBlend);
            // Blending also needs weights in the vertex. Matrix indices are used when the state
            // asks for them and the layout has them; otherwise the matrices apply in order.
            if (vb >= Vb1Weights && vb <= Vb3Weights && l.weight >= 0)
                k.blend = std::uint8_t(rs(RenderState::IndexedVertexBlendEnable) && l.indices >= 0
                                           ? BlendKind::OneWeightIndexed
                                           : BlendKind::OneWeight);
            if (k.lighting) {
                k.localViewer = rs(RenderState::LocalViewer) != 0;
                if (rs(RenderState::ColorVertex)) {
                    k.diffuseSource = std::uint8_t(rs(RenderState::DiffuseMaterialSource) & 3);
                    k.ambientSource = std::uint8_t(rs(RenderState::AmbientMaterialSource) & 3);
                    k.specularSource = std::uint8_t(rs(RenderState::SpecularMaterialSource) & 3);
                    k.emissiveSource = std::uint8_t(rs(RenderState::EmissiveMaterialSource) & 3);
                }
            }
        }
        k.alphaTest = rs(RenderState::AlphaTestEnable) != 0;
        // The compare function enters the key just when the test is on, or changing an idle state
        // would build another program.
        if (k.alphaTest) k.alphaFunc = std::uint8_t(rs(RenderState::AlphaFunc) & 0xF);
        for (int i = 0; i < 2; ++i) {
            const auto t = [&](TextureStageState st) { return state_.stageState(std::uint32_t(i), st); };
            StageKey& s = k.stage[i];
            s.colorOp = std::uint8_t(t(TextureStageState::ColorOp));
            if (s.colorOp == TopDisable || s.colorOp == 0) {
                // The first disabled stage ends the chain, as in Direct3D. Clearing the key makes
                // operation 0 and the disable value look the same, and the second stage keeps its
                // defaults.
                s = StageKey{};
                break;
            }
            s.colorArg1 = std::uint8_t(t(TextureStageState::ColorArg1));
            s.colorArg2 = std::uint8_t(t(TextureStageState::ColorArg2));
            s.alphaOp = std::uint8_t(t(TextureStageState::AlphaOp));
            s.alphaArg1 = std::uint8_t(t(TextureStageState::AlphaArg1));
            s.alphaArg2 = std::uint8_t(t(TextureStageState::AlphaArg2));
            // This call also refreshes lastGlTexture_ for the stage, from which prepare takes the
            // texture name.
            s.hasTexture = stageTexture(i) != nullptr;
            if (s.hasTexture) {
                const std::uint32_t index = t(TextureStageState::TexCoordIndex);
                const std::uint32_t set = index & kTciCoordSetMask;
                const std::uint32_t count = t(TextureStageState::TextureTransformFlags) & kTtfCountMask;
                s.texSet = std::uint8_t(set > 7 ? 7 : set);  // a set the layout lacks reads (0, 0)
                s.texGen = std::uint8_t((index >> kTciModeShift) & 3);
                // Counts above four are stored as 0.
                s.ttfCount = std::uint8_t(count > TtfCount4 ? 0 : count);
            }
        }
        return k;
    }

    // Finds the program for a key, building it at first use. The last key is compared first, since
    // successive draws often share their state. A failed build is cached too, with id 0, so it is
    // reported once and not tried again at each draw.
    Program* programFor(const ProgramKey& key) {
        if (lastProgram_ && key == lastKey_) return lastProgram_;
        auto it = programs_.find(key);
        if (it == programs_.end()) it = programs_.emplace(key, build(key)).first;
        lastKey_ = key;
        lastProgram_ = &it->second;
        return lastProgram_;
    }

    GLuint compile(GLenum type, const std::string& src) {
        GLuint s = glCreateShader(type);
        const char* text = src.c_str();
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            note(std::string("GlDevice: shader does not compile: ") + log);
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    // Generates, compiles and links the shaders of a key and looks up the uniforms. On failure the
    // message goes to the log and the returned program has id 0.
    Program build(const ProgramKey& key) {
        Program p;
        GLuint vs = compile(GL_VERTEX_SHADER, vertexShaderSource(key));
        GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentShaderSource(key));
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return p;
        }
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        glLinkProgram(p.id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
            note(std::string("GlDevice: program does not link: ") + log);
            glDeleteProgram(p.id);
            p.id = 0;
            return p;
        }
        auto loc = [&](const char* name) { return glGetUniformLocation(p.id, name); };
        p.worldView = loc("uWorldView");
        p.normalMat = loc("uNormalMat");
        p.proj = loc("uProj");
        p.viewport = loc("uViewport");
        p.pixelOffset = loc("uPixelOffset");
        p.texMat = loc("uTexMat");
        p.pointSize = loc("uPointSize");
        p.lightCount = loc("uLightCount");
        p.lightDiffuse = loc("uLightDiffuse");
        p.lightSpecular = loc("uLightSpecular");
        p.lightAmbient = loc("uLightAmbient");
        p.lightPos = loc("uLightPos");
        p.lightDir = loc("uLightDir");
        p.lightAtt = loc("uLightAtt");
        p.lightSpot = loc("uLightSpot");
        p.matDiffuse = loc("uMatDiffuse");
        p.matAmbient = loc("uMatAmbient");
        p.matSpecular = loc("uMatSpecular");
        p.matEmissive = loc("uMatEmissive");
        p.matPower = loc("uMatPower");
        p.globalAmbient = loc("uGlobalAmbient");
        p.tfactor = loc("uTFactor");
        p.alphaRef = loc("uAlphaRef");
        p.blend = key.blend != 0;
        glUseProgram(p.id);
        // The texture units are fixed for the life of the program. glUniform1i needs it in use,
        // which is why it is bound and recorded here.
        glUniform1i(loc("uTex0"), 0);
        glUniform1i(loc("uTex1"), 1);
        shadow_.program = p.id;
        return p;
    }

    // World x view and its normal matrix for the first `count` world matrices.
    void refreshTransforms(int count) {
        // The derived matrices are shared by the programs, so a moved counter discards them once
        // for all.
        if (derived_[kTransforms] != gen_[kTransforms]) {
            derived_[kTransforms] = gen_[kTransforms];
            derivedWorlds_ = 0;
        }
        // Matrices are derived as far as asked for. After a draw that needed one, a blending draw
        // with unchanged transforms computes the other three, from index 1 to 3.
        if (derivedWorlds_ >= count) return;
        const Matrix& view = state_.transform(TransformState::View);
        for (int i = derivedWorlds_; i < count; ++i) {
            const Matrix wv = MatrixMultiply(state_.transform(worldMatrix(std::uint32_t(i))), view);
            std::memcpy(worldView_ + 16 * i, wv.m, sizeof wv.m);
            normalMatrix(wv, normalMat_ + 9 * i);
        }
        derivedWorlds_ = count;
    }

    void refreshLights() {
        // Lights are derived once per change and shared by the programs, each of which then
        // uploads them for itself.
        if (derived_[kLights] == gen_[kLights]) return;
        derived_[kLights] = gen_[kLights];
        const Matrix& view = state_.transform(TransformState::View);
        lightCount_ = 0;
        for (const LightEntry& e : state_.lights) {
            if (!e.enabled) continue;
            // Enabled lights beyond the limit are ignored, in the order of the light list.
            if (lightCount_ == int(kMaxActiveLights)) break;
            const Light& l = e.light;
            const int i = lightCount_++;
            const Vec4 p = Vec4Transform(Vec4{l.position[0], l.position[1], l.position[2], 1}, view);
            // The fourth component is 0 for a direction, so the view matrix turns it without
            // moving it; the position above uses 1.
            const Vec4 d4 = Vec4Transform(Vec4{l.direction[0], l.direction[1], l.direction[2], 0}, view);
            const Vec3 d = Vec3Normalize(Vec3{d4.x, d4.y, d4.z});
            // lights_ holds seven arrays of 32 floats, with four floats per light in each, so that
            // an array can be uploaded in one call. Array 3 of light 2 starts at 2 * 4 + 3 * 32 =
            // 104.
            float* c = lights_ + i * 4;
            auto put = [&](int array, float a, float b, float cc, float dd) {
                float* q = c + array * 32;
                q[0] = a;
                q[1] = b;
                q[2] = cc;
                q[3] = dd;
            };
            put(0, l.diffuse.r, l.diffuse.g, l.diffuse.b, l.diffuse.a);
            put(1, l.specular.r, l.specular.g, l.specular.b, l.falloff);
            put(2, l.ambient.r, l.ambient.g, l.ambient.b, l.ambient.a);
            put(3, p.x, p.y, p.z, float(static_cast<std::uint32_t>(l.type)));
            const bool directional = l.type == LightType::Directional;
            // The negated direction points towards the light. A directional light has no range, so
            // a value close to the largest float stands in for it.
            put(4, -d.x, -d.y, -d.z, directional ? 3.4e38f : l.range);
            // The cosine of half the outer cone angle travels in the spare fourth component, and
            // that of the inner cone in the next array; comparing cosines saves the shader an
            // inverse cosine.
            put(5, l.attenuation0, l.attenuation1, l.attenuation2, std::cos(l.phi * 0.5f));
            put(6, d.x, d.y, d.z, std::cos(l.theta * 0.5f));
        }
    }

    // Sends the uniform groups whose counter differs from what this program saw last. The program
    // must be in use already, since the glUniform calls act on the current one.
    void uploadUniforms(Program& p) {
        if (p.seen[kTransforms] != gen_[kTransforms]) {
            p.seen[kTransforms] = gen_[kTransforms];
            const int n = p.blend ? 4 : 1;
            refreshTransforms(n);
            // The row-major matrices are passed untransposed, so GLSL sees their transpose and M *
            // v there equals v times M in Direct3D.
            glUniformMatrix4fv(p.worldView, n, GL_FALSE, worldView_);
            glUniformMatrix3fv(p.normalMat, n, GL_FALSE, normalMat_);
        }
        if (p.seen[kProjection] != gen_[kProjection]) {
            p.seen[kProjection] = gen_[kProjection];
            glUniformMatrix4fv(p.proj, 1, GL_FALSE, state_.transform(TransformState::Projection).m);
        }
        if (p.seen[kTexture] != gen_[kTexture] && p.texMat >= 0) {
            p.seen[kTexture] = gen_[kTexture];
            float tex[32];
            std::memcpy(tex, state_.transform(TransformState::Texture0).m, 64);
            std::memcpy(tex + 16, state_.transform(TransformState::Texture1).m, 64);
            glUniformMatrix4fv(p.texMat, 2, GL_FALSE, tex);
        }
        if (p.seen[kViewport] != gen_[kViewport]) {
            p.seen[kViewport] = gen_[kViewport];
            const Viewport& v = state_.viewport;
            // An empty viewport is sent with a size of 1, so the shader is not handed a zero size.
            glUniform4f(p.viewport, float(v.x), float(v.y), float(v.width ? v.width : 1), float(v.height ? v.height : 1));
            // Direct3D puts pixel centres on integer coordinates, GL half a pixel further; the
            // 1/64 keeps edges off the centres so that Direct3D's top-left rule decides.
            const float offset = 0.5f - 1.0f / 64.0f;
            // The offset comes to 0.5 - 0.015625 = 0.484375 pixels in both directions.
            glUniform2f(p.pixelOffset, offset, offset);
        }
        if (p.seen[kLights] != gen_[kLights]) {
            p.seen[kLights] = gen_[kLights];
            refreshLights();
            glUniform1i(p.lightCount, lightCount_);
            // Without lights the arrays keep old values, which the count of 0 marks as unused.
            if (lightCount_ > 0) {
                const GLint locs[7] = {p.lightDiffuse, p.lightSpecular, p.lightAmbient, p.lightPos,
                                       p.lightDir,     p.lightAtt,      p.lightSpot};
                for (int a = 0; a < 7; ++a) glUniform4fv(locs[a], lightCount_, lights_ + a * 32);
            }
            const Material& m = state_.material;
            glUniform4f(p.matDiffuse, m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a);
            glUniform4f(p.matAmbient, m.ambient.r, m.ambient.g, m.ambient.b, m.ambient.a);
            glUniform4f(p.matSpecular, m.specular.r, m.specular.g, m.specular.b, m.specular.a);
            glUniform4f(p.matEmissive, m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a);
            glUniform1f(p.matPower, m.power);
            float a[4];
            colorToFloats(state_.renderState(RenderState::Ambient), a);
            glUniform4fv(p.globalAmbient, 1, a);
        }
        if (p.seen[kMisc] != gen_[kMisc]) {
            p.seen[kMisc] = gen_[kMisc];
            float f[4];
            colorToFloats(state_.renderState(RenderState::TextureFactor), f);
            glUniform4fv(p.tfactor, 1, f);
            // The reference goes over as 0 to 255 and not scaled to 1.
            glUniform1f(p.alphaRef, float(state_.renderState(RenderState::AlphaRef) & 0xFF));
            const float size = bitsFloat(state_.renderState(RenderState::PointSize));
            // The state holds the bits of a float. NaN, infinity and sizes below 1 give 1, and
            // larger sizes stop at 64.
            glUniform1f(p.pointSize, std::isfinite(size) && size >= 1.0f ? std::fmin(size, 64.0f) : 1.0f);
        }
    }

    // Sets the viewport rectangle and depth range if they differ from the record. No flip is
    // needed, because row 0 of these framebuffers is the top row.
    void applyViewport() {
        const Viewport& v = state_.viewport;
        const GLint vp[4] = {GLint(v.x), GLint(v.y), GLint(v.width), GLint(v.height)};
        if (std::memcmp(vp, shadow_.viewport, sizeof vp) != 0) {
            glViewport(vp[0], vp[1], vp[2], vp[3]);
            std::memcpy(shadow_.viewport, vp, sizeof vp);
        }
        if (shadow_.depthRange[0] != v.minZ || shadow_.depthRange[1] != v.maxZ) {
            glDepthRange(v.minZ, v.maxZ);
            shadow_.depthRange[0] = v.minZ;
            shadow_.depthRange[1] = v.maxZ;
        }
    }

    // Switches a GL capability and its record together. The record starts at -1, which equals
    // neither 0 nor 1, so the first call goes through.
    static void enable(GLenum cap, bool on, int& shadow) {
        if (shadow == int(on)) return;
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
        shadow = on;
    }

    void applyRaster() {
        const auto rs = [&](RenderState s) { return state_.renderState(s); };
        const std::uint32_t cull = rs(RenderState::CullMode);
        const int cullMode = cull == CullCW ? 1 : cull == CullCCW ? 2 : 0;
        if (shadow_.cull != cullMode) {
            // Clockwise on screen is GL's counter-clockwise in our top-down framebuffers.
            if (cullMode == 0) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(cullMode == 1 ? GL_FRONT : GL_BACK);
            }
            shadow_.cull = cullMode;
        }
        const std::uint32_t fill = rs(RenderState::FillMode);
        const int poly = fill == FillPoint ? GL_POINT : fill == FillWireframe ? GL_LINE : GL_FILL;
        if (shadow_.polygonMode != poly) {
#ifndef QV_GL_ES
            // ES fills every polygon: wireframe and point fill draw solid there.
            glPolygonMode(GL_FRONT_AND_BACK, GLenum(poly));
#endif
            shadow_.polygonMode = poly;
        }
        const bool depth = rs(RenderState::ZEnable) != 0 && currentDepth() != nullptr;
        enable(GL_DEPTH_TEST, depth, shadow_.depthTest);
        if (depth) {
            const int mask = rs(RenderState::ZWriteEnable) != 0;
            if (shadow_.depthMask != mask) {
                glDepthMask(mask ? GL_TRUE : GL_FALSE);
                shadow_.depthMask = mask;
            }
            const GLenum f = glCompare(rs(RenderState::ZFunc));
            if (shadow_.depthFunc != f) {
                glDepthFunc(f);
                shadow_.depthFunc = f;
            }
        }
        const bool stencil = rs(RenderState::StencilEnable) != 0 && currentDepth() != nullptr;
        enable(GL_STENCIL_TEST, stencil, shadow_.stencilTest);
        if (stencil) {
            const GLenum f = glCompare(rs(RenderState::StencilFunc));
            const GLint ref = GLint(rs(RenderState::StencilRef) & 0xFF);
            const GLuint mask = rs(RenderState::StencilMask), write = rs(RenderState::StencilWriteMask);
            if (!shadow_.stencilMasksKnown || f != shadow_.stencilFunc || ref != shadow_.stencilRef ||
                mask != shadow_.stencilMask || write != shadow_.stencilWriteMask) {
                glStencilFunc(f, ref, mask);
                glStencilMask(write);
                shadow_.stencilFunc = f;
                shadow_.stencilRef = ref;
                shadow_.stencilMask = mask;
                shadow_.stencilWriteMask = write;
                shadow_.stencilMasksKnown = true;
            }
            const GLenum ops[3] = {glStencilOpOf(rs(RenderState::StencilFail)), glStencilOpOf(rs(RenderState::StencilZFail)),
                                   glStencilOpOf(rs(RenderState::StencilPass))};
            if (std::memcmp(ops, shadow_.stencilOps, sizeof ops) != 0) {
                glStencilOp(ops[0], ops[1], ops[2]);
                std::memcpy(shadow_.stencilOps, ops, sizeof ops);
            }
        }
        const bool blend = rs(RenderState::AlphaBlendEnable) != 0;
        enable(GL_BLEND, blend, shadow_.blend);
        if (blend) {
            GLenum src = glBlendFactor(rs(RenderState::SrcBlend)), dst = glBlendFactor(rs(RenderState::DestBlend));
            if (rs(RenderState::SrcBlend) == BlendBothSrcAlpha) {
                src = GL_SRC_ALPHA;
                dst = GL_ONE_MINUS_SRC_ALPHA;
            } else if (rs(RenderState::SrcBlend) == BlendBothInvSrcAlpha) {
                src = GL_ONE_MINUS_SRC_ALPHA;
                dst = GL_SRC_ALPHA;
            }
            if (src != shadow_.blendSrc || dst != shadow_.blendDst) {
                glBlendFunc(src, dst);
                shadow_.blendSrc = src;
                shadow_.blendDst = dst;
            }
            const GLenum eq = glBlendEquationOf(rs(RenderState::BlendOp));
            if (eq != shadow_.blendEq) {
                glBlendEquation(eq);
                shadow_.blendEq = eq;
            }
        }
        const int cm = int(rs(RenderState::ColorWriteEnable) & ColorWriteAll);
        if (shadow_.colorMask != cm) {
            glColorMask((cm & ColorWriteRed) != 0, (cm & ColorWriteGreen) != 0, (cm & ColorWriteBlue) != 0,
                        (cm & ColorWriteAlpha) != 0);
            shadow_.colorMask = cm;
        }
        applyViewport();
    }

    void applySampler(int s) {
        const auto ss = [&](SamplerState st) { return state_.samplerState(std::uint32_t(s), st); };
        const std::uint32_t now[7] = {ss(SamplerState::AddressU),  ss(SamplerState::AddressV),
                                      ss(SamplerState::AddressW),  ss(SamplerState::MagFilter),
                                      ss(SamplerState::MinFilter), ss(SamplerState::MipFilter),
                                      ss(SamplerState::BorderColor)};
        if (shadow_.samplerKnown[s] && std::memcmp(now, shadow_.sampler[s], sizeof now) == 0) return;
        std::memcpy(shadow_.sampler[s], now, sizeof now);
        shadow_.samplerKnown[s] = true;
        const GLuint smp = samplers_[s];
        glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, glAddress(now[0]));
        glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, glAddress(now[1]));
        glSamplerParameteri(smp, GL_TEXTURE_WRAP_R, glAddress(now[2]));
        const bool magLinear = now[3] >= FilterLinear, minLinear = now[4] >= FilterLinear;
        glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        GLint minf;
        if (now[5] == FilterNone)
            minf = minLinear ? GL_LINEAR : GL_NEAREST;
        else if (now[5] == FilterPoint)
            minf = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else
            minf = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, minf);
        float border[4];
        colorToFloats(now[6], border);
#ifndef QV_GL_ES
        glSamplerParameterfv(smp, GL_TEXTURE_BORDER_COLOR, border);
#endif
    }

    // Gets GL ready for a draw with the given layout, apart from the vertex buffers. A false
    // result means the draw must be skipped: the targets do not fit together or there is no usable
    // program.
    bool prepare(const VertexLayout& layout) {
        // Deleting an object unbinds it, and GL may give its name to a new one. The recorded names
        // prove nothing after that, so they are forgotten and the targets are bound afresh.
        if (shared_->deletions != seenDeletions_) {
            seenDeletions_ = shared_->deletions;
            shadow_.texture[0] = shadow_.texture[1] = ~0u;
            shadow_.arrayBuffer = shadow_.elementBuffer = ~0u;
            shadow_.attribKey[0] = ~0ull;
            shadow_.program = ~0u;
            targetsDirty_ = true;
        }
        if (!bindTargets()) return false;
        if (state_.program) return prepareEffectPass();
        const ProgramKey key = makeKey(layout);
        Program* p = programFor(key);
        if (!p->id) return false;
        if (shadow_.program != p->id) {
            glUseProgram(p->id);
            shadow_.program = p->id;
        }
        applyRaster();
        for (int s = 0; s < 2; ++s) {
            if (!key.stage[s].hasTexture) continue;
            // makeKey has just run stageTexture for the stages with a texture, so this pointer is
            // current and not null. Reordering the two would read a stale one.
            const GLuint name = lastGlTexture_[s]->name();
            if (shadow_.texture[s] != name) {
                glActiveTexture(GL_TEXTURE0 + GLenum(s));
                glBindTexture(GL_TEXTURE_2D, name);
                shadow_.texture[s] = name;
            }
            applySampler(s);
        }
        // This comes last, once the program is in use.
        uploadUniforms(*p);
        return true;
    }

    // Like compile, but the message is added to the caller's text with the stage's name in front,
    // so that an effect's creator receives it instead of the device log.
    GLuint compileWithLog(GLenum type, const std::string& src, const char* stage, std::string& log) {
        GLuint s = glCreateShader(type);
        const char* text = src.c_str();
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (ok) return s;
        char info[4096];
        glGetShaderInfoLog(s, sizeof info, nullptr, info);
        log += std::string(stage) + ": " + info;
        glDeleteShader(s);
        return 0;
    }

    // What a stage or texture parameter without a texture reads in an effect pass: opaque white. Made
    // by the first effect draw, so a device that runs no effect makes nothing for them.
    GLuint whiteTexture() {
        if (white_) return white_;
        glGenTextures(1, &white_);
        glActiveTexture(GL_TEXTURE0 + kUploadTextureUnit);
        glBindTexture(GL_TEXTURE_2D, white_);
        const std::uint32_t whiteTexel = 0xFFFFFFFFu;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, kGlTexelFormat, GL_UNSIGNED_BYTE, &whiteTexel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return white_;
    }

    // A draw inside an effect pass: the pass's program with its values, the stage textures on units 0
    // and 1, the texture parameters on their own units; the raster state is the device's as always.
    bool prepareEffectPass() {
        auto* p = dynamic_cast<GlShaderProgram*>(state_.program);
        const ShaderValues* values = state_.programValues.get();
        if (!p || !p->id() || !values) return false;
        if (shadow_.program != p->id()) {
            glUseProgram(p->id());
            shadow_.program = p->id();
        }
        applyRaster();
        for (int s = 0; s < 2; ++s) {
            GlTexture* t = stageTexture(s);
            const GLuint name = t && t->name() && !drawsInto(t) ? t->name() : whiteTexture();
            if (shadow_.texture[s] != name) {
                glActiveTexture(GL_TEXTURE0 + GLenum(s));
                glBindTexture(GL_TEXTURE_2D, name);
                shadow_.texture[s] = name;
            }
            applySampler(s);
        }
        for (std::size_t k = 0; k < p->samplers.size(); ++k) {
            const std::size_t i = p->samplerTextures[k];
            if (i >= values->textures.size() || i >= kMaxEffectTextureUnits) continue;
            auto* t = dynamic_cast<GlTexture*>(values->textures[i]);
            const GLuint name = t && t->name() && !drawsInto(t) ? t->name() : whiteTexture();
            glActiveTexture(GL_TEXTURE0 + kFirstEffectTextureUnit + GLenum(i));
            glBindTexture(GL_TEXTURE_2D, name);
            glBindSampler(kFirstEffectTextureUnit + GLuint(i), p->samplers[k]);
        }
        // Programs from the Direct3D 9 syntax pass pre-transformed vertices by the vertex shader.
        if (p->pretransformed >= 0) {
            const VertexLayout* layout = currentLayout();
            const int pre = layout && layout->pretransformed ? 1 : 0;
            if (pre != p->pretransformedSet) {
                p->pretransformedSet = pre;
                glUniform1i(p->pretransformed, pre);
            }
        }
        if (p->uploadedFrom != values || p->uploadedGeneration != values->generation) {
            p->uploadedFrom = values;
            p->uploadedGeneration = values->generation;
            uploadEffectValues(*p, *values);
        }
        if (p->viewportSeen != gen_[kViewport]) {
            p->viewportSeen = gen_[kViewport];
            const Viewport& v = state_.viewport;
            glUniform4f(p->viewport, float(v.x), float(v.y), float(v.width ? v.width : 1), float(v.height ? v.height : 1));
            const float offset = 0.5f - 1.0f / 64.0f;  // as the fixed-function programs place pixel centres
            glUniform2f(p->pixelOffset, offset, offset);
        }
        return true;
    }

    // Whether the draw goes into this texture (it is then read as white: GL cannot read and write it at once).
    bool drawsInto(const GlTexture* t) {
        auto* target = dynamic_cast<GlSurface*>(currentTarget());
        return target && target->texture() == t;
    }

    // Sends an effect's values to its program, which must be in use. Uniforms the program does not
    // read are passed over, and so are textures, which have their units from creation.
    static void uploadEffectValues(const GlShaderProgram& p, const ShaderValues& values) {
        const std::size_t n = std::min(p.locations.size(), values.uniforms.size());
        for (std::size_t i = 0; i < n; ++i) {
            const ShaderUniform& u = values.uniforms[i];
            const GLint loc = p.locations[i];
            if (loc < 0 || u.type == ShaderValueType::Texture) continue;
            // Zero elements means a single value and not an empty array.
            const GLsizei count = GLsizei(u.elements ? u.elements : 1);
            const std::size_t floats = std::size_t(count) * shaderValueFloats(u.type);
            // A uniform whose floats would run past the end of the value block is left as it was.
            if (u.offset + floats > values.floats.size()) continue;
            const float* f = values.floats.data() + u.offset;
            switch (u.type) {
                case ShaderValueType::Bool:
                case ShaderValueType::Int: {
                    // The block stores integers and booleans as floats, so they are converted
                    // through a fixed array; elements past its 256 entries are not sent.
                    GLint ints[kMaxIntUniforms];
                    const GLsizei k = std::min<GLsizei>(count, GLsizei(kMaxIntUniforms));
                    for (GLsizei j = 0; j < k; ++j) ints[j] = GLint(f[j]);
                    glUniform1iv(loc, k, ints);
                    break;
                }
                case ShaderValueType::Float: glUniform1fv(loc, count, f); break;
                case ShaderValueType::Vector: glUniform4fv(loc, count, f); break;
                // Row-major Direct3D matrices read as GLSL's column-major transpose: M * v is v x M.
                case ShaderValueType::Matrix: glUniformMatrix4fv(loc, count, GL_FALSE, f); break;
                case ShaderValueType::Texture: break;
            }
        }
    }

    static constexpr std::size_t kMaxEffectTextureUnits = 8;
    static constexpr std::size_t kMaxIntUniforms = 256;
    GLuint white_ = 0;

    std::unique_ptr<GlContext> context_;
    // Shared with the resources the device creates, which may outlive it; through this they learn
    // whether there is still a context to delete from.
    std::shared_ptr<GlShared> shared_ = std::make_shared<GlShared>();
    bool windowed_;
    // The overlays are borrowed pointers. Their owner must keep them alive while they are set, or
    // set null first, because Present and showFront call them.
    WindowOverlay* overlay_ = nullptr;
    FrameOverlay* frameOverlay_ = nullptr;
    LogSink* log_;  // the creator's diagnostic log; null drops the lines

    void note(const std::string& line) {
        if (log_) log_->line(line);
    }
    std::string adapter_;
    GLuint vao_ = 0, streamVbo_ = 0, backFbo_ = 0, frontFbo_ = 0, targetFbo_ = 0, frontColor_ = 0;
    GLuint samplers_[2] = {0, 0};
    // Size of the stream buffer and the end of the data last written to it, both in bytes.
    std::uint32_t streamCapacity_ = 0, streamPos_ = 0;
    bool targetsDirty_ = true, targetsOk_ = false, presented_ = false;
    GlShadow shadow_;

    std::unordered_map<std::uint32_t, VertexLayout> fvfLayouts_;
    const VertexLayout* lastLayout_ = nullptr;
    VertexLayout declLayout_;
    bool declValid_ = false;
    std::uint64_t declSerial_ = 0;

    std::unordered_map<ProgramKey, Program, ProgramKeyHash> programs_;
    ProgramKey lastKey_;
    Program* lastProgram_ = nullptr;
    // The texture each stage held at the last lookup, with the result of its cast beside it.
    Texture* lastTexture_[2] = {nullptr, nullptr};
    GlTexture* lastGlTexture_[2] = {nullptr, nullptr};

    std::uint64_t seenDeletions_ = 0;
    // One counter per uniform group. They start at 1 while the values compared with them start at
    // 0, so at first everything counts as changed.
    std::uint64_t gen_[kGroupCount] = {1, 1, 1, 1, 1, 1};
    std::uint64_t derived_[kGroupCount] = {0, 0, 0, 0, 0, 0};
    // How many leading world matrices have an up-to-date entry in the two arrays below, which have
    // room for four.
    int derivedWorlds_ = 0;
    float worldView_[64] = {};
    float normalMat_[36] = {};
    float lights_[7 * 32] = {};
    int lightCount_ = 0;
};

}  // namespace

Result createGlDeviceOn(std::unique_ptr<GlContext> context, std::uint32_t width, std::uint32_t height, bool windowed,
                       std::unique_ptr<Device>& out, LogSink* log) {
    out.reset();
    if (width == 0 || height == 0 || width > 8192 || height > 8192)
        return Result::failure(FailureKind::TooLarge, "bad back-buffer size");
    auto device = std::make_unique<GlDevice>(std::move(context), width, height, windowed, log);
    if (Result ready = device->init(); !ready) return ready;
    out = std::move(device);
    return Result::success();
}

// Gives 0, which names no texture in GL, for null or for a texture of another device kind.
std::uint32_t glTextureName(const Texture* texture) {
    const auto* gl = dynamic_cast<const GlTexture*>(texture);
    return gl ? gl->name() : 0u;
}

void setFrameOverlay(Device& device, FrameOverlay* overlay) {
    if (auto* gl = dynamic_cast<GlDevice*>(&device)) gl->setFrameOverlay(overlay);
}

// Setting the overlay does not resize or redraw anything; it shows with the next Present or
// showLastFrame. On a device that is not this kind the call does nothing.
void setWindowOverlay(Device& device, WindowOverlay* overlay) {
    if (auto* gl = dynamic_cast<GlDevice*>(&device)) gl->setOverlay(overlay);
}

bool showLastFrame(Device& device) {
    auto* gl = dynamic_cast<GlDevice*>(&device);
    return gl && gl->showLastFrame();
}

// Another kind of device reports 1, meaning no multisampling.
std::uint32_t glMaxSamples(Device& device) {
    auto* gl = dynamic_cast<GlDevice*>(&device);
    return gl ? gl->maxSamples() : 1u;
}

// Counts the fixed-function programs in the cache, including keys whose build failed; effect
// programs are not part of it.
std::size_t glProgramCount(const Device& device) {
    const auto* gl = dynamic_cast<const GlDevice*>(&device);
    return gl ? gl->programCount() : 0;
}

}  // namespace qv::gfx
