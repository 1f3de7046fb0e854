/*
 * Whole milliseconds of browser time, wrapping to 0 after 4294967295.
 */
#include "web/web_clock.h"

#include <emscripten.h>

#include <cmath>

namespace qv::web {

double WebClock::nowMs() { return std::fmod(std::floor(emscripten_get_now()), 4294967296.0); }

}  // namespace qv::web
