#pragma once
// quorvane-tool commands for ZKV movies: the inspector and pack.
#include "tools/commands.h"

namespace qv::tool {

// inspect MOVIE.zkv [--frame N] [--raw]
int inspectMovieCommand(const Args& args, const Platform& services);
// pack FILE.json -o FILE: a movie, 2D animation or flat figure from its stored form
int packCommand(const Args& args);

}  // namespace qv::tool
