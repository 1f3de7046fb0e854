#pragma once
#include <string>

namespace qv {
class EngineContext;
// Loads a ZKV movie into the movie world.
bool loadMovie(EngineContext& engine, const std::string& sjisFileName);
// Empties the movie world after a movie ended.
void resetMovieWorld(EngineContext& engine);
// One movie frame: pushes the items' interpolated keys into the slots they drive.
void advanceMovie(EngineContext& engine);
}  // namespace qv
