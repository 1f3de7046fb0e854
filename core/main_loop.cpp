// The main loop: messages, fixed steps earned from elapsed time, one animation pass and one frame.
#include "anim/advance_animations.h"
#include "audio/music_player.h"
#include "audio/sound_device.h"
#include "core/engine.h"
#include "core/inspector_session.h"
#include "core/step_clock.h"
#include "display/device_framework.h"
#include "display/frame_presenter.h"
#include "movie/movie_player.h"
#include "base/gfx/device.h"
#include "script/script_debugger.h"
#include "script/script_program.h"
#include "world/engine_state.h"

namespace qv {

namespace {
// A paced frame waits at most this long for a step that is about to come due.
constexpr int kMaxStepWaitMs = 2;
}  // namespace

void Engine::waitForDueStep() {
    if (!platform_.clock) return;
    // The next pass reads the timer after the 1 ms sleep; with the millisecond timer a frame paced to
    // the display can come a hair before its step and show an empty text queue.
    const double now = platform_.clock->nowMs();
    if (now < state().clock.lastTime) return;
    const float earned = state().clock.stepBank;
    for (int wait = 0; wait <= kMaxStepWaitMs; ++wait) {
        const float elapsed = static_cast<float>(now + 1 + wait - state().clock.lastTime);
        if (earned + elapsed * kStepsPerMs >= 1.0f) {
            if (wait > 0) platform_.clock->sleepMs(static_cast<std::uint32_t>(wait));
            return;
        }
    }
}


// The viewer's movie keys, with Ctrl held: Space pauses and resumes, Right steps one frame while paused,
// Left goes back one second, Shift+Left back to the start; F12 opens and closes the inspector. The keys
// reach the key table all the same.
void Engine::handleMovieKey(int virtualKey) {
    auto& st = state();
    if (!st.keyDown[0x11]) return;
    if (virtualKey == 0x7B) {
        setInspectorOpen(!inspectorOpen());
        return;
    }
    if (st.movieState != MoviePlaying) return;
    switch (virtualKey) {
        case 0x20: setMoviePaused(*this, !st.movie.paused); break;
        case 0x27: stepMovieFrame(*this); break;
        case 0x25: seekMovie(*this, st.keyDown[0x10] ? 0 : st.movie.currentFrame - 60); break;
        default: break;
    }
}

void Engine::advanceFade() {
    state().fade += state().fadeSpeed;
    if (state().fade < 0) {
        state().fade = 0;
        state().fadeSpeed = 0;
    } else if (state().fade > 1) {
        state().fade = 1;
        state().fadeSpeed = 0;
    }
    setFade(state().fade);
}

void Engine::step() {
    ++stepsRun_;
    setClearColour(128, 128, 128);
    if (state().movieState != MovieIdle) {
        // The movie advances per frame; an ended movie's world is emptied by the next step.
        if (state().movieState == MovieEnded) {
            state().movieState = MovieIdle;
            resetMovieWorld(*this);
        }
    } else if (state().runMode == RunScript) {
        runStep(*this);
    } else {
        setEye(0, 0, state().cameraDistance * -15.0f);
        setTarget(0, 0, 0);
    }
    setLightColour(1, 1, 1);
    setLightPosition(-500, 500, -500);
    setAmbient(0.15f, 0.15f, 0.15f);
}

bool Engine::runPass() {
    if (quit_) return false;
    ++passes_;
    dispatchMusicEnd(*this);
    // Active: take a waiting message without waiting; paused (a menu open, the size being changed):
    // wait for the next one. No steps and no frames run while paused.
    const bool paused = isPaused(*this);
    if (platform_.window) {
        if (auto event = paused ? platform_.window->wait() : platform_.window->poll()) {
            dispatchMessage(*event);
            return !quit_;
        }
    }
    if (isDeviceLost(*this) && platform_.clock) platform_.clock->sleepMs(100);
    if (paused) {
        ++pausedPasses_;
        return !quit_;
    }

    const double now = platform_.clock ? platform_.clock->nowMs() : 0.0;
    if (state().clock.lastTime > now) state().clock.lastTime = now;  // the 32-bit counter wrapped
    const double elapsed = now - state().clock.lastTime;
    state().clock.lastTime = platform_.clock ? platform_.clock->nowMs() : 0.0;

    const bool inspected = inspectorShapesPasses();
    if (inspected) advanceInspectedWorld(elapsed);
    else advanceWorld(elapsed);
    if (inspected) showInspector();
    if (renderAndPresent(*this)) {
        ++framesRendered_;
        if (pacesFrames() && platform_.window) {
            platform_.window->paceFrame();
            waitForDueStep();
        }
    }
    if (inspected) endInspectedPass();
    pumpAudio(*this);
    if (platform_.clock) platform_.clock->endPass();
    return !quit_;
}

bool Engine::runEarnedSteps(double elapsed, bool stopWhereTheScriptStops) {
    state().clock.stepLength = static_cast<float>(elapsed) * kStepsPerMs;
    state().clock.stepBank += state().clock.stepLength;
    if (state().clock.stepBank > kMaxBankedSteps) state().clock.stepBank = kMaxBankedSteps;
    while (state().clock.stepBank >= 1.0f) {
        state().clock.stepBank -= 1.0f;
        step();
        advanceFade();
        if (stopWhereTheScriptStops && scriptStopped(*this)) return true;
    }
    return false;
}

void Engine::advanceWorld(double elapsed) {
    runEarnedSteps(elapsed, false);
    if (afterSteps_) afterSteps_(*this);

    advanceAnimations(*this);
}

void Engine::run() {
    while (runPass()) {
        if (options_.frames > 0 && framesRendered_ >= options_.frames) break;
        // Paused with no window to wake it: nothing can end the pause.
        if (isPaused(*this) && (!platform_.window || platform_.window->headless())) break;
    }
}

}  // namespace qv
