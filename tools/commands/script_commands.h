#pragma once
// quorvane-tool commands for script programs: asm, disasm, run-script and the ZKS inspector.
#include "tools/commands/commands.h"

namespace qv::tools {

int assembleCommand(const Args& args);
int disassembleCommand(const Args& args);
int runScriptCommand(const Args& args, const ToolServices& services);
// The store read from a Program.ZKS as JSON.
int inspectScriptCommand(const Args& args);

}  // namespace qv::tools
