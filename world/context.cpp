/*
 * Gives subsystems the engine state and sends their messages, log lines and notices to the
 * platform's services. log and notice share formatLine; log drops its line when no log sink is
 * attached, while notice falls back to standard error when there is no notice sink.
 */
#include "world/context.h"

#include <cstdarg>
#include <cstdio>

#include "base/text/printable.h"
#include "world/engine_state.h"

namespace qv {

namespace {

std::string formatLine(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up the copy; a va_list that vsnprintf has read cannot be read again,
    // so args is kept for the writing pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        // One extra char for the NUL: "abc" measures 3, is written into 4 and cut back to 3.
        line.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<std::size_t>(n));
    }
    return line;
}

}  // namespace

EngineContext::EngineContext(Platform platform)
    : state_(std::make_unique<EngineState>()), platform_(platform) {}

EngineContext::~EngineContext() = default;

void EngineContext::showMessage(const std::string& utf8Text) {
    if (platform_.messages) platform_.messages->show(utf8Text, state().productTitle);
    resetClock();
}

void EngineContext::log(const char* format, ...) {
    if (!platform_.log) return;
    va_list args;
    va_start(args, format);
    const std::string line = formatLine(format, args);
    va_end(args);
    platform_.log->line(line);
}

void EngineContext::notice(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatLine(format, args);
    va_end(args);
    if (platform_.notices)
        platform_.notices->line(line);
    else
        std::fprintf(stderr, "%s\n", printableText(line).c_str());
    // The verbose log keeps the whole story in one place.
    if (platform_.log && platform_.log != platform_.notices) platform_.log->line(line);
}

void EngineContext::resetClock() {
    if (platform_.clock) state().clock.lastTime = platform_.clock->nowMs();
}

}  // namespace qv
