#include "app/app_platform.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/data_folder.h"
#include "core/command_line.h"
#include "core/engine.h"
#include "platform/fs/safe_write.h"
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
    if (!device.ReadBackBuffer(w, h, rgba)) {
        std::fprintf(stderr, "quorvane: could not write the screenshot %s: the frame cannot be read back\n",
                     path.c_str());
        return false;
    }
    if (Result written = gfx::writePng(path, w, h, rgba); !written) {
        std::fprintf(stderr, "quorvane: %s\n", written.message.c_str());
        return false;
    }
    return true;
}

}  // namespace

int runApplication(const ParsedArguments& parsed, const char* argv0) {
    RuntimeOptions options = parsed.options;
    // A data folder that is not there is an error, not an invitation to play whatever lies here.
    if (!options.dataDir.empty()) {
        if (Result usable = checkDataFolder(options.dataDir); !usable) {
            std::fprintf(stderr, "quorvane: %s\n", usable.message.c_str());
            return 2;
        }
    }
    // A screenshot that could not be written is known before the first frame, not after the last.
    if (!options.screenshot.empty()) {
        // Written after the run, which changes into the data folder: taken from where we were started.
        if (options.screenshot[0] != '/') options.screenshot = std::filesystem::absolute(options.screenshot).string();
        if (Result writable = checkOutputPath(options.screenshot); !writable) {
            std::fprintf(stderr, "quorvane: %s\n", writable.message.c_str());
            return 2;
        }
    }

    std::unique_ptr<SdlWindow> sdlWindow;
    if (!options.headless) {
        std::string why;
        sdlWindow = SdlWindow::create(kProductTitle, kClientWidth, kClientHeight, &why);
        if (!sdlWindow) {
            std::fprintf(stderr, "quorvane: no display (%s): playing headless\n", why.c_str());
            options.headless = true;
        }
    }

    std::string deviceError;
    std::unique_ptr<gfx::Device> device =
        sdlWindow ? gfx::createWindowedGlDevice(sdlWindow->handle(), &deviceError)
                  : gfx::createHeadlessGlDevice(kClientWidth, kClientHeight, &deviceError);
    if (!device) std::fprintf(stderr, "quorvane: no graphics device: %s\n", deviceError.c_str());

    HeadlessWindow headlessWindow;
    StderrMessageSink stderrMessages;
    SdlMessageSink windowMessages(sdlWindow.get());
    StderrLogSink logSink;
    FreeTypeFont font;
    RealClock realClock;
    FixedClock fixedClock(options.fixedStepMs > 0 ? options.fixedStepMs : 1.0);

    Platform platform;
    platform.device = device.get();
    platform.window = sdlWindow ? static_cast<Window*>(sdlWindow.get()) : &headlessWindow;
    platform.clock = options.fixedStepMs > 0 ? static_cast<Clock*>(&fixedClock) : &realClock;
    platform.messages = sdlWindow ? static_cast<MessageSink*>(&windowMessages) : &stderrMessages;
    platform.log = options.verbose ? &logSink : nullptr;
    platform.notices = &logSink;  // what is not built yet is said whatever the verbosity
    platform.font = &font;

    Engine engine(platform, options);
    if (!engine.initialise(programPathOf(argv0))) {
        engine.showMessage("初期化に失敗しました。");
        return 255;  // the original's exit code -1
    }
    // As the original, a command line that names no ZKP model loads nothing; the user is told why.
    bool refusedModel = false;
    if (!parsed.commandLine.empty()) {
        const std::string model = modelPathOfCommandLine(parsed.commandLine);
        if (!namesZkpModel(model)) {
            std::fprintf(stderr, "quorvane: %s: the runtime's command line takes ZKP models only; "
                                 "quorvane-tool convert %s OUT.zkp makes one\n", model.c_str(), model.c_str());
            refusedModel = true;
        }
    }
    engine.startUp(parsed.commandLine);
    engine.run();
    if (!options.screenshot.empty() && device && !writeScreenshot(*device, options.screenshot)) return 1;
    return engine.startFailed() || refusedModel ? 1 : 0;
}

}  // namespace qv
