#pragma once
// When the content of an export has played to its end: a movie when the last movie of its chain has
// shown its last frame (a repeating movie, or a chain that comes back to a movie it played, after one
// pass), a script program when it has ended. Models and 2D animations play on without an end.
#include <set>
#include <string>

namespace qv {
struct EngineState;
}

namespace qv::tools {

class PlayEndWatch {
public:
    // Before each main-loop pass that renders a frame: notes whether the pass shows a movie's last frame.
    void before(const EngineState& state);
    // After it: true when the content has ended with that frame; `why` says how.
    bool after(const EngineState& state, std::string& why);
    // Whether the content that plays now has an end to wait for.
    static bool hasEnd(const EngineState& state);
    // The frames left in the playing movie (0 when no movie plays); the chain may add more.
    static long movieFramesLeft(const EngineState& state);

private:
    std::set<std::string> played_;  // the movies of the chain so far, folder and name
    bool moviePlaying_ = false, lastFrame_ = false, chains_ = false;
    std::string nextName_;
};

}  // namespace qv::tools
