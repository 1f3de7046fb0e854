#pragma once
// The cores this process may run on. std::thread::hardware_concurrency counts the machine's cores and
// ignores the affinity mask, so under taskset or in a container given two cores of fifteen it would
// start fifteen threads to share two.

namespace qv {

// The affinity mask's count, or hardware_concurrency where the mask cannot be read; at least 1.
unsigned usableCoreCount();

}  // namespace qv
