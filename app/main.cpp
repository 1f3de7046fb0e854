// quorvane: plays the content of the data folder, or the ZKP model named on the command line.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/app_platform.h"
#include "core/command_line.h"
#include "core/engine.h"
#include "platform/fs/safe_write.h"
#include "platform/signals/stop_signals.h"

int main(int argc, char** argv) {
    // Before the window library starts: it leaves handlers that are already there in place.
    qv::installStopSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    const qv::ParsedArguments parsed = qv::parseArguments(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "quorvane: %s\n%s", parsed.error.c_str(), qv::usageText().c_str());
        return 2;
    }
    int status = 0;
    if (parsed.showHelp) std::fputs(qv::usageText().c_str(), stdout);
    else if (parsed.showVersion) std::printf("quorvane %s\n", QV_VERSION);
    else {
        try {
            status = qv::runApplication(parsed, argc > 0 ? argv[0] : "quorvane");
        } catch (const std::bad_alloc&) {
            // The readers catch it where they read; this is what slipped past them, said once.
            std::fprintf(stderr, "quorvane: out of memory\n");
            return 1;
        }
    }
    if (qv::Result flushed = qv::finishStandardOutput(); !flushed) {
        std::fprintf(stderr, "quorvane: %s\n", flushed.message.c_str());
        return status ? status : 1;
    }
    return status;
}
