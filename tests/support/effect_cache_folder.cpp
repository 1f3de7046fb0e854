// Compiled effects are cached in the user's cache folder; a test run keeps its own beside its
// temporaries, so it never reads a user's cache nor leaves files there.
#include <cstdlib>
#include <string>

namespace {

const bool kCacheFolderSet = [] {
    const char* base = std::getenv("QV_TEST_TMP");
    const std::string folder = std::string(base && *base ? base : "/tmp/qv-test") + "/cache";
    return ::setenv("XDG_CACHE_HOME", folder.c_str(), 1) == 0;
}();

}  // namespace
