#pragma once
#include "core/command_line.h"

namespace qv {
// Builds the platform (window or headless, device, clock, sinks), runs the engine, returns the exit status.
int runApplication(const ParsedArguments& parsed, const char* argv0);
}  // namespace qv
