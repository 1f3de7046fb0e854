#pragma once
// The movie's 100 sound effects (numbers 0..99) on the 8-channel mixer.
#include <string>

namespace qv {
class EngineContext;
// Refuses numbers outside 0..99 (false); with no sound device does nothing and gives true.
bool loadMovieSound(EngineContext& engine, int number, const std::string& sjisFileName);
// Plays a loaded movie sound once, centred, at full volume; false when that number is not loaded.
bool playMovieSound(EngineContext& engine, int number);
// Empties every movie sound entry.
void releaseMovieSounds(EngineContext& engine);
}  // namespace qv
