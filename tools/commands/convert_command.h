#pragma once
// quorvane-tool convert IN OUT.zkp: loads any model the runtime can load and writes it as a ZKP
// 2006000 file, so models made with other tools can be used in movies.
#include "tools/commands/commands.h"

namespace qv::tools {

int runConvert(const Args& args, const ToolServices& services);

}  // namespace qv::tools
