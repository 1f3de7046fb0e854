#pragma once
// quorvane-tool commands for ZKV movies: the inspector and pack.
#include "tools/commands/commands.h"

namespace qv::tools {

// inspect MOVIE.zkv [--frame N] [--raw]
int inspectMovieCommand(const Args& args, const ToolServices& services);
// pack FILE.json -o FILE: a movie, 2D animation or flat figure from its stored form
int packCommand(const Args& args);

}  // namespace qv::tools
