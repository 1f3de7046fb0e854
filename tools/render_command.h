#pragma once
#include "tools/commands.h"

namespace qv::tool {
// quorvane-tool render [--data DIR] [MODEL.zkp] --frames N [--every K] [--fixed-step MS] [--hold VK,...] --out DIR
int runRender(const Args& args, const Platform& services);
}  // namespace qv::tool
