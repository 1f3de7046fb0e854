#pragma once
#include "tools/commands/commands.h"

namespace qv::tools {
// quorvane-tool render [--data DIR] [MODEL.zkp] --frames N [--every K] [--fixed-step MS] [--hold VK,...] --out DIR
int runRender(const Args& args, const ToolServices& services);
}  // namespace qv::tools
