#include "tools/export/export_end.h"

#include <algorithm>
#include <cctype>

#include "base/text/sjis.h"
#include "script/script_store.h"
#include "world/engine_state.h"

namespace qv::tools {

namespace {

// A movie as its loader found it: the folder it resolved from and its name, without regard to case or
// to the separator (the resolver matches names that way).
std::string movieKey(const EngineState& st) {
    std::string name = st.movie.movieName;
    std::replace(name.begin(), name.end(), '\\', '/');
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return st.movie.movieFolder + "\n" + name;
}

bool advances(const EngineState& st) {
    return st.movieState == MoviePlaying && (!st.movie.paused || st.movie.framesToStep > 0);
}

}  // namespace

bool PlayEndWatch::hasEnd(const EngineState& st) {
    return st.movieState != MovieIdle || st.runMode == RunScript;
}

long PlayEndWatch::movieFramesLeft(const EngineState& st) {
    if (st.movieState != MoviePlaying) return 0;
    return std::max<long>(0, st.movie.endFrame - st.movie.currentFrame);
}

void PlayEndWatch::before(const EngineState& st) {
    moviePlaying_ = st.movieState == MoviePlaying;
    if (moviePlaying_ && played_.empty()) played_.insert(movieKey(st));
    lastFrame_ = advances(st) && st.movie.currentFrame + 1 >= st.movie.endFrame;
    chains_ = !st.movie.nextMovie.empty();
    nextName_ = sjisToUtf8(st.movie.nextMovie.str());
}

bool PlayEndWatch::after(const EngineState& st, std::string& why) {
    // A script program's movies are part of it: the program ends the export, not they.
    if (st.runMode == RunScript) {
        const ScriptStore* store = scriptStoreOf(st);
        if (st.movieState == MovieIdle && (!store || store->runtime.ended)) {
            why = "the script program ended";
            return true;
        }
        return false;
    }
    if (!moviePlaying_) return false;
    if (st.movieState != MoviePlaying) {
        why = "the movie ended";
        return true;
    }
    if (!lastFrame_) return false;
    if (!chains_) {
        why = "the repeating movie played once";
        return true;
    }
    // The next movie of the chain was loaded with this frame.
    if (!played_.insert(movieKey(st)).second) {
        why = "the chain came back to " + nextName_ + ", which it had played";
        return true;
    }
    return false;
}

}  // namespace qv::tools
