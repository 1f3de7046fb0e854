// Movie playback is a later subsystem: a movie is reported in the log and not played.
#include "core/engine.h"
#include "movie/movie_player.h"

namespace qv {
bool loadMovie(Engine& engine, const std::string& sjisFileName) {
    engine.log("movie playback is not built yet: %s", sjisFileName.c_str());
    return false;
}
void resetMovieWorld(Engine&) {}
}  // namespace qv
