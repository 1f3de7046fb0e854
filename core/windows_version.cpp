/*
 * Reduces a platform and its version numbers to one value: NT 5.0 gives 4, NT 5.1 and 6.1 give 5.
 */
#include "core/windows_version.h"

namespace qv {

int windowsVersionValue(PlatformId platform, int major, int minor) {
    switch (platform) {
        case PlatformId::Win32s: return 1;
        case PlatformId::Windows9x: return 2;
        case PlatformId::NT:
            if (major > 4 && minor != 0) return 5;
            if (major == 5) return 4;
            return 3;
        default: return 0;
    }
}

}  // namespace qv
