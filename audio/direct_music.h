#pragma once
// The DirectMusic player of the File menu: plays a MIDI or RMI file as a segment that repeats by count.
#include <string>

namespace qv {
class EngineContext;
// Once at start-up; without a sound device the player stays unusable and later calls do nothing.
void dmInitialise(EngineContext& engine);
// Plays the file unless it is the one already playing; returns false when it cannot be loaded.
bool dmPlay(EngineContext& engine, const std::string& sjisFileName, bool loop);
// Stops at the next beat.
void dmStop(EngineContext& engine);
}  // namespace qv
