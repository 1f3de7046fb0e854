#pragma once
// Windows virtual-key codes for the browser's KeyboardEvent.code names: scripts test keys by these numbers.
#include <string_view>

namespace qv::web {
// The virtual-key code of a KeyboardEvent.code ("KeyA", "ArrowLeft", "Numpad5"), or 0 when it has none.
int virtualKeyOfCode(std::string_view code);
}  // namespace qv::web
