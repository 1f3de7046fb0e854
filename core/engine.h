#pragma once
// The engine object: owns the one EngineState and reaches the machine through the Platform
// bundle handed to it. Subsystem operations are free functions taking the context it is built on.
#include <cstdarg>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "base/ui/inspector_view.h"
#include "core/open_target.h"
#include "core/runtime_options.h"
#include "world/context.h"

namespace qv {

class InspectorSession;

class Engine : public EngineContext {
public:
    explicit Engine(Platform platform, RuntimeOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const RuntimeOptions& options() const { return options_; }

    // One-time initialisation; a failure stops the program. A failure of the device has been shown to
    // the user already; the caller shows the content's own "initialisation failed" box after it.
    Result initialise(const std::string& programPath);
    // The start-up sequence; commandLine is the line the program received (the path in double quotes).
    void startUp(const std::string& commandLine);
    // The start-up sequence for a tool that names a model of any format the loader reads (the
    // command line itself takes ZKP models only): the model goes into slot 0 with object 0. The reader's
    // result: why it did not read the file (the importers say it nowhere else). `format` names the reader
    // (an extension) for a file whose own extension does not.
    Result startUpWithModel(const std::string& utf8Path, const std::string& format = {});
    // Opens a movie as the File menu's ZKV command does: its items resolve from its folder, it repeats.
    // Fails when the movie could not be loaded (its box or notice has said why).
    Result openMovie(const std::string& utf8Path);
    // Starts the playing movie at `frame` as if it had played there, without the fade-in; the next pass
    // shows that frame.
    void startMovieAt(long frame);
    // The main loop; returns when the window closes or the frame limit is reached.
    void run();
    // One pass of the main loop; false once the quit message has arrived.
    bool runPass();
    // One fixed step.
    void step();
    // Runs after the steps of every pass, before its animations and frame: a tool that shows a model
    // from its own camera places it there, after the step has placed the default one.
    void setAfterSteps(std::function<void(Engine&)> hook) { afterSteps_ = std::move(hook); }

    // Frames are paced to 60 a second in a window on the real clock; fixed-step and headless
    // runs go as fast as they go.
    bool pacesFrames() const { return !options_.headless && options_.fixedStepMs <= 0; }

    // The window procedure: the program's handler (commands, Escape), then the framework's (sizing,
    // activation, keys and mouse, menu loop, close). Tests hand messages here directly.
    void dispatchMessage(const WindowEvent& event);
    // A menu command of menu 141 (see platform/ui/menu_resource.h).
    void runCommand(int command);
    // A file or folder dropped on the window opens as the menu would open it: a ZKV as the ZKV command, MIDI
    // or video as the MCI command, a folder holding a start file as a new data folder; anything else is
    // refused in a box that says why.
    void openDropped(const std::string& linuxPath);
    // The music commands' dialog: the chosen file's whole path, the working folder left as it was.
    std::string chooseMusic();
    // Opens the maker's web page from the setting; false (with a message) when no address is set.
    bool openWebPage();

    // The inspector (Ctrl+F12): its panels draw on the platform's inspector surface. The session exists
    // from the first opening or breakpoint on; while it is closed and no tool armed a breakpoint the
    // main loop runs exactly as without one.
    void setInspectorOpen(bool open);
    bool inspectorOpen() const;
    InspectorSession& inspectorSession();
    InspectorSession* inspectorIfAny() { return inspector_.get(); }
    // Carries out what the panels asked for (also called by the tool's own loops).
    void applyInspectorRequests(const inspector::InspectorRequests& requests);
    // Runs the rest of a step the script machine cut short at a breakpoint, and the step's end.
    void finishCutStep();

    long framesRendered() const { return framesRendered_; }
    // The start file or the command line's model could not be loaded: the program goes on as the
    // original did, and its exit status says so at the end.
    bool startFailed() const { return startFailed_; }
    long stepsRun() const { return stepsRun_; }
    // Main-loop passes begun so far (the pass a message arrives in).
    long passes() const { return passes_; }
    // Passes that ran nothing because the application was paused.
    long pausedPasses() const { return pausedPasses_; }
    bool quitting() const { return quit_; }

private:
    void handleMovieKey(int virtualKey);
    void frameworkHandler(const WindowEvent& event);
    void sizeWindowToFourByThree();
    void closeWindow();
    void beginStartUp();
    // A render setting: the option when given (0 or 1), else the settings file's key, else `fallback`.
    bool renderSwitch(int option, const char* key, bool fallback);
    bool showStartModel(const std::string& utf8Path, const std::string& caption, const std::string& format = {},
                        Result* reason = nullptr);
    // A start file of the kind (movie, 2D animation, program) in the working folder; `taken` as the start
    // sequence takes it (a program is taken even when it could not be read). False when not loaded.
    bool playStartFile(OpenKind kind, const std::string& sjisName, bool& taken);
    // The first of Movie.ZKV, Start.ZKA, Program.ZKS in the working folder.
    void playStartFiles();
    void showProgramCaption();
    void advanceFade();
    // After a paced frame: waits the millisecond or two until a step that is about to come due.
    void waitForDueStep();
    // The steps a pass earned and the animation pass: as the original, or with the inspector's halts,
    // playback rate and timings.
    // The steps the elapsed time earns, each with its fade; with `stopWhereTheScriptStops`, it stops after
    // a step that left the script stopped (at a breakpoint) and says so.
    bool runEarnedSteps(double elapsedMs, bool stopWhereTheScriptStops);
    void advanceWorld(double elapsedMs);
    void advanceInspectedWorld(double elapsedMs);
    bool inspectorShapesPasses() const;
    void showInspector();
    void endInspectedPass();

    RuntimeOptions options_;
    long framesRendered_ = 0;
    long stepsRun_ = 0;
    long pausedPasses_ = 0;
    long passes_ = 0;
    bool quit_ = false;
    bool startFailed_ = false;
    bool released_ = false;
    std::function<void(Engine&)> afterSteps_;
    std::unique_ptr<InspectorSession> inspector_;
};

}  // namespace qv
