#pragma once
// The movie player: loading a ZKV movie into the slots and playing it frame by frame.
#include <string>

#include "base/result.h"
#include "world/movie_records.h"

namespace qv {
class EngineContext;

// Resets the movie world to a fresh two-item movie (a colour and a camera), idle.
void newMovie(EngineContext& engine);
// Loads and starts a movie (Shift-JIS content name, resolved against the working folder). A failure
// says why nothing was read; the user has been told (a damaged file only in the notices). The fresh
// movie of newMovie plays after a refusal.
Result loadMovieFile(EngineContext& engine, const std::string& sjisFileName);
// The same, true when the movie was read (the movie that chains to it and the viewer go on either way).
inline bool loadMovie(EngineContext& engine, const std::string& sjisFileName) {
    return loadMovieFile(engine, sjisFileName).ok();
}
// The rest of loadMovieFile once the file was read and newMovie has run: the bytes are read over the
// fresh movie and it starts.
Result startMovie(EngineContext& engine, const std::string& sjisFileName, const std::string& bytes);
// Loads a movie as the viewer opens one (the start file or the File menu): it repeats at its end.
Result playMovieForViewer(EngineContext& engine, const std::string& sjisFileName);
// Creates movie item i (zero-filled, 5 keys) and its object slot when it does not exist; returns it, or
// null for an index outside the table.
MovieItem* ensureItem(EngineContext& engine, int index);
// Fills the motion-frame table of every model and flat-figure item of a loaded movie.
void computeLocalFrames(EngineContext& engine);
// Empties the movie world after a movie ended.
void resetMovieWorld(EngineContext& engine);

// One movie frame: pushes the items' interpolated keys into the slots they drive.
void advanceMovie(EngineContext& engine);
// Exactly one movie frame, whatever the playback rate.
void advanceMovieFrame(EngineContext& engine);
// Sets currentKey, nextKey and fraction of every item for the current frame.
void findCurrentKeys(EngineContext& engine);

// Jumps the playing movie to `frame` (0..end): the next frame shown is `frame`, with every slot set as
// if the movie had played there; sounds that started earlier are not played again.
void seekMovie(EngineContext& engine, int frame);
// Pauses or resumes; a paused movie shows its frame again each pass.
void setMoviePaused(EngineContext& engine, bool paused);
// While paused: shows the next frame (and plays what starts there).
void stepMovieFrame(EngineContext& engine);
}  // namespace qv
