/*
 * Tests use these helpers to put files on disk without meeting leftovers of an earlier run, and to
 * change the working folder without affecting the next test.
 */
#pragma once
// A fresh folder under the build's test-tmp for one test, and a guard that restores the working folder.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv::test {

inline std::filesystem::path makeTempFolder(const std::string& name) {
    const char* base = std::getenv("QV_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path() / "qv-test";
    // The process id keeps test programs running side by side apart. Within one process the same
    // name gives the same folder, emptied again, so each test needs its own name.
    std::filesystem::path dir = root / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class WorkingFolderGuard {
public:
    WorkingFolderGuard() {
        char buffer[PATH_MAX];
        // If getcwd fails, saved_ stays empty and the destructor changes nothing.
        if (::getcwd(buffer, sizeof buffer)) saved_ = buffer;
    }
    ~WorkingFolderGuard() {
        if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) {
        }
    }
    static std::string current() {
        char buffer[PATH_MAX];
        return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
    }

private:
    std::string saved_;
};

}  // namespace qv::test
