/*
 * Runs an engine without a screen, one frame at a time. open() builds the headless device, window,
 * clock, message sink and font, hands the engine plain pointers to them and starts it with or
 * without a model. nextFrame() then runs passes until a frame has been drawn, and readFrame()
 * fetches the device's back buffer. Everything lives in one Parts object, so open() has to succeed
 * before the other calls have an engine to work on.
 */
#include "tools/render_session.h"

#include "core/engine.h"
#include "platform/clock/clock.h"
#include "platform/gfx/gl_device.h"
#include "platform/messages.h"
#include "platform/text/freetype_font.h"
#include "platform/window/headless_window.h"

namespace qv {

// Members are destroyed in reverse order: the engine goes first, while the device, window, clock
// and font it was given still exist, and the device goes before its log.
struct RenderSession::Parts {
    StderrLogSink deviceLog;  // the device's diagnostics, on stderr as the tools print everything
    std::unique_ptr<gfx::Device> device;
    HeadlessWindow window;
    std::unique_ptr<FixedClock> clock;
    StderrMessageSink messages;
    FreeTypeFont font;
    std::unique_ptr<Engine> engine;
};

RenderSession::RenderSession() = default;
RenderSession::~RenderSession() = default;

bool RenderSession::open(const RenderSessionOptions& options, std::string& error) {
    parts_ = std::make_unique<Parts>();
    parts_->device = gfx::createHeadlessGlDevice(options.width, options.height, &error, &parts_->deviceLog);
    if (!parts_->device) return false;
    parts_->clock = std::make_unique<FixedClock>(options.stepMs > 0 ? options.stepMs : 16.667);
    Platform platform;
    platform.device = parts_->device.get();
    platform.window = &parts_->window;
    platform.clock = parts_->clock.get();
    platform.messages = &parts_->messages;
    platform.font = &parts_->font;
    RuntimeOptions runtime;
    runtime.dataDir = options.dataDir;
    runtime.headless = true;
    runtime.fixedStepMs = options.stepMs;
    parts_->engine = std::make_unique<Engine>(platform, runtime);
    if (!parts_->engine->initialise(options.programPath)) {
        error = "the engine could not be initialised";
        return false;
    }
    // Held keys are set before start-up begins; codes outside 0 to kKeyCount - 1 are dropped, as
    // they would index past the key table.
    for (int key : options.heldKeys)
        if (key >= 0 && key < kKeyCount) parts_->engine->state().keyDown[key] = 1;
    if (options.model.empty())
        parts_->engine->startUp(std::string());
    else
        parts_->engine->startUpWithModel(options.model);
    return true;
}

bool RenderSession::nextFrame() {
    if (!parts_ || !parts_->engine) return false;
    // Comparing with this count tells a pass that drew from one that did not; after 1000 passes
    // without a frame the call gives up with false.
    const long before = parts_->engine->framesRendered();
    // A pass renders unless a window message was handled; a device that cannot draw ends the run.
    for (int pass = 0; pass < 1000; ++pass) {
        if (!parts_->engine->runPass()) return false;
        if (parts_->engine->framesRendered() > before) return true;
    }
    return false;
}

bool RenderSession::readFrame(std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) {
    return parts_ && parts_->device && parts_->device->ReadBackBuffer(width, height, rgba);
}

long RenderSession::framesRendered() const { return parts_ && parts_->engine ? parts_->engine->framesRendered() : 0; }

Engine& RenderSession::engine() { return *parts_->engine; }

}  // namespace qv
