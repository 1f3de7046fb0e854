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
