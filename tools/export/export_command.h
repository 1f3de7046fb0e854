#pragma once
#include "tools/commands/commands.h"

namespace qv::tools {
// quorvane-tool export [--data DIR] [START_FILE] --out FILE [--fps N] [--size WxH] [--start-frame N]
//                      [--frames N | --until-end] [--replay-input FILE]
int runExport(const Args& args, const ToolServices& services);
}  // namespace qv::tools
