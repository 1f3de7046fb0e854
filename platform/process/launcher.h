#pragma once
// Starting another program (the web browser through xdg-open) with an argument list: fork and exec,
// never a shell, so no character of an argument can change what runs.
#include <string>
#include <vector>

#include "base/services.h"

namespace qv {

// Starts argv[0] (looked up in PATH) with the arguments; the child is not waited for and leaves no
// zombie. False when it could not be started.
bool launchDetached(const std::vector<std::string>& argv);

class ProcessLauncher final : public ProgramLauncher {
public:
    bool launch(const std::vector<std::string>& argv) override { return launchDetached(argv); }
};

}  // namespace qv
