#pragma once
namespace qv {
class Engine;
// Builds the device buffers of model slot `slot` for its shading type when its rebuild flag is set.
bool rebuildDeviceBuffers(Engine& engine, int slot);
}  // namespace qv
