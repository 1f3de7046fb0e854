// quorvane-tool: inspection and authoring of the engine's content.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/fs/safe_write.h"
#include "tools/commands/commands.h"
#include "tools/media/render_on_demand.h"
#include "tools/media/small_tool_services.h"

namespace {

// The small tool hands a command it leaves out to the full tool in its own folder (found by the
// executable's own path, not a search path), with the same arguments; it returns only on failure.
int runInFullTool(char** argv) {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return std::fprintf(stderr, "quorvane-tool: cannot find the full tool: %s\n", std::strerror(errno)), 1;
    std::string full(self, static_cast<std::size_t>(n));
    full = full.substr(0, full.rfind('/') + 1) + "quorvane-tool-full";
    std::fflush(stdout);
    ::execv(full.c_str(), argv);
    std::fprintf(stderr, "quorvane-tool: cannot run %s: %s\n", full.c_str(), std::strerror(errno));
    return 1;
}

void printHelp() {
    std::printf("usage: quorvane-tool COMMAND [ARGS...]\n"
                "       quorvane-tool --help | --version\n\ncommands:\n");
    for (const auto& c : qv::tools::commands()) std::printf("  %-12s %s\n", c.name, c.summary);
}

// Both tools decode pictures, compressed files, video and MIDI, and the full one renders and encodes,
// through modules opened on first use: a command loads only the libraries it uses.
using ToolBackends = qv::tools::SmallToolServices;

int runCommand(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("quorvane-tool %s\n", QV_VERSION);
        return 0;
    }
    const std::string name = argv[1];
    for (const auto& c : qv::tools::commands()) {
        if (name != c.name) continue;
        const qv::tools::Args args(argv + 2, argv + argc);
        for (const std::string& a : args) {
            if (c.usage && (a == "--help" || a == "-h")) {
                std::fputs(c.usage, stdout);
                return 0;
            }
        }
        if (!c.run) return runInFullTool(argv);
        ToolBackends backends;
        qv::tools::ToolServices services;
        services.imageCodecs = &backends.imageCodecs;
        backends.attachTo(services.backends);
        qv::tools::RenderOnDemand render;
        services.render = &render;
        services.encoders = &backends.media;
        return c.run(args, services);
    }
    std::fprintf(stderr, "quorvane-tool: unknown command '%s' (see --help)\n", name.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = runCommand(argc, argv);
    // Output lost on its way out (a full disk, a closed pipe) is a failure, not a success.
    if (qv::Result flushed = qv::finishStandardOutput(); !flushed) {
        std::fprintf(stderr, "quorvane-tool: %s\n", flushed.message.c_str());
        return status ? status : 1;
    }
    return status;
}
