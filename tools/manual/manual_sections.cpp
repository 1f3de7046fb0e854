#include "tools/manual/manual_sections.h"

namespace qv::tools {

namespace {

const char kFiles[] =
    "  PREFIX/share/quorvane/Data  the bundled demo and its System folder (effects, shadow and toon\n"
    "                              pictures): the data folder when no Data lies beside the program\n"
    "  PREFIX/share/quorvane/ScriptDemo, StartData, ShowcaseDemo  the other bundled data folders\n"
    "  PREFIX/lib/quorvane  the tool's helpers: the full tool and its codec and media modules\n"
    "  $XDG_CONFIG_HOME/quorvane/settings  the settings file: lines \"key = value\"\n"
    "  $XDG_CACHE_HOME/quorvane  cached files and logs\n";

const char kEnvironment[] =
    "  XDG_CONFIG_HOME  folder of the settings (default ~/.config)\n"
    "  XDG_CACHE_HOME  folder of the cache (default ~/.cache)\n";

}  // namespace

std::vector<ManPage> manualPages() {
    ManPage runtime;
    runtime.name = "quorvane";
    runtime.summary = "play real-time movies, script programs, 2D animations and models";
    runtime.sections = {
        {"Files", kFiles},
        {"Environment", kEnvironment},
        {"Exit status",
         "  0  the content played\n"
         "  1  the start file or the model named could not be loaded (the program still runs), or an\n"
         "     output could not be written\n"
         "  2  a bad option or data folder\n"},
        {"See also", "quorvane-tool(1)\n"},
    };
    ManPage tool;
    tool.name = "quorvane-tool";
    tool.summary = "inspect, convert, render and export the content quorvane plays";
    tool.sections = {
        {"Files", kFiles},
        {"Environment", kEnvironment},
        {"Exit status",
         "  0  the command did its work\n"
         "  1  the command failed (the reason is on stderr)\n"
         "  2  an unknown command or bad arguments\n"},
        {"See also", "quorvane(1)\n"},
    };
    return {runtime, tool};
}

}  // namespace qv::tools
