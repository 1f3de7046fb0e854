// quorvane-tool: inspection and authoring of the engine's content.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/fs/program_layout.h"
#include "platform/fs/safe_write.h"
#include "tools/commands/commands.h"
#include "tools/media/render_on_demand.h"
#include "tools/media/small_tool_services.h"
#ifndef QV_SMALL_TOOL
#include "tools/media/shaders_on_demand.h"
#endif

namespace {

// The small tool hands a command it leaves out to the full tool in its own folder or, installed, in
// PREFIX/lib/quorvane (found by the executable's own path, not a search path), with the same
// arguments; it returns only on failure.
int runInFullTool(char** argv) {
    const std::string self = qv::ownProgramPath();
    if (self.empty()) return std::fprintf(stderr, "quorvane-tool: cannot find the full tool: %s\n", std::strerror(errno)), 1;
    const std::string full = qv::programFile(self, "quorvane-tool-full", qv::InstalledPlace::Helpers);
    std::fflush(stdout);
    ::execv(full.c_str(), argv);
    std::fprintf(stderr, "quorvane-tool: cannot run %s: %s\n", full.c_str(), std::strerror(errno));
    return 1;
}

#ifdef QV_SMALL_TOOL
// An argument naming a .fx file, or --format fx.
bool namesAnEffectFile(const qv::tools::Args& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--format" && i + 1 < args.size() && (args[i + 1] == "fx" || args[i + 1] == "FX")) return true;
        if (a.size() > 3 && a[0] != '-' && (a.compare(a.size() - 3, 3, ".fx") == 0 || a.compare(a.size() - 3, 3, ".FX") == 0))
            return true;
    }
    return false;
}
#endif

void printHelp() {
    std::printf("usage: quorvane-tool COMMAND [ARGS...]\n"
                "       quorvane-tool --help | --version\n\ncommands:\n");
    for (const auto& c : qv::tools::commands()) std::printf("  %-12s %s\n", c.name, c.summary);
}

// Both tools decode pictures, compressed files, video and MIDI, and the full one renders and encodes,
// through modules opened on first use: a command loads only the libraries it uses.
#ifdef QV_SMALL_TOOL
using ToolBackends = qv::tools::SmallToolServices;
#else
// The full tool compiles HLSL effects too, through the shader module.
struct ToolBackends : qv::tools::SmallToolServices {
    qv::tools::ShadersOnDemand shaders;

    void attachTo(qv::Platform& platform) {
        SmallToolServices::attachTo(platform);
        platform.shaders = &shaders;
    }
};
#endif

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
#ifdef QV_SMALL_TOOL
        // The HLSL compiler is the full tool's: effect files are inspected there.
        if (name == "inspect" && namesAnEffectFile(args)) return runInFullTool(argv);
#endif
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
