#include "base/process/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace qv {

unsigned usableCoreCount() {
    // The affinity mask is Linux's; another system (a browser's WebAssembly) says its count alone.
#if defined(__linux__)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // A mask wider than cpu_set_t (more than 1024 cores) fails with EINVAL: the machine's count then.
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
        const int count = CPU_COUNT(&mask);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace qv
