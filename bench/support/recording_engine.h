#pragma once
// A fresh engine over a RecordingDevice that does not record, a fixed clock and a message sink: the
// processor cost of a frame without GL.
#include <memory>

#include "core/engine.h"
#include "base/clock/clock.h"
#include "base/gfx/recording_device.h"
#include "base/messages.h"

namespace qv::bench {

struct RecordingEngine {
    gfx::RecordingDevice device{640, 480};
    FixedClock clock{16.667};
    RecordingMessageSink messages;
    std::unique_ptr<Engine> engine;

    RecordingEngine() {
        device.setRecording(false);
        Platform p;
        p.device = &device;
        p.clock = &clock;
        p.messages = &messages;
        engine = std::make_unique<Engine>(p);
    }
};

}  // namespace qv::bench
