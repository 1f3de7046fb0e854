#pragma once
// What the processor offers, as the C library's dynamic loader found it at start-up. __builtin_cpu_supports
// would link gcc's own feature probe, a constructor that runs a dozen CPUID instructions before main
// (each a trap to the hypervisor on a virtual machine) in every program, whether or not it asks.
// The header is C: its _Bool is a keyword only to C and to g++, so clang (the fuzzing build) is given one.
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif

namespace qv {

inline bool cpuHasAvx2() { return CPU_FEATURE_ACTIVE(AVX2); }

}  // namespace qv
