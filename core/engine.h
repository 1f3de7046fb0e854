#pragma once
// The engine object: owns the one EngineState and reaches the machine through the Platform
// bundle handed to it. Subsystem operations are free functions taking the Engine.
#include <cstdarg>
#include <memory>
#include <string>

#include "core/engine_state.h"
#include "platform/platform.h"

namespace qv {

struct RuntimeOptions {
    std::string dataDir;        // empty: Data beside the program
    bool headless = false;
    long frames = -1;           // end after this many rendered frames; -1 runs until the window closes
    double fixedStepMs = 0;     // > 0: the clock advances this much per main-loop pass
    std::string screenshot;     // PNG of the last frame
    bool verbose = false;
};

class Engine {
public:
    explicit Engine(Platform platform, RuntimeOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    EngineState& state() { return state_; }
    const EngineState& state() const { return state_; }
    Platform& platform() { return platform_; }
    const RuntimeOptions& options() const { return options_; }
    gfx::Device* device() { return platform_.device; }

    // One-time initialisation; false stops the program.
    bool initialise(const std::string& programPath);
    // The start-up sequence; commandLine is the line the program received (the path in double quotes).
    void startUp(const std::string& commandLine);
    // The start-up sequence for a tool that names a model of any format the loader reads (the
    // command line itself takes ZKP models only): the model goes into slot 0 with object 0.
    void startUpWithModel(const std::string& utf8Path);
    // The main loop; returns when the window closes or the frame limit is reached.
    void run();
    // One pass of the main loop; false once the quit message has arrived.
    bool runPass();
    // One fixed step.
    void step();

    // Failures the user must see (UTF-8 text); resets the frame clock afterwards.
    void showMessage(const std::string& utf8Text);
    // A diagnostic line, dropped unless a log sink is attached.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Frame clock
    void resetClock();

    // Camera and light
    void setEye(float x, float y, float z);
    void setTarget(float x, float y, float z);
    bool setLightPosition(float x, float y, float z);
    bool setLightColour(float r, float g, float b);
    void setAmbient(float r, float g, float b);
    void setClearColour(int r, int g, int b);
    void setFade(float value);

    long framesRendered() const { return framesRendered_; }
    long stepsRun() const { return stepsRun_; }

private:
    void handleWindowEvent(const WindowEvent& event);
    void beginStartUp();
    void showStartModel(const std::string& utf8Path, const std::string& caption);
    void rebuildView();
    void advanceFade();

    EngineState state_;
    Platform platform_;
    RuntimeOptions options_;
    long framesRendered_ = 0;
    long stepsRun_ = 0;
    bool quit_ = false;
};

}  // namespace qv
