#pragma once
#include "tools/commands.h"

namespace qv::tool {
// quorvane-tool export [--data DIR] [START_FILE] --out FILE [--fps N] [--size WxH] [--start-frame N]
//                      [--frames N | --until-end] [--replay-input FILE]
int runExport(const Args& args, const Platform& services);
}  // namespace qv::tool
