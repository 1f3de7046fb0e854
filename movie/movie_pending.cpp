// Movie playback is a later subsystem: a movie is reported in the log and not played.
#include "platform/fs/sjis.h"
#include "world/context.h"
#include "movie/movie_player.h"

namespace qv {
bool loadMovie(EngineContext& engine, const std::string& sjisFileName) {
    engine.notice("movies (ZKV) are not built yet: %s is not played", sjisToUtf8(sjisFileName).c_str());
    return false;
}
void resetMovieWorld(EngineContext&) {}
}  // namespace qv
