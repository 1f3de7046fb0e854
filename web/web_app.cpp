/*
 * Drives one engine inside the page. build makes the canvas window, device, clock and sound and
 * hands the engine plain pointers to them, so release drops the engine first. After start, each
 * tick runs engine passes, offers the new frame to the capture hook and reports when the run ends.
 * command and openFolder just leave a request behind: an event in the window's queue, or a folder
 * that the next tick opens with a fresh build.
 */
#include "web/web_app.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/gfx/gl_device.h"
#include "web/web_gl_context.h"

namespace qv::web {

namespace {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;
const char* const kCanvas = "#canvas";

}  // namespace

// The path is good for one request: it is cleared even when the filter refuses it, so a later
// command cannot pick up an old file. Empty means nothing was chosen.
std::string PendingChooser::choose(const FileChoice& request) {
    std::string chosen = std::move(pending_);
    pending_.clear();
    if (chosen.empty()) return {};
    const std::size_t slash = chosen.find_last_of('/');
    if (request.accepts && !request.accepts(chosen.substr(slash == std::string::npos ? 0 : slash + 1))) return {};
    return chosen;
}

WebApp::WebApp(ParsedArguments parsed, PageOptions page)
    : parsed_(std::move(parsed)), page_(std::move(page)), displays_(gfx::defaultDisplayReport()) {}

WebApp::~WebApp() { release(); }

void WebApp::release() {
    engine_.reset();
    audio_.reset();
    device_.reset();
    window_.reset();
    fixedClock_.reset();
}

void WebApp::build() {
    const RuntimeOptions& options = parsed_.options;
    emscripten_set_canvas_element_size(kCanvas, kClientWidth, kClientHeight);
    window_ = std::make_unique<WebWindow>(kCanvas);
    std::unique_ptr<gfx::GlContext> context;
    Result made = createCanvasGlContext(kCanvas, context);
    if (made) made = gfx::createGlDeviceOn(std::move(context), kClientWidth, kClientHeight, true, device_, &log_);
    // Building goes on after a failure, so device_ can be null later; captureIfWanted tests for
    // it.
    if (!made) showInPage("message", "no graphics device: " + made.message);
    if (options.fixedStepMs > 0) fixedClock_ = std::make_unique<FixedClock>(options.fixedStepMs);

    Platform platform;
    platform.device = device_.get();
    platform.window = window_.get();
    platform.clock = fixedClock_ ? fixedClock_.get() : static_cast<Clock*>(&webClock_);
    platform.messages = &messages_;
    platform.log = options.verbose ? &log_ : nullptr;
    platform.notices = &notices_;
    platform.displays = &displays_;
    platform.chooser = &chooser_;
    platform.font = &font_;
    platform.imageCodecs = &imageCodecs_;
    platform.samples = &samples_;
    platform.midi = &midi_;
    // Sound: the capture hook when the page asks for it (with a fixed step), else the speakers.
    if (page_.captureSoundSeconds > 0) {
        audio_ = std::make_unique<PageSoundCapture>(static_cast<double>(page_.captureSoundSeconds));
    } else {
        std::unique_ptr<OpenAlOutput> speakers;
        if (Result opened = OpenAlOutput::open(speakers); opened) {
            speakers->setListenerVolume(options.mute ? 0.0f : static_cast<float>(options.volumePercent / 100.0));
            audio_ = std::move(speakers);
        } else {
            showInPage("notice", "no sound device (" + opened.message + "): playing without sound");
        }
    }
    platform.audio = audio_.get();
    engine_ = std::make_unique<Engine>(platform, options);
}

bool WebApp::start() {
    build();
    if (!engine_->initialise("/quorvane").ok()) {
        engine_->showMessage("初期化に失敗しました。");
        stopped_ = true;
        reportStopped("初期化に失敗しました。");
        return false;
    }
    engine_->startUp(parsed_.commandLine);
    return true;
}

bool WebApp::tick() {
    if (stopped_) return false;
    // The switch waits for the start of a tick, so the engine is not destroyed in the middle of a
    // pass. The movie option is dropped and the capture list is walked from its start again.
    if (!folderToOpen_.empty()) {
        release();
        parsed_.options.dataDir = std::move(folderToOpen_);
        folderToOpen_.clear();
        parsed_.options.movie.clear();
        nextCapture_ = 0;
        if (!start()) return false;
    }
    for (int frame = 0; frame < page_.passesPerFrame; ++frame) {
        // The count before the passes tells when one has drawn. The limit of 1024 gives the
        // browser its turn back even if no pass draws.
        const long before = engine_->framesRendered();
        // Messages take a pass each; a frame is drawn by the first pass that finds none waiting.
        for (int pass = 0; pass < 1024 && engine_->framesRendered() == before; ++pass) {
            if (!engine_->runPass()) {
                // Read before release, which destroys the engine.
                const long frames = engine_->framesRendered();
                stopped_ = true;
                release();
                reportStopped("終了しました。(" + std::to_string(frames) + " frames)");
                return false;
            }
            // A paused engine behind a hidden page may draw nothing, so the tick ends here instead
            // of using up its passes.
            if (engine_->pausedPasses() > 0 && window_->hidden()) return true;
        }
        captureIfWanted();
        reportFrameDone(engine_->framesRendered());
        const RuntimeOptions& options = parsed_.options;
        if (options.frames > 0 && engine_->framesRendered() >= options.frames) {
            stopped_ = true;
            release();
            reportStopped("終了しました。");
            return false;
        }
    }
    return true;
}

void WebApp::captureIfWanted() {
    const long frame = engine_->framesRendered();
    while (nextCapture_ < page_.captureFrames.size() && page_.captureFrames[nextCapture_] < frame) ++nextCapture_;
    // captureFrames rises, so one index is enough: with 100 and 300, frame 100 is taken and frames
    // 101 to 299 return here.
    if (nextCapture_ >= page_.captureFrames.size() || page_.captureFrames[nextCapture_] != frame || !device_) return;
    // Moved on before reading, so a frame that cannot be read back is reported once and not tried
    // again.
    ++nextCapture_;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!device_->ReadBackBuffer(w, h, rgba)) {
        showInPage("notice", "frame " + std::to_string(frame) + " cannot be read back");
        return;
    }
    reportFrame(frame, w, h, rgba.data(), rgba.size());
}

void WebApp::command(int id, const std::string& path) {
    if (!window_) return;
    // The path goes in before the event, so it is there when the engine handles the command. An
    // empty path replaces an old one.
    chooser_.setPending(path);
    WindowEvent e;
    e.kind = WindowEvent::Kind::Command;
    e.code = id;
    window_->push(e);
}

void WebApp::openFolder(const std::string& folder) { folderToOpen_ = folder; }

}  // namespace qv::web
