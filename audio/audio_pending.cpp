// Sound effects and music are not built yet: a load is refused with a notice the user sees.
#include "audio/movie_sounds.h"
#include "audio/music_player.h"
#include "platform/fs/sjis.h"
#include "world/context.h"

namespace qv {
bool loadMovieSound(EngineContext& engine, int number, const std::string& sjisFileName) {
    if (number < 0 || number > 99) return false;
    engine.notice("sound effects are not built yet: %s is not played", sjisToUtf8(sjisFileName).c_str());
    return false;
}
bool playMovieSound(EngineContext&, int) { return false; }
void releaseMovieSounds(EngineContext&) {}

bool mciPlay(EngineContext& engine, const std::string& sjisFileName, bool) {
    engine.notice("music and video media are not built yet: %s is not played", sjisToUtf8(sjisFileName).c_str());
    return false;
}
void mciStop(EngineContext&) {}
}  // namespace qv
