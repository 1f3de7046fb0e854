#include "world/context.h"
#include "movie/movie_player.h"

namespace qv {

// Movie playback is a later subsystem: with no movie loaded there is no frame to advance.
void advanceMovie(EngineContext&) {}

}  // namespace qv
