#include "tools/commands.h"

namespace qv::tool {

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
    };
    return table;
}

}  // namespace qv::tool
