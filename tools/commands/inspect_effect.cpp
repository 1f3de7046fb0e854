/*
 * Describes effect files as JSON and adds the GLSL of their passes. A Direct3D 9 file goes through
 * two stages: it is parsed into a form that lists parameters, samplers and techniques, then
 * translated with the shader compiler the services offer, if there is one. For our own format the
 * caller brings both the parsed effect and its form, and only the GLSL is added. In both cases
 * passes are matched by position, so a form must keep techniques and passes in the order of the
 * effect.
 */
#include "tools/commands/inspect_effect.h"

#include "base/gfx/hlsl_effect.h"
#include "base/gfx/hlsl_effect_file.h"

namespace qv::tools {

namespace {

using nlohmann::json;

json statesOf(const std::vector<gfx::EffectFileState>& states) {
    json out = json::array();
    for (const gfx::EffectFileState& s : states)
        out.push_back({{"state", std::string(gfx::effectStateName(s.state))}, {"value", s.value}});
    return out;
}

json samplerOf(const gfx::ShaderSampler& s) {
    return {{"minFilter", s.minFilter}, {"magFilter", s.magFilter}, {"mipFilter", s.mipFilter},
            {"addressU", s.addressU}, {"addressV", s.addressV}};
}

// Parts a declaration leaves out are written as null instead of being dropped, so entries of one
// kind have the same keys and a reader need not test for them. An element count of 0, for
// instance, becomes null.
json formOf(const gfx::HlslEffectFile& file) {
    json params = json::array();
    for (const gfx::HlslParameter& p : file.parameters) {
        json j = {{"name", p.name}, {"type", p.typeName}, {"line", p.line}};
        j["elements"] = p.elements ? json(p.elements) : json(nullptr);
        j["semantic"] = p.semantic.empty() ? json(nullptr) : json(p.semantic);
        j["annotations"] = p.annotations;
        j["initial"] = p.initial.empty() ? json(nullptr) : json(p.initial);
        params.push_back(std::move(j));
    }
    json samplers = json::array();
    for (const gfx::HlslSampler& s : file.samplers) {
        json j = {{"name", s.name}, {"line", s.line}, {"sampler", samplerOf(s.state)}};
        j["texture"] = s.texture.empty() ? json(nullptr) : json(s.texture);
        // Stage 0 is a real stage, so only a negative number is turned into null.
        j["stage"] = s.stage >= 0 ? json(s.stage) : json(nullptr);
        samplers.push_back(std::move(j));
    }
    auto shader = [](bool has, const gfx::HlslShaderCall& c) -> json {
        if (!has) return nullptr;
        return {{"profile", c.profile}, {"entry", c.entry}, {"arguments", c.arguments}};
    };
    json techniques = json::array();
    for (const gfx::HlslTechnique& t : file.techniques) {
        json passes = json::array();
        for (const gfx::HlslPass& p : t.passes)
            passes.push_back({{"name", p.name}, {"line", p.line}, {"states", statesOf(p.states)},
                              {"vertexShader", shader(p.hasVertex, p.vertex)},
                              {"pixelShader", shader(p.hasPixel, p.pixel)}});
        techniques.push_back({{"name", t.name}, {"line", t.line}, {"passes", passes}});
    }
    return {{"parameters", params}, {"samplers", samplers}, {"techniques", techniques}};
}

}  // namespace

// `refused` is written only on a refusal and never cleared, so it should be empty when passed in.
// The JSON returned holds whatever was reached: just the format name if parsing failed, or the
// whole form without "compiles" if translation did.
json direct3D9EffectToJson(const std::string& file, const std::string& path, const std::string& bytes,
                           const ToolServices& services, bool glsl, std::string& refused) {
    json out = {{"effectFormat", "direct3d9"}};
    gfx::HlslEffectFile effect;
    if (Result r = gfx::readHlslEffectFile(bytes, file, gfx::hlslIncludesBeside(path), effect); !r) {
        refused = r.message;
        return out;
    }
    out.update(formOf(effect));
    // Compiling is what the runtime does with the file: a refusal here is the runtime's box.
    if (!services.backends.shaders) {
        // Lacking a compiler is a refusal only if GLSL was asked for. Otherwise the parsed form is
        // a complete answer, and the absent "compiles" key shows that nothing was tried.
        if (glsl) refused = "this tool has no HLSL compiler";
        return out;
    }
    gfx::EffectFile programs;
    if (Result r = gfx::translateHlslEffect(bytes, path, *services.backends.shaders, programs); !r) {
        refused = r.message;
        return out;
    }
    out["compiles"] = true;
    if (!glsl) return out;
    // The second limit matters because indexing a JSON array past its end would add null entries
    // to it instead of failing.
    for (std::size_t t = 0; t < programs.techniques.size() && t < out["techniques"].size(); ++t)
        for (std::size_t p = 0; p < programs.techniques[t].passes.size(); ++p) {
            const gfx::EffectFilePass& pass = programs.techniques[t].passes[p];
            json& j = out["techniques"][t]["passes"][p];
            j["vertexGlsl"] = pass.vertexSource.empty() ? json(nullptr) : json(pass.vertexSource);
            j["fragmentGlsl"] = pass.fragmentSource.empty() ? json(nullptr) : json(pass.fragmentSource);
        }
    return out;
}

void addOwnEffectGlsl(const gfx::EffectFile& effect, json& form) {
    std::string common;
    // The common code is gathered before any pass is handled, since such a block may stand
    // anywhere in the list. The pieces are joined in file order and put in front of both programs
    // of a pass.
    for (const gfx::EffectFileBlock& b : effect.blocks)
        if (b.kind == gfx::EffectBlockKind::Common) common += b.code;
    for (std::size_t t = 0; t < effect.techniques.size(); ++t)
        for (std::size_t p = 0; p < effect.techniques[t].passes.size(); ++p) {
            const gfx::EffectFilePass& pass = effect.techniques[t].passes[p];
            json& j = form["techniques"][t]["passes"][p];
            // A negative index means the pass has no such block. Programs are shown only in pairs:
            // vertex block 2 with fragment block -1 gives null for both.
            const bool has = pass.vertexBlock >= 0 && pass.fragmentBlock >= 0;
            j["vertexGlsl"] = has ? json(common + effect.blocks[std::size_t(pass.vertexBlock)].code) : json(nullptr);
            j["fragmentGlsl"] = has ? json(common + effect.blocks[std::size_t(pass.fragmentBlock)].code) : json(nullptr);
        }
}

}  // namespace qv::tools
