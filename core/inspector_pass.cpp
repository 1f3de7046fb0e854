// A main-loop pass with the inspector: the panels' requests, the halt at a breakpoint (no steps and no
// animation, the frame still drawn), single steps, the playback rate, and the pass timings.
#include <algorithm>
#include <string>

#include "anim/advance_animations.h"
#include "anim/skinning.h"
#include "core/engine.h"
#include "core/inspector_session.h"
#include "core/step_clock.h"
#include "display/device_framework.h"
#include "movie/movie_player.h"
#include "base/text/sjis.h"
#include "script/script_debugger.h"
#include "script/script_program.h"
#include "script/script_store.h"
#include "world/engine_state.h"

namespace qv {

namespace {

constexpr float kSlowestRate = 0.25f, kFastestRate = 4.0f;

std::string stopName(Engine& engine) {
    const ScriptStore* store = scriptStoreOf(engine.state());
    if (!store) return "breakpoint";
    const ScriptRuntime& rt = store->runtime;
    const ScriptFunction* fn = store->function(rt.currentFunction);
    const std::string name = fn ? sjisToUtf8(fn->name.view()) : std::to_string(rt.currentFunction);
    return name + ":" + std::to_string(rt.position);
}

// A movie breakpoint frame passed on the way from `before` to `after` (a restart passes frame 0 on).
bool passedFrame(const std::vector<int>& frames, int before, int after, int& hit) {
    for (int f : frames) {
        const bool passed = after > before ? f > before && f <= after : after < before && (f <= after || f > before);
        if (passed) {
            hit = f;
            return true;
        }
    }
    return false;
}

}  // namespace

InspectorSession& Engine::inspectorSession() {
    if (!inspector_) inspector_ = std::make_unique<InspectorSession>();
    return *inspector_;
}

bool Engine::inspectorOpen() const { return inspector_ && inspector_->open(); }

void Engine::setInspectorOpen(bool open) {
    if (open == inspectorOpen()) return;
    InspectorSession& s = inspectorSession();
    if (!open) {
        // What the inspector changed goes back: the clock's own rate, a cut-short step finished.
        state().clock.rate = 1.0f;
        s.setOpen(*this, false);
        if (!s.breakpointsActive() && scriptStopped(*this)) finishCutStep();
    } else {
        s.setOpen(*this, true);
    }
    deviceFramework(*this).timeFrames = open;
    if (platform_.inspector) platform_.inspector->setOpen(open);
    log("inspector %s", open ? "open" : "closed");
}

bool Engine::inspectorShapesPasses() const {
    return inspector_ && (inspector_->open() || inspector_->breakpointsActive() || inspector_->halted());
}

void Engine::finishCutStep() {
    if (!scriptStopped(*this)) return;
    runStep(*this);
    // The step's end, as step() does after the script (the rest of the step may have moved the light).
    setLightColour(1, 1, 1);
    setLightPosition(-500, 500, -500);
    setAmbient(0.15f, 0.15f, 0.15f);
}

void Engine::applyInspectorRequests(const inspector::InspectorRequests& r) {
    InspectorSession& s = inspectorSession();
    if (r.rate) state().clock.rate = std::clamp(*r.rate, kSlowestRate, kFastestRate);
    if (r.pause) setMoviePaused(*this, *r.pause);
    if (r.stepFrame) {
        if (!state().movie.paused) setMoviePaused(*this, true);
        stepMovieFrame(*this);
    }
    if (r.seekFrame) seekMovie(*this, *r.seekFrame);
    if (r.toggleBreakpoint) s.toggleScriptBreakpoint(*this, r.toggleBreakpoint->first, r.toggleBreakpoint->second);
    if (r.toggleFrameBreakpoint) s.toggleFrameBreakpoint(*r.toggleFrameBreakpoint);
    if (!s.halted()) return;
    if (r.resume) {
        s.release();
        finishCutStep();
        if (scriptStopped(*this)) s.halt("breakpoint " + stopName(*this));
    } else if (r.stepInstruction) {
        if (ScriptStore* store = scriptStoreOf(state())) attachDebugger(*store).stopBeforeNext = true;
        s.release();
        finishCutStep();
        // Still cut short: it stands before the next instruction. Else the step ended and the next step
        // stops at its first instruction.
        if (scriptStopped(*this)) s.halt("instruction " + stopName(*this));
    } else if (r.stepEngine) {
        s.askEngineStep();
    }
}

void Engine::advanceInspectedWorld(double elapsed) {
    InspectorSession& s = *inspector_;
    if (platform_.inspector) {
        const inspector::InspectorRequests requests = platform_.inspector->takeRequests();
        if (requests.any()) applyInspectorRequests(requests);
    }
    s.beginPass();
    s.beginPart();
    const float rate = state().clock.rate;
    if (rate != 1.0f) elapsed *= rate;
    const bool stepOnce = s.takeEngineStep();
    if (s.halted() && !stepOnce) {
        state().clock.stepLength = 0;  // nothing moves: models neither
        s.endPart(&inspector::PassTimes::steps);
        return;
    }
    if (stepOnce) {
        // One engine step: the rest of a cut-short step, or one whole step; its frame; then it stands again.
        s.release();
        if (scriptStopped(*this)) {
            finishCutStep();
        } else {
            step();
            advanceFade();
        }
        state().clock.stepLength = 1.0f;
    } else {
        if (runEarnedSteps(elapsed, s.breakpointsActive())) s.halt("breakpoint " + stopName(*this));
    }
    if (afterSteps_) afterSteps_(*this);
    s.endPart(&inspector::PassTimes::steps);
    if (s.halted() && !stepOnce) return;  // stopped inside this pass's steps: the world stands as it is

    const int before = state().movie.currentFrame;
    const bool moviePlaying = state().movieState == MoviePlaying;
    advancePoses(*this);
    s.endPart(&inspector::PassTimes::animation);
    if (!state().isVideo) skinModels(*this);
    s.endPart(&inspector::PassTimes::skinning);
    int hit = 0;
    if (moviePlaying && s.breakpointsActive() &&
        passedFrame(s.frameBreakpoints(), before, state().movie.currentFrame, hit))
        s.halt("movie frame " + std::to_string(hit));
    if (stepOnce && !s.halted()) s.halt(scriptStopped(*this) ? "breakpoint " + stopName(*this) : "engine step");
}

void Engine::showInspector() {
    if (!inspector_ || !inspector_->open() || !platform_.inspector) return;
    platform_.inspector->show(inspector_->buildView(*this));
}

void Engine::endInspectedPass() {
    if (!inspector_ || !inspector_->open()) return;
    const DeviceFramework& fw = deviceFramework(*this);
    inspector_->addFrameTimes(fw.lastRenderMs, fw.lastPresentMs);
    inspector_->endPass();
}

}  // namespace qv
