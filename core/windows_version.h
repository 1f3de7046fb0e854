#pragma once
// The operating-system version value the window sizing reads. Linux answers as NT 6.1.
namespace qv {

enum class PlatformId { Win32s = 0, Windows9x = 1, NT = 2, Unknown = 3 };

int windowsVersionValue(PlatformId platform, int major, int minor);
inline int windowsVersionOfThisMachine() { return windowsVersionValue(PlatformId::NT, 6, 1); }

}  // namespace qv
