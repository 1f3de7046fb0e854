#pragma once
// `quorvane-tool inspect FILE.fx`: an effect file of either form (our own, or the Direct3D 9 syntax)
// as JSON: its parameters, samplers, techniques, passes and their states; --glsl adds the programs.
#include "tools/commands/commands.h"

namespace qv::tools {

int inspectEffectCommand(const Args& args, const ToolServices& services);

}  // namespace qv::tools
