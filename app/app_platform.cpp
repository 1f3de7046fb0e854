#include "app/app_platform.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/fs/log_file.h"
#include "base/fs/user_folders.h"
#include "core/data_folder.h"
#include "core/user_settings.h"
#include "core/command_line.h"
#include "core/engine.h"
#include "platform/audio/capture_output.h"
#include "platform/audio/sdl_audio_output.h"
#include "core/input_record.h"
#include "platform/fs/safe_write.h"
#include "platform/signals/stop_signals.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/png_file.h"
#include "platform/image/library_codecs.h"
#include "base/messages.h"
#include "base/text/printable.h"
#include "platform/text/freetype_font.h"
#include "base/window/headless_window.h"
#include "platform/window/sdl_displays.h"
#include "platform/window/sdl_window.h"
#include "app/runtime_services.h"
#include "platform/ui/window_messages.h"
#include "platform/ui/inspector_ui.h"
#include "platform/ui/window_ui.h"
#include "base/gfx/display_report.h"
#include "world/engine_state.h"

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

int runApplication(const ParsedArguments& given, const char* argv0) {
    // The path named opens what it is (a model, a movie, a start file, a data folder), or is refused.
    ParsedArguments parsed = given;
    if (Result opened = applyOpenedPath(parsed, dataFolderFor(programPathOf(argv0), parsed.options.dataDir)); !opened) {
        std::fprintf(stderr, "quorvane: %s\n", printableText(opened.message).c_str());
        return 1;
    }
    RuntimeOptions options = parsed.options;
    // A data folder that is not there is an error, not an invitation to play whatever lies here.
    if (!options.dataDir.empty()) {
        if (Result usable = checkDataFolder(options.dataDir); !usable) {
            std::fprintf(stderr, "quorvane: %s\n", usable.message.c_str());
            return 2;
        }
    }
    // An output that could not be written is known before the first frame, not after the last (the
    // names were made absolute when the arguments were read).
    for (const std::string* output : {&options.screenshot, &options.audioOut, &options.recordInput}) {
        if (output->empty()) continue;
        if (Result writable = checkOutputPath(*output); !writable) {
            std::fprintf(stderr, "quorvane: %s\n", writable.message.c_str());
            return 2;
        }
    }

    std::unique_ptr<SdlWindow> sdlWindow;
    if (!options.headless) {
        // The menu bar sits in a strip above the client area, as a Win32 menu does outside it.
        const Result opened =
            SdlWindow::create(kProductTitle, kClientWidth, kClientHeight + WindowUi::kStripHeight, sdlWindow);
        if (sdlWindow) sdlWindow->setMinimumOuterSize(100, 100);
        if (!sdlWindow) {
            std::fprintf(stderr, "quorvane: no display (%s): playing headless\n", opened.message.c_str());
            options.headless = true;
        }
    }

    // The verbose log, made before the device that writes to it and dropped after it; with log = on in
    // the settings it is kept in the cache folder too, for a run started from the desktop.
    StderrLogSink logSink;
    LogSink* log = options.verbose ? &logSink : nullptr;
    LogFile logFile;
    if (switchValue(userSetting("log")).value_or(false) && !userCacheFolder().empty()) {
        const std::string logPath = userCacheFolder() + "/quorvane.log";
        if (Result opened = logFile.open(logPath, log); opened) log = &logFile;
        else std::fprintf(stderr, "quorvane: %s\n", opened.message.c_str());
    }
    std::unique_ptr<gfx::Device> device;
    const Result made = sdlWindow ? gfx::createWindowedGlDevice(sdlWindow->handle(), device, log)
                                  : gfx::createHeadlessGlDevice(kClientWidth, kClientHeight, device, log);
    if (!made) std::fprintf(stderr, "quorvane: no graphics device: %s\n", made.message.c_str());

    // The menu bar and the file dialog, drawn over the device's frame in the window.
    std::unique_ptr<WindowUi> windowUi;
    gfx::DisplayReport displays = gfx::defaultDisplayReport();
    if (sdlWindow && device) {
        gfx::Device* shown = device.get();
        windowUi = std::make_unique<WindowUi>(sdlWindow->handle(), [shown] { return gfx::showLastFrame(*shown); });
        gfx::setWindowOverlay(*device, windowUi.get());
        sdlWindow->attachUi(windowUi.get());
        displays = describeSdlDisplays(gfx::glMaxSamples(*device), device->AdapterDescription());
    }
    RuntimeServices services;
    // The inspector (Ctrl+F12): over the window, or drawn into the frames when there is none.
    InspectorUi inspectorUi;
    if (windowUi) windowUi->setInspector(&inspectorUi);
    else if (device) gfx::setFrameOverlay(*device, &inspectorUi);

    HeadlessWindow headlessWindow;
    StderrMessageSink stderrMessages;
    SdlMessageSink sdlMessages(sdlWindow.get());
    WindowMessageSink windowMessages(windowUi.get(), sdlMessages);
    FreeTypeFont font;
    gfx::LibraryImageCodecs imageCodecs;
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
    platform.displays = &displays;
    platform.chooser = windowUi.get();
    platform.inspector = &inspectorUi;
    platform.imageCodecs = &imageCodecs;
    services.attachTo(platform);
    // Ctrl+C and SIGTERM reach the main loop as the window's Quit: the run ends at its next pass and
    // what it made is finished below.
    StoppingWindow stoppingWindow(*platform.window);
    platform.window = &stoppingWindow;

    // A recorded session: its messages replayed at their passes, or this session's messages kept.
    Engine* running = nullptr;
    auto passOf = [&running] { return running ? running->passes() : 0L; };
    std::unique_ptr<ReplayWindow> replayWindow;
    if (!options.replayInput.empty()) {
        std::deque<RecordedEvent> events;
        const Result read = readInputRecording(options.replayInput, events);
        if (!read) std::fprintf(stderr, "quorvane: %s\n", read.message.c_str());
        if (!read) return 2;
        replayWindow = std::make_unique<ReplayWindow>(*platform.window, std::move(events), passOf);
        platform.window = replayWindow.get();
    }
    std::unique_ptr<RecordingWindow> recordingWindow;
    if (!options.recordInput.empty()) {
        if (Result r = checkOutputPath(options.recordInput); !r) {
            std::fprintf(stderr, "quorvane: cannot write the input recording: %s\n", r.message.c_str());
            return 2;
        }
        recordingWindow = std::make_unique<RecordingWindow>(*platform.window, passOf);
        platform.window = recordingWindow.get();
    }

    // Sound: a capture file when asked for (headless too), else the desktop's device in a window.
    std::unique_ptr<CaptureOutput> capture;
    std::unique_ptr<SdlAudioOutput> speakers;
    if (!options.audioOut.empty()) {
        if (Result r = CaptureOutput::create(options.audioOut, capture); !r) {
            std::fprintf(stderr, "quorvane: cannot record the sound: %s\n", r.message.c_str());
            return 1;
        }
        platform.audio = capture.get();
    } else if (!options.headless) {
        if (Result r = SdlAudioOutput::open(speakers); r) {
            speakers->setListenerVolume(options.mute ? 0.0f : static_cast<float>(options.volumePercent / 100.0));
            platform.audio = speakers.get();
        } else {
            std::fprintf(stderr, "quorvane: no sound device (%s): playing without sound\n", r.message.c_str());
        }
    }

    Engine engine(platform, options);
    running = &engine;
    if (!engine.initialise(programPathOf(argv0)).ok()) {
        engine.showMessage("初期化に失敗しました。");
        return 255;  // the original's exit code -1
    }
    // As the original, a command line that names no ZKP model loads nothing; the user is told why.
    bool refusedModel = false;
    if (!parsed.commandLine.empty()) {
        const std::string model = printableText(modelPathOfCommandLine(parsed.commandLine));
        if (!takesAsZkpModel(model)) {
            std::fprintf(stderr, "quorvane: %s: the runtime's command line takes ZKP models only; "
                                 "quorvane-tool convert %s OUT.zkp makes one\n", model.c_str(), model.c_str());
            refusedModel = true;
        }
    }
    engine.startUp(parsed.commandLine);
    engine.run();
    const bool shotFailed = !options.screenshot.empty() && device && !writeScreenshot(*device, options.screenshot);
    if (sdlWindow) sdlWindow->attachUi(nullptr);
    if (device) gfx::setWindowOverlay(*device, nullptr);
    if (device) gfx::setFrameOverlay(*device, nullptr);
    if (windowUi) windowUi->setInspector(nullptr);
    windowUi.reset();
    if (capture) {
        if (Result r = capture->finish(); !r) {
            std::fprintf(stderr, "quorvane: %s\n", r.message.c_str());
            return 1;
        }
    }
    if (recordingWindow) {
        if (Result r = writeFileSafely(options.recordInput, recordingWindow->text()); !r) {
            std::fprintf(stderr, "quorvane: cannot write the input recording: %s\n", r.message.c_str());
            return 1;
        }
    }
    return stopStatus(shotFailed || engine.startFailed() || refusedModel ? 1 : 0);
}

}  // namespace qv
