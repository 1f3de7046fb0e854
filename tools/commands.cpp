#include "tools/commands.h"

#include "tools/render_command.h"

namespace qv::tool {

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"render", "play headless and write frames as PNG pictures", runRender},
    };
    return table;
}

}  // namespace qv::tool
