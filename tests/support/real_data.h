#pragma once
// The real files other people's tools wrote, which some readers' tests run on: the folder the build was
// configured with (QV_REALDATA_DIR, by default ../shared/realdata beside the checkout), or the folder the
// environment's QV_REALDATA_DIR names. A checkout without them skips those tests, each saying where it
// looked, instead of failing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qv::test {

// The folder of the real files (it may not exist).
inline std::string realDataDir() {
    const char* given = std::getenv("QV_REALDATA_DIR");
    return given && *given ? std::string(given) : std::string(QV_REALDATA_DIR);
}

// Why the real files cannot be used here, or empty when they can.
inline std::string realDataMissing() {
    const std::string dir = realDataDir();
    std::error_code ec;
    if (std::filesystem::is_regular_file(std::filesystem::path(dir) / "MANIFEST.tsv", ec)) return {};
    return "the real files are not here: looked in " + dir +
           " (QV_REALDATA_DIR: configure with -DQV_REALDATA_DIR=FOLDER or set it in the environment)";
}

// A real file's path under the folder: "image/pngsuite/basn6a08.png".
inline std::string realFile(const std::string& relative) { return realDataDir() + "/" + relative; }

}  // namespace qv::test

// At the top of a test that reads the real files: skips it when they are not there.
#define QV_NEEDS_REAL_DATA()                                                                   \
    do {                                                                                       \
        if (const std::string missing = ::qv::test::realDataMissing(); !missing.empty())       \
            GTEST_SKIP() << missing;                                                           \
    } while (0)
