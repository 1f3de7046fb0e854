#pragma once
namespace qv {
class EngineContext;
// The device framework's frame entry: checks for a lost device, renders the frame and presents it.
// False when the device is lost and the frame was not shown.
bool renderAndPresent(EngineContext& engine);
}  // namespace qv
