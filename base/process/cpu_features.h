#pragma once
// What the processor offers, as the C library's dynamic loader found it at start-up. __builtin_cpu_supports
// would link gcc's own feature probe, a constructor that runs a dozen CPUID instructions before main
// (each a trap to the hypervisor on a virtual machine) in every program, whether or not it asks.
// The header is C: its _Bool is a keyword only to C and to g++, so clang (the fuzzing build) is given one.
// A processor of another family (WebAssembly's, say) has no AVX2.
#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#define QV_CPU_FEATURES_X86 1
#endif

namespace qv {

#if defined(QV_CPU_FEATURES_X86)
inline bool cpuHasAvx2() { return CPU_FEATURE_ACTIVE(AVX2); }
#else
inline bool cpuHasAvx2() { return false; }
#endif

}  // namespace qv
