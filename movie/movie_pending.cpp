// Movie playback is a later subsystem: a movie is reported in the log and not played.
#include "world/context.h"
#include "movie/movie_player.h"

namespace qv {
bool loadMovie(EngineContext& engine, const std::string& sjisFileName) {
    engine.log("movie playback is not built yet: %s", sjisFileName.c_str());
    return false;
}
void resetMovieWorld(EngineContext&) {}
}  // namespace qv
