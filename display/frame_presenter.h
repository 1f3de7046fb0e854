#pragma once
namespace qv {
class EngineContext;
// The device framework's frame entry, once per main-loop pass. A lost device is tested first: still
// lost, the frame is skipped; ready to be reset, it is reset (and this frame skipped); a refused reset
// ends the program. Otherwise the frame is rendered and presented; a present that reports the device
// lost marks it so. True when a frame was shown.
bool renderAndPresent(EngineContext& engine);
}  // namespace qv
