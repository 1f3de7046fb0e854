/*
 * Holds the tool's table of commands, each with its name, a summary and the function to run. The
 * inspect entry leads to a second choice by file extension, which hands the unchanged arguments to
 * the inspector of that kind.
 */
#include "tools/commands.h"

#include <cstdio>

#include "world/file_ops.h"
#include "tools/convert_command.h"
#include "tools/inspect_command.h"
#include "tools/movie_commands.h"
#include "tools/render_command.h"
#include "tools/script_commands.h"

namespace qv::tool {

namespace {
// Each format adds its inspector here, by extension.
int inspectCommand(const Args& args) {
    // This has to come before args[0] is read. Status 2 marks a wrong call.
    if (args.empty()) {
        std::fprintf(stderr, "usage: quorvane-tool inspect FILE [--pose MOTION:FRAME]\n");
        return 2;
    }
    // The file must be the first argument; an option placed before it would be taken as the file
    // name.
    const std::string extension = extensionOf(args[0]);
    if (equalsIgnoringCase(extension, "zks")) return inspectScriptCommand(args);
    if (equalsIgnoringCase(extension, "zkv")) return inspectMovieCommand(args);
    if (isModelExtension(extension)) return inspectModelCommand(args);
    // Whatever no earlier test claims goes to the image inspector, including a name without an
    // extension.
    return inspectImageCommand(args);
}
}  // namespace

const std::vector<Command>& commands() {
    static const std::vector<Command> table = {
        {"asm", "assemble a script program: asm SOURCE -o Program.ZKS", assembleCommand},
        {"disasm", "disassemble Program.ZKS into the assembler's text form", disassembleCommand},
        {"run-script", "run Program.ZKS headless: run-script FILE --steps N [--hold VK,...] --json", runScriptCommand},
        {"inspect",
         "print a file as JSON: Program.ZKS (the script store), movies (--frame N, --raw), models (--pose MOTION:FRAME "
         "adds the pose), images",
         inspectCommand},
        {"pack", "MOVIE.json -o MOVIE.zkv: write the movie that inspect --raw printed", packCommand},
        {"convert", "IN OUT.zkp: write a model the runtime loads as a ZKP 2006000 file", runConvert},
        {"render", "play headless and write frames as PNG pictures", runRender},
    };
    return table;
}

}  // namespace qv::tool
