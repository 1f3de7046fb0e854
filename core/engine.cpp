#include "core/engine.h"

#include <cstdio>
#include <vector>

#include "platform/gfx/device.h"

namespace qv {

Engine::Engine(Platform platform, RuntimeOptions options) : platform_(platform), options_(std::move(options)) {}

Engine::~Engine() = default;

void Engine::showMessage(const std::string& utf8Text) {
    if (platform_.messages) platform_.messages->show(utf8Text, state_.productTitle);
    resetClock();
}

void Engine::log(const char* format, ...) {
    if (!platform_.log) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        line.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    platform_.log->line(line);
}

}  // namespace qv
