#pragma once
// The engine's side of the inspector: whether it is open, where the engine stands (halted at a
// breakpoint or stepping), the movie-frame breakpoints, the pass timings and the view it hands to the
// panels. An engine makes one the first time the inspector opens or a breakpoint is asked for; until
// then the main loop runs exactly as without an inspector.
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/ui/inspector_view.h"
#include "script/script_debugger.h"

namespace qv {

class Engine;
struct ScriptStore;

class InspectorSession {
public:
    bool open() const { return open_; }
    void setOpen(Engine& engine, bool open);

    // The engine stands: no steps and no animation run, frames are still drawn.
    bool halted() const { return halted_; }
    const std::string& haltReason() const { return haltReason_; }
    void halt(const std::string& reason);
    // Continue after a halt (the cut-short step is finished first by the caller).
    void release() { halted_ = false, haltReason_.clear(); }

    // Script breakpoints (kept here so that they are the debugger's only while the inspector is open or a
    // tool asked for them) and movie-frame breakpoints.
    bool toggleScriptBreakpoint(Engine& engine, int function, int instruction);
    void addScriptBreakpoint(Engine& engine, int function, int instruction);
    bool toggleFrameBreakpoint(int frame);
    const std::vector<int>& frameBreakpoints() const { return frameBreakpoints_; }
    // Hands the kept script breakpoints to the store's debugger (after a program was loaded).
    void armScriptBreakpoints(Engine& engine);
    // Breakpoints take effect while the inspector is open or when a tool set them without it.
    bool breakpointsActive() const { return open_ || armedWithoutUi_; }

    // One engine step was asked for: run it (with its frame), then stand again.
    bool takeEngineStep() {
        const bool asked = engineStepAsked_;
        engineStepAsked_ = false;
        return asked;
    }
    void askEngineStep() { engineStepAsked_ = true; }

    // Timing of the parts of one pass (only while open).
    void beginPart();
    void endPart(float inspector::PassTimes::*part);
    void beginPass() { current_ = {}; }
    void addFrameTimes(float renderMs, float presentMs) {
        current_.render = renderMs;
        current_.present = presentMs;
    }
    void endPass();

    // The view of the engine as it stands, for the panels and for run-script's JSON.
    const inspector::InspectorView& buildView(Engine& engine);
    const inspector::InspectorView& view() const { return view_; }

private:
    void buildScript(Engine& engine);
    const std::vector<inspector::FunctionView>& listingOf(const ScriptStore& store);

    bool open_ = false;
    bool armedWithoutUi_ = false;
    bool halted_ = false;
    std::string haltReason_;
    bool engineStepAsked_ = false;
    std::vector<ScriptBreakpoint> scriptBreakpoints_;
    std::vector<int> frameBreakpoints_;

    std::chrono::steady_clock::time_point partStart_;
    inspector::PassTimes current_;
    std::deque<inspector::PassTimes> history_;

    // The disassembled program, made again only when another program is loaded.
    std::vector<inspector::FunctionView> listing_;
    const void* listedFunctions_ = nullptr;
    std::size_t listedCount_ = 0;
    std::size_t listedInstructions_ = 0;

    inspector::InspectorView view_;
};

// Every view part built from an engine; the script part needs the session's listing cache.
void buildMovieView(Engine& engine, inspector::MovieView& out);
void buildSlotsView(Engine& engine, inspector::SlotsView& out);
void measureContent(Engine& engine, inspector::FrameView& out);

}  // namespace qv
