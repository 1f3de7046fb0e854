#pragma once
// What every subsystem works on: the one engine state record and the platform services (device,
// window, clock, message sink, log, font). The Engine in core/ is this context plus the start-up, the
// main loop and the commands; subsystem operations take the context so that none of them needs core/.
#include <memory>
#include <string>

#include "base/services.h"

namespace qv {

struct EngineState;

class EngineContext {
public:
    explicit EngineContext(Platform platform);
    virtual ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    EngineState& state() { return *state_; }
    const EngineState& state() const { return *state_; }
    Platform& platform() { return platform_; }
    gfx::Device* device() { return platform_.device; }

    // Failures the user must see (UTF-8 text); resets the frame clock afterwards.
    void showMessage(const std::string& utf8Text);
    // A diagnostic line, dropped unless a log sink is attached.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line the user sees without asking for the verbose log: the log sink when one is attached,
    // else standard error. For what is not built yet and for refusals that carry no message box.
    void notice(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Frame clock: the next pass counts time from now, so a blocking load is not caught up as steps.
    void resetClock();

    // Camera and light: the values the step, the script and the movie set for the renderer.
    void setEye(float x, float y, float z);
    void setTarget(float x, float y, float z);
    void setLightPosition(float x, float y, float z);
    void setLightColour(float r, float g, float b);
    void setAmbient(float r, float g, float b);
    void setClearColour(int r, int g, int b);
    void setFade(float value);

protected:
    void rebuildView();

    // Held apart so that code needing only the services or the log does not compile against the
    // state's tables.
    std::unique_ptr<EngineState> state_;
    Platform platform_;
};

}  // namespace qv
