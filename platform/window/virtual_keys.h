#pragma once
// Windows virtual-key codes for SDL key codes: scripts test keys by these numbers.
namespace qv {
// The virtual-key code of an SDL keycode, or 0 when it has none.
int virtualKeyOfSdlKey(int sdlKeycode);
}  // namespace qv
