#pragma once
// inspect of an effect file in the Direct3D 9 syntax (our own format's form is in tools/json): its
// parameters with semantics and annotations, samplers, techniques, passes and states, and with --glsl
// every pass's GLSL through the compiler. And the GLSL of our own format's passes.
#include <string>

#include <nlohmann/json.hpp>

#include "base/gfx/effect_file.h"
#include "tools/commands/tool_services.h"

namespace qv::tools {

// The form of `bytes` read from `path`; `refused` gets why it cannot be run (empty when it can).
nlohmann::json direct3D9EffectToJson(const std::string& file, const std::string& path, const std::string& bytes,
                                     const ToolServices& services, bool glsl, std::string& refused);

// Adds "vertexGlsl" and "fragmentGlsl" to each pass of `form` (as effectFileToJson made it) that has programs.
void addOwnEffectGlsl(const gfx::EffectFile& effect, nlohmann::json& form);

}  // namespace qv::tools
