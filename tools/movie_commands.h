#pragma once
// quorvane-tool commands for ZKV movies: the inspector and pack.
#include "tools/commands.h"

namespace qv::tool {

// inspect MOVIE.zkv [--frame N] [--raw]
int inspectMovieCommand(const Args& args);
// pack MOVIE.json -o MOVIE.zkv
int packCommand(const Args& args);

}  // namespace qv::tool
