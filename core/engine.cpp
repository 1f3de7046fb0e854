/*
 * Constructs and destroys the engine here, where InspectorSession is complete for its unique_ptr.
 */
#include "core/engine.h"
#include "core/inspector_session.h"

namespace qv {

Engine::Engine(Platform platform, RuntimeOptions options)
    : EngineContext(platform), options_(std::move(options)) {}

Engine::~Engine() = default;

}  // namespace qv
