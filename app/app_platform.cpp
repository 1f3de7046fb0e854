#include "app/app_platform.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <memory>

#include "core/engine.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/png_file.h"
#include "platform/messages.h"
#include "platform/text/freetype_font.h"
#include "platform/window/headless_window.h"
#include "platform/window/sdl_window.h"

namespace qv {

namespace {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

std::string programPathOf(const char* argv0) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    return argv0;
}

bool writeScreenshot(gfx::Device& device, const std::string& path) {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!device.ReadBackBuffer(w, h, rgba) || !gfx::writePng(path, w, h, rgba)) {
        std::fprintf(stderr, "quorvane: could not write the screenshot %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int runApplication(const ParsedArguments& parsed, const char* argv0) {
    RuntimeOptions options = parsed.options;

    std::unique_ptr<SdlWindow> sdlWindow;
    if (!options.headless) {
        std::string why;
        sdlWindow = SdlWindow::create(kProductTitle, kClientWidth, kClientHeight, &why);
        if (!sdlWindow) {
            std::fprintf(stderr, "quorvane: no display (%s): playing headless\n", why.c_str());
            options.headless = true;
        }
    }

    // The verbose log, made before the device that writes to it and dropped after it.
    StderrLogSink logSink;
    LogSink* const log = options.verbose ? &logSink : nullptr;
    std::string deviceError;
    std::unique_ptr<gfx::Device> device =
        sdlWindow ? gfx::createWindowedGlDevice(sdlWindow->handle(), &deviceError, log)
                  : gfx::createHeadlessGlDevice(kClientWidth, kClientHeight, &deviceError, log);
    if (!device) std::fprintf(stderr, "quorvane: no graphics device: %s\n", deviceError.c_str());

    HeadlessWindow headlessWindow;
    StderrMessageSink stderrMessages;
    SdlMessageSink windowMessages(sdlWindow.get());
    FreeTypeFont font;
    RealClock realClock;
    FixedClock fixedClock(options.fixedStepMs > 0 ? options.fixedStepMs : 1.0);

    Platform platform;
    platform.device = device.get();
    platform.window = sdlWindow ? static_cast<Window*>(sdlWindow.get()) : &headlessWindow;
    platform.clock = options.fixedStepMs > 0 ? static_cast<Clock*>(&fixedClock) : &realClock;
    platform.messages = sdlWindow ? static_cast<MessageSink*>(&windowMessages) : &stderrMessages;
    platform.log = log;
    platform.notices = &logSink;  // what is not built yet is said whatever the verbosity
    platform.font = &font;

    Engine engine(platform, options);
    if (!engine.initialise(programPathOf(argv0))) {
        engine.showMessage("初期化に失敗しました。");
        return 255;  // the original's exit code -1
    }
    engine.startUp(parsed.commandLine);
    engine.run();
    if (!options.screenshot.empty() && device && !writeScreenshot(*device, options.screenshot)) return 1;
    return 0;
}

}  // namespace qv
