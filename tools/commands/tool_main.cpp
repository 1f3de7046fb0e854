// quorvane-tool: inspection and authoring of the engine's content.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <new>
#include <vector>
#include <algorithm>

#include "base/fs/option_paths.h"
#include "base/fs/program_layout.h"
#include "platform/fs/safe_write.h"
#include "platform/signals/stop_signals.h"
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

// The options of every command that take a value, and those that name an output.
const std::vector<std::string> kValueOptions = {"-o", "--out", "--texels", "--format", "--pose", "--frame", "--data",
                                                "--fps", "--size", "--start-frame", "--frames", "--replay-input",
                                                "--avoid-encoder", "--movie", "--every", "--view", "--camera",
                                                "--steps", "--hold", "--script-out", "--showcase-out",
                                                "--showcase-source", "--start-out", "--source", "--break"};
const std::vector<std::string> kOutputOptions = {"-o", "--out", "--texels", "--script-out", "--showcase-out",
                                                 "--start-out"};

// One check for every command before it runs: an option given twice, an empty output name, or an
// output that names an input of the same command (pack x.json -o x.json) is refused. Output names are
// made absolute here, before any command changes folder.
qv::Result checkCommandOptions(const std::string& command, qv::tools::Args& args) {
    // Export takes --avoid-encoder once per encoder to leave out.
    std::vector<std::string> once;
    for (const std::string& a : args) once.push_back(command == "export" && a == "--avoid-encoder" ? std::string() : a);
    if (const std::string twice = qv::repeatedOption(once, kValueOptions); !twice.empty())
        return qv::Result::failure(qv::FailureKind::BadFormat, "option " + twice + " is given twice");
    std::vector<qv::NamedPath> outputs, inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool output = std::find(kOutputOptions.begin(), kOutputOptions.end(), a) != kOutputOptions.end();
        if (output && i + 1 < args.size()) {
            std::string path;
            if (qv::Result fixed = qv::absoluteOutputPath(a, args[i + 1], path); !fixed) return fixed;
            outputs.emplace_back(a, path);
            args[i + 1] = path;
        } else if (a == "--replay-input" && i + 1 < args.size()) {
            inputs.emplace_back(a, args[i + 1]);
        } else if (!a.empty() && a[0] != '-') {
            inputs.emplace_back("input", a);
            continue;
        } else {
            continue;
        }
        ++i;
    }
    return qv::checkOutputsApart(outputs, inputs);
}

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
        qv::tools::Args args(argv + 2, argv + argc);
        for (const std::string& a : args) {
            if (c.usage && (a == "--help" || a == "-h")) {
                std::fputs(c.usage, stdout);
                return 0;
            }
        }
        if (qv::Result fixed = checkCommandOptions(c.name, args); !fixed) {
            std::fprintf(stderr, "%s: %s\n", c.name, fixed.message.c_str());
            return 2;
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
    qv::installStopSignals();
    int status = 1;
    try {
        status = runCommand(argc, argv);
    } catch (const std::bad_alloc&) {
        // The readers catch it where they read; this is what slipped past them, said once, not an abort.
        std::fprintf(stderr, "quorvane-tool: %s: out of memory\n", argc > 1 ? argv[1] : "");
        return 1;
    }
    // Output lost on its way out (a full disk, a closed pipe) is a failure, not a success.
    if (qv::Result flushed = qv::finishStandardOutput(); !flushed) {
        std::fprintf(stderr, "quorvane-tool: %s\n", flushed.message.c_str());
        return status ? status : 1;
    }
    // A command that ran to its end after Ctrl+C or SIGTERM still says it was stopped.
    return status == 0 ? qv::stopStatus(0) : status;
}
