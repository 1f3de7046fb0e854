// Camera, light, background and fade values that the step, the script and the movie set.
#include "world/context.h"
#include "world/engine_state.h"
#include "base/math/d3dx_math.h"
#include "base/gfx/device.h"

namespace qv {

void EngineContext::rebuildView() {
    state().view = gfx::MatrixLookAtLH(state().eye, state().target, state().up);
    if (platform_.device) platform_.device->SetTransform(gfx::TransformState::View, state().view);
}

void EngineContext::setEye(float x, float y, float z) {
    state().eye = {x, y, z};
    rebuildView();
}

void EngineContext::setTarget(float x, float y, float z) {
    state().target = {x, y, z};
    rebuildView();
}

void EngineContext::setLightPosition(float x, float y, float z) {
    state().lightPosition = {x, y, z};
}

void EngineContext::setLightColour(float r, float g, float b) {
    state().lightColour = {r, g, b};
}

void EngineContext::setAmbient(float r, float g, float b) { state().ambient = {r, g, b}; }

void EngineContext::setClearColour(int r, int g, int b) { state().clearColour = {r, g, b}; }

void EngineContext::setFade(float value) {
    // renderFade is what the renderer draws the global brightness from.
    if (value != state().renderFade) state().renderFade = value;
}

}  // namespace qv
