// Leaks inside the system's GL driver, font and audio libraries are theirs, not ours: the sanitizer
// build reports only leaks of our own code.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:llvm::\n"
           "leak:libGLX_mesa\n"
           "leak:libglapi\n"
           "leak:swrast_dri\n"
           "leak:libdrm\n"
           "leak:libfontconfig\n"
           "leak:libfreetype\n"
           "leak:libfluidsynth\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libX11\n";
}

// The leak check's walk of dynamic TLS blocks (recorded by intercepting __tls_get_addr) meets a stale
// entry once enough libraries with TLS are loaded (FluidSynth's and GLib's among them) and crashes its
// tracer ("DTLS ... at 0x1399", then "Tracer caught signal 11"); the interception is left off.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

#include <cstdlib>

namespace {
// llvmpipe's worker threads, still running when the leak check stops the process at exit, can crash
// the check's thread tracer on a loaded machine ("Tracer caught signal 11"): in the test programs and
// the sanitizer build, llvmpipe draws on the calling thread. An explicit setting is kept.
[[maybe_unused]] const bool kLlvmpipeOnTheCallingThread = setenv("LP_NUM_THREADS", "0", 0) == 0;
}  // namespace
