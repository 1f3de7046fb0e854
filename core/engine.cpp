#include "core/engine.h"

namespace qv {

Engine::Engine(Platform platform, RuntimeOptions options)
    : EngineContext(platform), options_(std::move(options)) {}

Engine::~Engine() = default;

}  // namespace qv
