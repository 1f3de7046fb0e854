#pragma once
// A picture named to render: shown as a movie picture item would show it, centred in the 640 x 480 design
// space at its own size (smaller to fit a larger one), with nothing else in the scene. The engine itself
// shows pictures only through movies and scripts.
#include <string>

#include "base/result.h"

namespace qv {
class Engine;
}

namespace qv::tools {

// Loads the picture (a Shift-JIS content path) into picture slot 0 and places item 0 on it. The reason
// when it cannot be shown.
Result showPicture(Engine& engine, const std::string& sjisFileName);

}  // namespace qv::tools
