// quorvane-tool: inspection and authoring of the engine's content.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fs/safe_write.h"
#include "tools/commands.h"

namespace {

void printHelp() {
    std::printf("usage: quorvane-tool COMMAND [ARGS...]\n"
                "       quorvane-tool --help | --version\n\ncommands:\n");
    for (const auto& c : qv::tool::commands()) std::printf("  %-12s %s\n", c.name, c.summary);
}

int runCommand(int argc, char** argv) {
    // A call without a command also prints the help, but returns 2 as a usage error; help that was
    // asked for returns 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvane-tool %s\n", QV_VERSION);
        return 0;
    }
    const std::string name = argv[1];
    for (const auto& c : qv::tool::commands()) {
        if (name != c.name) continue;
        const qv::tool::Args args(argv + 2, argv + argc);
        // A help flag at any position wins over running the command, but only where the command
        // has a usage text; one without it receives the flag as an ordinary argument.
        for (const std::string& a : args) {
            if (c.usage && (a == "--help" || a == "-h")) {
                std::fputs(c.usage, stdout);
                return 0;
            }
        }
        return c.run(args);
    }
    // Reached only when no name in the table matched exactly; the message goes to stderr, so
    // standard output stays empty.
    std::fprintf(stderr, "quorvane-tool: unknown command '%s' (see --help)\n", name.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = runCommand(argc, argv);
    // Output lost on its way out (a full disk, a closed pipe) is a failure, not a success.
    if (qv::Result flushed = qv::finishStandardOutput(); !flushed) {
        std::fprintf(stderr, "quorvane-tool: %s\n", flushed.message.c_str());
        // A command that already failed keeps its own status; only a 0 is turned into 1.
        return status ? status : 1;
    }
    return status;
}
