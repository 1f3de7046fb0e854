#pragma once
// The runtime's command line: the original received one raw line (a model path in double quotes);
// we receive argv and build that line, then apply the original's rule to it unchanged.
#include <string>
#include <vector>

#include "base/result.h"
#include "core/runtime_options.h"

namespace qv {

// The ranges of the numeric options (the tool's render takes the same).
constexpr long kMaxFrames = 1000000000;       // a frame count
constexpr double kMaxFixedStepMs = 1000000;   // milliseconds per main-loop pass

struct ParsedArguments {
    RuntimeOptions options;
    std::string commandLine;  // the line the original would have received; empty when none
    bool showHelp = false;
    bool showVersion = false;
    std::string error;        // non-empty: a bad option (exit status 2)
};

ParsedArguments parseArguments(const std::vector<std::string>& args);
std::string usageText();

// `quorvane PATH` opens what PATH is, by its first bytes before its extension: a ZKP model stays the
// command line's model, a ZKV becomes the movie to open, a ZKA or ZKS the start file to play in its
// folder, a folder the data folder. A name not found where the program was started is looked up in
// `dataFolder`. Anything else fails with what it is and what the runtime opens (exit status 1).
Result applyOpenedPath(ParsedArguments& parsed, const std::string& dataFolder);

// The model path named by a raw command line: its first and last characters dropped.
std::string modelPathOfCommandLine(const std::string& commandLine);
// True when the path's extension is "zkp" ignoring case.
bool namesZkpModel(const std::string& path);
// True when the path names a ZKP model by its extension or holds one by its first bytes.
bool takesAsZkpModel(const std::string& path);

}  // namespace qv
