#include "app/app_platform.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>

#include "core/engine.h"
#include "platform/messages.h"
#include "platform/window/headless_window.h"

namespace qv {

namespace {
std::string programPathOf(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    return argv0;
}
}  // namespace

int runApplication(const ParsedArguments& parsed, const char* argv0) {
    StderrMessageSink messages;
    StderrLogSink logSink;
    HeadlessWindow window;
    RealClock realClock;
    FixedClock fixedClock(parsed.options.fixedStepMs > 0 ? parsed.options.fixedStepMs : 16.667);
    Clock* clock = parsed.options.fixedStepMs > 0 ? static_cast<Clock*>(&fixedClock) : &realClock;

    Platform platform;
    platform.window = &window;
    platform.clock = clock;
    platform.messages = &messages;
    platform.log = parsed.options.verbose ? &logSink : nullptr;

    Engine engine(platform, parsed.options);
    if (!engine.initialise(programPathOf(argv0))) {
        engine.showMessage("初期化に失敗しました。");
        return -1;
    }
    engine.startUp(parsed.commandLine);
    engine.run();
    return 0;
}

}  // namespace qv
