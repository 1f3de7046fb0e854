/*
 * Turns an outer width into a height: 640 gives 528, or 520 below version 5.
 */
#include "core/window_sizing.h"

namespace qv {

int fourByThreeWindowHeight(int outerWidth, int windowsVersion) {
    int height = static_cast<int>(static_cast<float>(outerWidth + 6) * 0.75f + 44.0f);
    if (windowsVersion < 5) height -= 8;
    return height;
}

}  // namespace qv
