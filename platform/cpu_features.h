#pragma once
// What the processor offers, as the C library's dynamic loader found it at start-up. __builtin_cpu_supports
// would link gcc's own feature probe, a constructor that runs a dozen CPUID instructions before main
// (each a trap to the hypervisor on a virtual machine) in every program, whether or not it asks.
#include <sys/platform/x86.h>

namespace qv {

inline bool cpuHasAvx2() { return CPU_FEATURE_ACTIVE(AVX2); }

}  // namespace qv
