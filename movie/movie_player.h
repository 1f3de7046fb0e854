#pragma once
#include <string>

namespace qv {
class Engine;
// Loads a ZKV movie into the movie world.
bool loadMovie(Engine& engine, const std::string& sjisFileName);
// Empties the movie world after a movie ended.
void resetMovieWorld(Engine& engine);
// One movie frame: pushes the items' interpolated keys into the slots they drive.
void advanceMovie(Engine& engine);
}  // namespace qv
