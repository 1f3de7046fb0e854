#include "tools/commands.h"

#include "tools/convert_command.h"

namespace qv::tool {

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"convert", "IN OUT.zkp: write a model the runtime loads as a ZKP 2006000 file", runConvert},
    };
    return table;
}

}  // namespace qv::tool
