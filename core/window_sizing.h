#pragma once
// The window keeps a 4:3 client area: its height follows its width by the frame metrics of Windows.
namespace qv {

// The outer height for an outer width: (width + 6) x 0.75 + 44, truncated; 8 less on systems whose
// version value is below 5 (their caption and menu are smaller).
int fourByThreeWindowHeight(int outerWidth, int windowsVersion);

}  // namespace qv
