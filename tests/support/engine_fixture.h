#pragma once
// An engine built over a recording device, a fixed clock, recording message and log sinks and a
// headless window and the image codecs: a test runs its steps and frames by hand and reads what each service was given.
#include <memory>
#include <utility>

#include "base/clock/clock.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"
#include "base/services.h"
#include "base/window/headless_window.h"
#include "core/engine.h"
#include "platform/image/library_codecs.h"
#include "platform/system_services.h"

namespace qv::test {

// The services the bundle carries; one left out is null, as on a machine without it.
struct Services {
    bool device = true;
    bool window = false;
    bool messages = true;
    bool log = false;
    bool notices = true;
    bool imageCodecs = true;
    bool backends = true;  // video files, MIDI, sample conversion, inflation, texture names, the launcher
};

// The machine a test engine runs on.
struct TestServices {
    explicit TestServices(double msPerPass = 16.0, double startMs = 0) : clock(msPerPass, startMs) {}

    gfx::RecordingDevice device{640, 480};
    FixedClock clock;
    RecordingMessageSink messages;
    RecordingLogSink log;
    RecordingLogSink notices;
    HeadlessWindow headless;
    gfx::LibraryImageCodecs codecs;
    SystemServices backends;

    Platform platform(Services use = {}) {
        Platform p;
        p.device = use.device ? &device : nullptr;
        p.window = use.window ? &headless : nullptr;
        p.clock = &clock;
        p.messages = use.messages ? &messages : nullptr;
        p.log = use.log ? &log : nullptr;
        p.notices = use.notices ? &notices : nullptr;
        p.imageCodecs = use.imageCodecs ? &codecs : nullptr;
        if (use.backends) backends.attachTo(p);
        return p;
    }
};

// The services with an engine over them that a test can build again over another bundle.
struct EngineFixture : TestServices {
    using TestServices::TestServices;

    std::unique_ptr<Engine> engine;

    // A fresh engine over `p` in place of the one before.
    Engine& build(const Platform& p, RuntimeOptions options = {}) {
        engine = std::make_unique<Engine>(p, std::move(options));
        return *engine;
    }
    EngineState& st() { return engine->state(); }
};

}  // namespace qv::test
