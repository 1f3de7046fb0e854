#pragma once
// The commands of quorvane-tool. Each takes the arguments after its name and the program's services
// (its decoders, converters and launcher, for the engines it builds) and returns the exit status.
#include <string>
#include <vector>

#include "tools/commands/tool_services.h"

namespace qv::tools {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* summary;
    int (*run)(const Args& args, const ToolServices& services);  // null in the small tool: the full tool runs it
    const char* usage = nullptr;  // printed for `COMMAND --help` (null: the command prints its own)
};

// Every command, in the order --help lists them.
const std::vector<Command>& commands();

}  // namespace qv::tools
