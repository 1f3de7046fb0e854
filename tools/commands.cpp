#include "tools/commands.h"

#include <cstdio>

#include "core/file_ops.h"
#include "tools/inspect_command.h"

namespace qv::tool {

namespace {
// Each format adds its inspector here, by extension.
int inspectCommand(const Args& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: quorvane-tool inspect FILE [--pose MOTION:FRAME]\n");
        return 2;
    }
    const std::string extension = extensionOf(args[0]);
    if (isModelExtension(extension)) return inspectModelCommand(args);
    return inspectImageCommand(args);
}
}  // namespace

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"inspect", "print a file as JSON (models, images; --pose MOTION:FRAME for a model's pose)", inspectCommand},
    };
    return table;
}

}  // namespace qv::tool
