/*
 * Turns an effect description into a live effect: a block of parameter values, techniques made of
 * passes, and the shader programs those passes use. The creation functions at the end read bytes,
 * choose a reader by the file's form and hand the description to the build step. After that,
 * setters write into the value block, which is shared with the device while a pass with a program
 * is bound. Drawing runs through Begin, BeginPass, EndPass and End, with the touched render states
 * saved at the start and set again at the end.
 */
#include "base/gfx/effect.h"

#include "base/gfx/clip_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/fs/path_resolver.h"
#include "base/gfx/effect_file.h"
#include "base/gfx/hlsl_effect.h"
#include "base/gfx/shader_loops.h"

namespace qv::gfx {

namespace {

// What every stage of a pass sees before the file's own code: the version, the device's uniforms and
// the helpers that put Direct3D clip coordinates and pre-transformed pixels where the device draws.
constexpr const char* kVertexPrelude = R"(#version 330 core
layout(location = 0) in vec4 qv_Position;
layout(location = 1) in vec4 qv_BlendWeight;
layout(location = 2) in vec4 qv_BlendIndices;
layout(location = 3) in vec3 qv_Normal;
layout(location = 4) in vec4 qv_Color0;
layout(location = 5) in vec4 qv_Color1;
layout(location = 6) in vec2 qv_TexCoord0;
layout(location = 7) in vec2 qv_TexCoord1;
uniform vec4 qv_Viewport;
uniform vec2 qv_PixelOffset;
uniform sampler2D qv_Stage0;
uniform sampler2D qv_Stage1;
)";

// Uniforms declared in both stages must have the same type in each for the program to link, so the
// names shared with the vertex prelude have to be changed in both places.
constexpr const char* kFragmentPrelude = R"(#version 330 core
layout(location = 0) out vec4 qv_FragColor;
uniform vec4 qv_Viewport;
uniform sampler2D qv_Stage0;
uniform sampler2D qv_Stage1;
)";

ShaderValueType valueTypeOf(ParameterType t) {
    switch (t) {
        case ParameterType::Bool: return ShaderValueType::Bool;
        case ParameterType::Int: return ShaderValueType::Int;
        case ParameterType::Float: return ShaderValueType::Float;
        case ParameterType::Vector: return ShaderValueType::Vector;
        case ParameterType::Matrix: return ShaderValueType::Matrix;
        case ParameterType::Texture: return ShaderValueType::Texture;
    }
    return ShaderValueType::Float;
}

// Gives the type written into the generated declarations, while valueTypeOf gives the one listed
// in the value block for the same parameter. The two mappings have to stay in step, or the block
// would describe a uniform differently from the GLSL.
const char* glslTypeOf(ParameterType t) {
    switch (t) {
        case ParameterType::Bool: return "bool";
        case ParameterType::Int: return "int";
        case ParameterType::Float: return "float";
        case ParameterType::Vector: return "vec4";
        case ParameterType::Matrix: return "mat4";
        case ParameterType::Texture: return "sampler2D";
    }
    return "float";
}

// The program pointer is borrowed: several passes may hold the same one, and the reference belongs
// to the effect's programs_ list.
struct Pass {
    ShaderProgram* program = nullptr;  // null: the pass draws with the fixed-function program
    std::vector<EffectFileState> states;
};

struct Technique {
    std::string name;
    std::vector<Pass> passes;
    std::vector<RenderState> touched;  // every state a pass of the technique sets, once each
};

// Textures and numbers are stored apart, so offset counts in one of two arrays depending on type,
// and a texture leaves floats at zero.
struct Parameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    std::uint32_t elements = 0;
    std::uint32_t offset = 0;  // first float, or the texture index
    std::uint32_t floats = 0;  // floats of the whole parameter
};

// Owns its programs, holds references to the textures set on it, and deletes itself when the last
// reference goes. The count is a plain integer with no locking. Two pieces of state guard the
// drawing calls: begun_ between Begin and End, and openPass_ while a pass is open.
class EffectImpl final : public Effect {
public:
    EffectImpl(Device& device, std::string name) : device_(&device), name_(std::move(name)) {}

    ~EffectImpl() override {
        // The device's binding may keep the value block; it must not keep textures this effect let go.
        for (Texture*& t : values_->textures) {
            if (t) t->Release();
            t = nullptr;
        }
        // Dropping the textures is a change to the values like those made by the setters, so the
        // generation moves on for whoever still holds the block.
        ++values_->generation;
        // A program is entered in this list once when it is created, however many passes share it,
        // so one Release here matches one creation.
        for (ShaderProgram* p : programs_) p->Release();
    }

    void AddRef() override { ++refs_; }
    void Release() override {
        if (--refs_ == 0) delete this;
    }

    // Fills an empty effect and is meant to run once, since it appends to the lists. Parameters
    // and samplers come first because the programs are created against the finished uniform list.
    // A failure may leave the effect half built; the destructor copes with that, so the caller
    // just releases it.
    Result build(const EffectFile& file) {
        ShaderValues& v = *values_;
        for (const EffectFileParameter& fp : file.parameters) {
            Parameter p;
            p.name = fp.name;
            p.type = fp.type;
            p.elements = fp.elements;
            ShaderUniform u;
            // Taken before the parameter is added, so it is this parameter's own position, which
            // also finds its entry in uniformNames. A missing or empty entry there falls back to
            // the parameter's name.
            const std::size_t index = params_.size();
            u.name = index < file.uniformNames.size() && !file.uniformNames[index].empty() ? file.uniformNames[index] : fp.name;
            u.type = valueTypeOf(fp.type);
            u.elements = fp.elements;
            if (fp.type == ParameterType::Texture) {
                p.offset = std::uint32_t(v.textures.size());
                v.textures.push_back(nullptr);
                u.sampler = fp.sampler;
            } else {
                p.offset = std::uint32_t(v.floats.size());
                // A single value has elements 0 but still takes the room of one, hence the maximum
                // with 1 here and in the matrix loop.
                p.floats = shaderValueFloats(u.type) * std::max<std::uint32_t>(fp.elements, 1);
                // The matrix diagonal lies five floats apart: for an array at offset 8, element 1
                // starts at 24 and its ones go to 24, 29, 34 and 39.
                v.floats.resize(v.floats.size() + p.floats, 0.0f);
                // Matrices start as the identity (D3DX's own start value), unless the file gives one.
                if (fp.type == ParameterType::Matrix)
                    for (std::uint32_t e = 0; e < std::max<std::uint32_t>(fp.elements, 1); ++e)
                        for (int d = 0; d < 4; ++d) v.floats[p.offset + e * 16 + std::uint32_t(d) * 5] = 1.0f;
                // The file's values overwrite the defaults from the first float on; a shorter list
                // leaves the remaining floats at zero or identity.
                std::copy(fp.initial.begin(), fp.initial.end(), v.floats.begin() + p.offset);
            }
            u.offset = p.offset;
            // A parameter marked noUniform still has its storage and handle, so callers can set
            // it, but it is not listed under its own name. A texture of this sort can still be
            // reached through the samplers below.
            if (!fp.noUniform) v.uniforms.push_back(u);
            params_.push_back(std::move(p));
        }
        // Sampler entries add further uniforms that point at an existing texture slot. Two
        // samplers on one texture parameter share its slot, so a single SetTexture serves both; an
        // entry that does not refer to a texture parameter is skipped.
        for (const EffectFileSampler& fs : file.samplers) {
            if (fs.parameter >= params_.size() || params_[fs.parameter].type != ParameterType::Texture) continue;
            ShaderUniform u;
            u.name = fs.uniform;
            u.type = ShaderValueType::Texture;
            u.offset = params_[fs.parameter].offset;
            u.sampler = fs.sampler;
            v.uniforms.push_back(u);
        }

        // These declarations use the parameter names and go into both stages of a program built
        // from blocks, whichever stage reads them.
        std::string declarations;
        for (const Parameter& p : params_) {
            declarations += "uniform ";
            declarations += glslTypeOf(p.type);
            declarations += " " + p.name;
            if (p.elements) declarations += "[" + std::to_string(p.elements) + "]";
            declarations += ";\n";
        }
        // Common blocks are joined in file order for both stages. The #line directives make the
        // compiler count from the block's place in the effect file, so its messages point there
        // and not into the assembled text.
        std::string common;
        for (const EffectFileBlock& b : file.blocks)
            if (b.kind == EffectBlockKind::Common) common += "#line " + std::to_string(b.firstLine) + "\n" + b.code;

        // One program per pair of blocks, shared by the passes that name it.
        struct Built {
            int vertex, fragment;
            ShaderProgram* program;
        };
        // Kept outside the technique loop so that sharing crosses techniques: passes using block
        // pairs (0,1), (0,1) and (0,2) need two programs. A shared program carries the name of the
        // pass that first asked for it.
        std::vector<Built> built;
        std::size_t mostTouched = 0;
        for (const EffectFileTechnique& ft : file.techniques) {
            Technique t;
            t.name = ft.name;
            for (const EffectFilePass& fp : ft.passes) {
                Pass pass;
                pass.states = fp.states;
                // The list covers the states of the whole technique, not of one pass, because
                // Begin saves them before it is known which passes will run.
                for (const EffectFileState& s : fp.states)
                    if (std::find(t.touched.begin(), t.touched.end(), s.state) == t.touched.end())
                        t.touched.push_back(s.state);
                // A pass gets its program in one of three ways. Complete sources are compiled as
                // they stand, without prelude or sharing; a pair of blocks is assembled and
                // shared; with neither, the program stays null and the pass draws with the
                // fixed-function one.
                if (!fp.vertexSource.empty()) {
                    ShaderProgramDesc desc;
                    desc.name = name_ + ": technique " + ft.name + " pass " + fp.name;
                    desc.vertexSource = fp.vertexSource;
                    desc.fragmentSource = fp.fragmentSource;
                    // A plain pointer to the effect's own block, whose uniform list is complete by
                    // now.
                    desc.layout = values_.get();
                    if (Result made = device_->CreateShaderProgram(desc, pass.program); !made)
                        return Result::failure(made.kind, desc.name + ":\n" + made.message);
                    // Recorded at once, so that a failure in a later pass still releases this
                    // program through the destructor.
                    programs_.push_back(pass.program);
                } else if (fp.vertexBlock >= 0 && fp.fragmentBlock >= 0) {
                    for (const Built& b : built)
                        if (b.vertex == fp.vertexBlock && b.fragment == fp.fragmentBlock) pass.program = b.program;
                    if (!pass.program) {
                        // Both blocks are checked with blank lines put in front: a block whose
                        // first line is 40 gets 39 of them, so its first line counts as 40.
                        const EffectFileBlock& vb = file.blocks[std::size_t(fp.vertexBlock)];
                        const EffectFileBlock& fb = file.blocks[std::size_t(fp.fragmentBlock)];
                        // Lines counted as in the file, so the refusal names the file's line.
                        for (const EffectFileBlock* b : {&vb, &fb})
                            if (Result bounded = checkShaderBounds(std::string(std::size_t(std::max(b->firstLine - 1, 0)), '\n') + b->code, name_);
                                !bounded)
                                return Result::failure(FailureKind::BadFormat, bounded.message);  // refused, not foreign
                        ShaderProgramDesc desc;
                        desc.name = name_ + ": technique " + ft.name + " pass " + fp.name;
                        // The order matters: GLSL wants #version ahead of other code, and the
                        // declarations precede the common code so that it can use the parameters.
                        // The clip helpers go into the vertex stage alone.
                        desc.vertexSource = std::string(kVertexPrelude) + kClipHelpersGlsl + declarations + common + "#line " +
                                            std::to_string(vb.firstLine) + "\n" + vb.code;
                        desc.fragmentSource = std::string(kFragmentPrelude) + declarations + common + "#line " +
                                              std::to_string(fb.firstLine) + "\n" + fb.code;
                        desc.layout = values_.get();
                        if (Result made = device_->CreateShaderProgram(desc, pass.program); !made)
                            return Result::failure(made.kind, desc.name + ":\n" + made.message);
                        programs_.push_back(pass.program);
                        built.push_back({fp.vertexBlock, fp.fragmentBlock, pass.program});
                    }
                }
                t.passes.push_back(std::move(pass));
            }
            mostTouched = std::max(mostTouched, t.touched.size());
            techniques_.push_back(std::move(t));
        }
        // Room for the largest technique is taken now; clear keeps it, so saving states in Begin
        // does not allocate.
        saved_.reserve(mostTouched);
        return Result::success();
    }

    // --- lookup ---
    ParameterHandle GetParameterByName(std::string_view name) const override {
        // Names are compared exactly and in file order, so the first of two equal names wins. An
        // unknown name gives the default handle, whose index of -1 is invalid.
        for (std::size_t i = 0; i < params_.size(); ++i)
            if (params_[i].name == name) return ParameterHandle{std::int32_t(i)};
        return {};
    }
    std::uint32_t GetParameterCount() const override { return std::uint32_t(params_.size()); }
    ParameterHandle GetParameter(std::uint32_t index) const override {
        return index < params_.size() ? ParameterHandle{std::int32_t(index)} : ParameterHandle{};
    }
    bool GetParameterInfo(ParameterHandle h, ParameterInfo& out) const override {
        const Parameter* p = param(h);
        if (!p) return false;
        // The name is a view into the stored parameter, which stays put because the list is not
        // changed after the build.
        out.name = p->name;
        out.type = p->type;
        out.elements = p->elements;
        return true;
    }
    TechniqueHandle GetTechniqueByName(std::string_view name) const override {
        for (std::size_t i = 0; i < techniques_.size(); ++i)
            if (techniques_[i].name == name) return TechniqueHandle{std::int32_t(i)};
        return {};
    }
    std::uint32_t GetTechniqueCount() const override { return std::uint32_t(techniques_.size()); }
    TechniqueHandle GetTechnique(std::uint32_t index) const override {
        return index < techniques_.size() ? TechniqueHandle{std::int32_t(index)} : TechniqueHandle{};
    }
    std::uint32_t GetPassCount(TechniqueHandle t) const override {
        return t.valid() && std::size_t(t.index) < techniques_.size() ? std::uint32_t(techniques_[std::size_t(t.index)].passes.size())
                                                                      : 0;
    }

    // --- technique ---
    bool SetTechnique(TechniqueHandle t) override {
        // Switching is refused while begun, since the saved states belong to the current technique
        // and BeginPass looks its passes up again through current_.
        if (!t.valid() || std::size_t(t.index) >= techniques_.size() || begun_) return false;
        current_ = t.index;
        device_->NoteEffectCall("SetTechnique", this, techniques_[std::size_t(t.index)].name, nullptr, 0);
        return true;
    }
    TechniqueHandle GetCurrentTechnique() const override {
        return techniques_.empty() ? TechniqueHandle{} : TechniqueHandle{current_};
    }

    // --- values ---
    bool SetBool(ParameterHandle h, bool value) override {
        const float f = value ? 1.0f : 0.0f;
        return store(h, ParameterType::Bool, "SetBool", &f, 1);
    }
    bool SetInt(ParameterHandle h, std::int32_t value) override {
        // Integers are kept as floats, which hold whole numbers exactly up to 16,777,216 in size;
        // beyond that a value may be rounded.
        const float f = float(value);
        return store(h, ParameterType::Int, "SetInt", &f, 1);
    }
    bool SetFloat(ParameterHandle h, float value) override { return store(h, ParameterType::Float, "SetFloat", &value, 1); }
    bool SetVector(ParameterHandle h, const Vec4& value) override {
        const float f[4] = {value.x, value.y, value.z, value.w};
        return store(h, ParameterType::Vector, "SetVector", f, 4);
    }
    bool SetMatrix(ParameterHandle h, const Matrix& value) override {
        return store(h, ParameterType::Matrix, "SetMatrix", value.m, 16);
    }
    bool SetMatrixArray(ParameterHandle h, const Matrix* values, std::uint32_t count) override {
        const Parameter* p = param(h);
        if (!p || p->type != ParameterType::Matrix || (count > 0 && !values)) return false;
        // A single matrix counts as a bound of 1. A count of 0 is accepted: it copies nothing, yet
        // still moves the generation on and is noted.
        if (count > std::max<std::uint32_t>(p->elements, 1)) return false;
        // The note below passes count * 16 floats starting at the first matrix, which is only
        // right if the matrices follow one another without padding.
        static_assert(sizeof(Matrix) == 16 * sizeof(float), "matrices are 16 packed floats");
        float* dst = values_->floats.data() + p->offset;
        for (std::uint32_t i = 0; i < count; ++i) std::memcpy(dst + 16 * i, values[i].m, sizeof values[i].m);
        ++values_->generation;
        device_->NoteEffectCall("SetMatrixArray", this, p->name, count ? values[0].m : nullptr, std::size_t(count) * 16);
        return true;
    }
    bool SetTexture(ParameterHandle h, Texture* texture) override {
        const Parameter* p = param(h);
        if (!p || p->type != ParameterType::Texture) return false;
        Texture*& slot = values_->textures[p->offset];
        // Setting the texture already in the slot changes neither its reference count nor the
        // generation, though the call is still noted.
        if (slot != texture) {
            if (texture) texture->AddRef();
            if (slot) slot->Release();
            slot = texture;
            ++values_->generation;
        }
        device_->NoteEffectCall("SetTexture", this, p->name, nullptr, 0);
        return true;
    }
    std::uint32_t GetValue(ParameterHandle h, float* out, std::uint32_t capacity) const override {
        const Parameter* p = param(h);
        if (!p || p->type == ParameterType::Texture) return 0;
        // A null out just asks for the size. With a capacity of 4 on a single matrix, 4 floats are
        // copied and 16 is returned.
        if (out) std::memcpy(out, values_->floats.data() + p->offset, sizeof(float) * std::min(capacity, p->floats));
        return p->floats;
    }
    // No reference is added for the caller, so the pointer is good only while something else, such
    // as this slot, holds the texture.
    Texture* GetTexture(ParameterHandle h) const override {
        const Parameter* p = param(h);
        return p && p->type == ParameterType::Texture ? values_->textures[p->offset] : nullptr;
    }

    // --- drawing ---
    bool Begin(std::uint32_t* passes, std::uint32_t flags) override {
        if (begun_ || techniques_.empty()) return false;
        const Technique& t = techniques_[std::size_t(current_)];
        begun_ = true;
        // Remembered because End takes no flags and has to know whether states were saved.
        restore_ = (flags & kEffectDoNotSaveState) == 0;
        saved_.clear();
        if (restore_)
            for (RenderState s : t.touched) saved_.push_back({s, device_->GetRenderState(s)});
        if (passes) *passes = std::uint32_t(t.passes.size());
        const float n = float(t.passes.size());
        device_->NoteEffectCall("Begin", this, t.name, &n, 1);
        return true;
    }
    bool BeginPass(std::uint32_t index) override {
        if (!begun_ || openPass_ >= 0) return false;
        const Technique& t = techniques_[std::size_t(current_)];
        if (index >= t.passes.size()) return false;
        const Pass& pass = t.passes[index];
        openPass_ = int(index);
        const float i = float(index);
        device_->NoteEffectCall("BeginPass", this, t.name, &i, 1);
        // States are not reset between passes: one set by pass 0 and not mentioned by pass 1 is
        // still in force there, until End restores it or something else changes it.
        for (const EffectFileState& s : pass.states) device_->SetRenderState(s.state, s.value);
        // The device receives the shared pointer itself, so the block stays alive while bound, and
        // later setter calls write into that same block. A fixed-function pass binds no values.
        device_->SetShaderProgram(pass.program, pass.program ? values_ : nullptr);
        return true;
    }
    // Nothing has to be flushed, because the setters write straight into the block handed over in
    // BeginPass; the call is just noted.
    void CommitChanges() override { device_->NoteEffectCall("CommitChanges", this, {}, nullptr, 0); }
    void EndPass() override {
        // Harmless without an open pass, so a stray call does not unbind a program set by someone
        // else.
        if (openPass_ < 0) return;
        openPass_ = -1;
        device_->NoteEffectCall("EndPass", this, {}, nullptr, 0);
        device_->SetShaderProgram(nullptr, nullptr);
    }
    void End() override {
        if (!begun_) return;
        // A pass left open is closed first, which puts the device back on its fixed-function
        // program before the states are restored.
        if (openPass_ >= 0) EndPass();
        begun_ = false;
        device_->NoteEffectCall("End", this, {}, nullptr, 0);
        if (restore_)
            for (const auto& [state, value] : saved_) device_->SetRenderState(state, value);
    }
    std::string_view SourceName() const override { return name_; }

private:
    // Turns a handle into its parameter, or null when the index is negative or past the end. A
    // handle carries no mark of its effect, so one from another effect is judged by its index
    // alone.
    const Parameter* param(ParameterHandle h) const {
        return h.valid() && std::size_t(h.index) < params_.size() ? &params_[std::size_t(h.index)] : nullptr;
    }

    // Shared by the setters of numeric values. The type check also keeps the copy in bounds, since
    // each setter passes the float count that belongs to its type. On an array it writes element 0
    // and leaves the others alone.
    bool store(ParameterHandle h, ParameterType type, const char* call, const float* src, std::uint32_t n) {
        const Parameter* p = param(h);
        if (!p || p->type != type) return false;
        std::memcpy(values_->floats.data() + p->offset, src, sizeof(float) * n);
        ++values_->generation;
        device_->NoteEffectCall(call, this, p->name, src, n);
        return true;
    }

    // Starts at one for the creator, whose reference is passed on through the out parameter.
    long refs_ = 1;
    Device* device_;
    std::string name_;
    std::vector<Parameter> params_;
    // Shared, not owned outright, because the device may keep the block after this effect is gone.
    std::shared_ptr<ShaderValues> values_ = std::make_shared<ShaderValues>();
    std::vector<Technique> techniques_;
    std::vector<ShaderProgram*> programs_;
    std::int32_t current_ = 0;
    bool begun_ = false, restore_ = true;
    // The index of the open pass, or -1 when none is open.
    int openPass_ = -1;
    std::vector<std::pair<RenderState, std::uint32_t>> saved_;
};

}  // namespace

Result CreateEffectFromDescription(Device& device, const EffectFile& file, std::string_view name, Effect*& out) {
    out = nullptr;
    auto* effect = new EffectImpl(device, std::string(name));
    if (Result built = effect->build(file); !built) {
        // This drops the sole reference, so the destructor runs and releases the programs made
        // before the failure; out stays null.
        effect->Release();
        return built;
    }
    out = effect;
    return Result::success();
}

Result CreateEffectFromText(Device& device, std::string_view text, std::string_view name, Effect*& out) {
    out = nullptr;
    // The description can go when this returns, since the build copies the names, states and
    // values it keeps.
    EffectFile file;
    if (Result read = readEffectFile(text, name, file); !read) return read;
    return CreateEffectFromDescription(device, file, name, out);
}

Result CreateEffectFromFile(Device& device, std::string_view contentPath, const EffectSources& sources, Effect*& out) {
    out = nullptr;
    std::string bytes;
    if (Result read = readEffectBytes(contentPath, bytes); !read) return read;
    // Without a translator a file of either form goes on to the text reader, which reports a
    // foreign one to the caller.
    if (sources.hlsl && !isEffectFormat(bytes)) {
        // With a translator the file is the content's own: what it asks and we cannot run is a refusal
        // to show, never a reason to put another effect in its place.
        Result made = CreateHlslEffect(device, bytes, contentPath, *sources.hlsl, out);
        // The foreign kind is the same value as Unsupported, so an Unsupported failure from the
        // translated build is changed as well; other kinds pass through.
        if (made.kind == kForeignEffectFormat) made.kind = FailureKind::BadFormat;
        return made;
    }
    return CreateEffectFromText(device, bytes, contentPath, out);
}

Result CreateEffectFromFile(Device& device, std::string_view contentPath, Effect*& out) {
    // Empty sources mean no translator, so callers of this form can still see kForeignEffectFormat
    // and use an effect of their own.
    return CreateEffectFromFile(device, contentPath, EffectSources{}, out);
}

Result readEffectBytes(std::string_view contentPath, std::string& bytes) {
    // A file that cannot be read is told by its path alone.
    const Result readable = checkContentFile(contentPath);
    // The file is opened only after the check passes. A failed check keeps its own kind, while a
    // file that passes but cannot be opened counts as Unreadable.
    std::FILE* f = readable.ok() ? openContentFile(contentPath) : nullptr;
    if (!f) return Result::failure(readable.ok() ? FailureKind::Unreadable : readable.kind, std::string(contentPath));
    // One byte past the limit is enough to refuse a file that is too large.
    bytes.assign(kMaxEffectFileBytes + 1, '\0');
    // Shrinks the buffer to what was read. A length of kMaxEffectFileBytes + 1 therefore marks a
    // file over the limit; it is returned as a success here, and the refusal is left to whoever
    // takes the bytes. An empty file gives empty bytes.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    // Asked before fclose, after which the stream may no longer be used. Reaching the end of the
    // file early is not an error.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return Result::failure(FailureKind::Unreadable, std::string(contentPath));
    return Result::success();
}

}  // namespace qv::gfx
