#include "tools/commands/inspect_effect.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "base/fs/path_resolver.h"
#include "base/gfx/effect.h"
#include "base/gfx/effect_file.h"
#include "base/gfx/hlsl_effect.h"
#include "base/gfx/hlsl_effect_file.h"

namespace qv::tools {

namespace {

using nlohmann::json;

const char kUsage[] = "usage: quorvane-tool inspect FILE.fx [--glsl]\n";

const char* typeName(gfx::ParameterType t) {
    switch (t) {
        case gfx::ParameterType::Bool: return "bool";
        case gfx::ParameterType::Int: return "int";
        case gfx::ParameterType::Float: return "float";
        case gfx::ParameterType::Vector: return "float4";
        case gfx::ParameterType::Matrix: return "float4x4";
        case gfx::ParameterType::Texture: return "texture";
    }
    return "?";
}

json statesOf(const std::vector<gfx::EffectFileState>& states) {
    json out = json::object();
    for (const gfx::EffectFileState& s : states) out[std::string(gfx::effectStateName(s.state))] = s.value;
    return out;
}

json samplerOf(const gfx::ShaderSampler& s) {
    return {{"minFilter", s.minFilter}, {"magFilter", s.magFilter}, {"mipFilter", s.mipFilter},
            {"addressU", s.addressU}, {"addressV", s.addressV}};
}

json ownFormat(const gfx::EffectFile& file, bool glsl) {
    json out = {{"format", "QVFX"}, {"version", file.version}};
    json params = json::array();
    for (const gfx::EffectFileParameter& p : file.parameters) {
        json j = {{"name", p.name}, {"type", typeName(p.type)}, {"line", p.line}};
        if (p.elements) j["elements"] = p.elements;
        if (!p.initial.empty()) j["initial"] = p.initial;
        if (p.type == gfx::ParameterType::Texture) j["sampler"] = samplerOf(p.sampler);
        params.push_back(j);
    }
    out["parameters"] = params;
    json techniques = json::array();
    for (const gfx::EffectFileTechnique& t : file.techniques) {
        json passes = json::array();
        for (const gfx::EffectFilePass& p : t.passes) {
            json j = {{"name", p.name}, {"line", p.line}, {"states", statesOf(p.states)}};
            if (p.vertexBlock >= 0) {
                j["vertex"] = file.blocks[std::size_t(p.vertexBlock)].name;
                j["fragment"] = file.blocks[std::size_t(p.fragmentBlock)].name;
                if (glsl) {
                    j["vertexGlsl"] = file.blocks[std::size_t(p.vertexBlock)].code;
                    j["fragmentGlsl"] = file.blocks[std::size_t(p.fragmentBlock)].code;
                }
            }
            passes.push_back(j);
        }
        techniques.push_back({{"name", t.name}, {"line", t.line}, {"passes", passes}});
    }
    out["techniques"] = techniques;
    return out;
}

json direct3D9(const gfx::HlslEffectFile& file) {
    json out = {{"format", "Direct3D 9"}};
    json params = json::array();
    for (const gfx::HlslParameter& p : file.parameters) {
        json j = {{"name", p.name}, {"type", p.typeName}, {"line", p.line}};
        if (p.elements) j["elements"] = p.elements;
        if (!p.semantic.empty()) j["semantic"] = p.semantic;
        if (!p.annotations.empty()) j["annotations"] = p.annotations;
        if (!p.initial.empty()) j["initial"] = p.initial;
        params.push_back(j);
    }
    out["parameters"] = params;
    json samplers = json::array();
    for (const gfx::HlslSampler& s : file.samplers) {
        json j = {{"name", s.name}, {"line", s.line}, {"state", samplerOf(s.state)}};
        if (!s.texture.empty()) j["texture"] = s.texture;
        if (s.stage >= 0) j["stage"] = s.stage;
        samplers.push_back(j);
    }
    out["samplers"] = samplers;
    json techniques = json::array();
    for (const gfx::HlslTechnique& t : file.techniques) {
        json passes = json::array();
        for (const gfx::HlslPass& p : t.passes) {
            json j = {{"name", p.name}, {"line", p.line}, {"states", statesOf(p.states)}};
            if (p.hasVertex) j["vertexShader"] = {{"profile", p.vertex.profile}, {"entry", p.vertex.entry}};
            if (p.hasPixel) j["pixelShader"] = {{"profile", p.pixel.profile}, {"entry", p.pixel.entry}};
            passes.push_back(j);
        }
        techniques.push_back({{"name", t.name}, {"line", t.line}, {"passes", passes}});
    }
    out["techniques"] = techniques;
    return out;
}

void print(const json& j) { std::printf("%s\n", j.dump(2, ' ', false, json::error_handler_t::replace).c_str()); }

}  // namespace

int inspectEffectCommand(const Args& args, const ToolServices& services) {
    std::string file;
    bool glsl = false;
    for (const std::string& a : args) {
        if (a == "--glsl") {
            glsl = true;
        } else if (file.empty() && a.rfind("--", 0) != 0) {
            file = a;
        } else {
            return std::fprintf(stderr, "%s", kUsage), 2;
        }
    }
    if (file.empty()) return std::fprintf(stderr, "%s", kUsage), 2;
    const std::string path = commandLinePath(file);
    json out = {{"file", file}};
    std::string bytes;
    if (Result read = gfx::readEffectBytes(path, bytes); !read) {
        out["refused"] = read.message;
        print(out);
        return 1;
    }
    if (gfx::isEffectFormat(bytes)) {
        gfx::EffectFile effect;
        if (Result r = gfx::readEffectFile(bytes, file, effect); !r) {
            out["refused"] = r.message;
            print(out);
            return 1;
        }
        out.update(ownFormat(effect, glsl));
        print(out);
        return 0;
    }
    gfx::HlslEffectFile effect;
    if (Result r = gfx::readHlslEffectFile(bytes, file, gfx::hlslIncludesBeside(path), effect); !r) {
        out["format"] = "Direct3D 9";
        out["refused"] = r.message;
        print(out);
        return 1;
    }
    out.update(direct3D9(effect));
    if (glsl) {
        if (!services.backends.shaders) {
            out["glslRefused"] = "this tool has no HLSL compiler";
            print(out);
            return 1;
        }
        gfx::EffectFile programs;
        if (Result r = gfx::translateHlslEffect(bytes, path, *services.backends.shaders, programs); !r) {
            out["glslRefused"] = r.message;
            print(out);
            return 1;
        }
        for (std::size_t t = 0; t < programs.techniques.size(); ++t)
            for (std::size_t p = 0; p < programs.techniques[t].passes.size(); ++p) {
                const gfx::EffectFilePass& pass = programs.techniques[t].passes[p];
                json& j = out["techniques"][t]["passes"][p];
                if (!pass.vertexSource.empty()) {
                    j["vertexGlsl"] = pass.vertexSource;
                    j["fragmentGlsl"] = pass.fragmentSource;
                }
            }
    }
    print(out);
    return 0;
}

}  // namespace qv::tools
