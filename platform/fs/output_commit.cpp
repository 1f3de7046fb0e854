/*
 * Builds outputs under temporary names and moves them into place by rename, which swaps a name in
 * one step within a file system. A caller takes a name from temporaryNameBeside(), fills a file or
 * folder there, then calls commitFile() or commitFolder(), or removeTemporary() to give up.
 * Syncing comes before the rename for the contents and after it for the folder, so that a new name
 * does not reach the disk ahead of its data. A failed commit leaves the temporary for the caller
 * to remove.
 */
#include "platform/fs/output_commit.h"

#include "platform/fs/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qv {

namespace {

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Gives "." for "a.mp4", "/" for "/a.mp4" and "out" for "out/a.mp4".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

Result failure(const std::string& what, int error) {
    return Result::failure(FailureKind::Unreadable, what + ": " + std::strerror(error));
}

// Syncing a folder makes the names in it durable. This is best effort: errors are not reported.
void syncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// The names in a folder (without "." and ".."); false when it cannot be read.
bool namesIn(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return true;
}

}  // namespace

std::string temporaryNameBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    // With its slash kept, "out/shots/" would have an empty name. In process 812 the first call
    // for it gives "out/.shots.part-812-0".
    const std::string path = withoutTrailingSlashes(target);
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    removeStaleTemporaries(path);
    for (;;) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".part-%ld-%u", static_cast<long>(::getpid()), counter++);
        std::string candidate = folder + "." + name + suffix;
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) return candidate;
    }
}

Result makeTemporaryFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0777) != 0) return failure("cannot make " + folder, errno);
    return Result::success();
}

Result writeNewFile(const std::string& path, std::string_view bytes) {
    // O_EXCL makes an existing file an error instead of overwriting it. After a later failure the
    // partial file stays, to go with its folder through removeTemporary().
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return failure("cannot write " + path, errno);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            return failure("cannot write " + path, error);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // EINVAL means that this kind of file cannot be synced, which is not a lost write.
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        const int error = errno;
        ::close(fd);
        return failure("cannot write " + path, error);
    }
    if (::close(fd) != 0) return failure("cannot write " + path, errno);
    return Result::success();
}

Result commitFile(const std::string& temporary, const std::string& target) {
    // fsync() acts on the file, not on one descriptor, so a read-only one opened here also flushes
    // what was written through another.
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failure("cannot write " + target, errno);
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    if (!synced) return failure("cannot write " + target, error);
    // A file written over keeps its permissions.
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(temporary.c_str(), st.st_mode & 07777);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return failure("cannot write " + target, errno);
    syncFolder(folderOf(target));
    return Result::success();
}

Result commitFolder(const std::string& temporary, const std::string& targetGiven) {
    const std::string target = withoutTrailingSlashes(targetGiven);
    syncFolder(temporary);
    // A missing or empty target is replaced by the whole folder at once.
    if (::rename(temporary.c_str(), target.c_str()) == 0) {
        syncFolder(folderOf(target));
        return Result::success();
    }
    // Either code can say that the target folder has entries. Only then are the files moved one by
    // one, so a failure midway leaves the earlier ones already in the target.
    if (errno != ENOTEMPTY && errno != EEXIST) return failure("cannot write into " + target, errno);
    std::vector<std::string> names;
    // The names are collected before the first rename, so the listing is not disturbed by files
    // leaving the folder.
    if (!namesIn(temporary, names)) return failure("cannot write into " + target, errno);
    for (const std::string& name : names)
        if (::rename((temporary + "/" + name).c_str(), (target + "/" + name).c_str()) != 0)
            return failure("cannot write " + target + "/" + name, errno);
    ::rmdir(temporary.c_str());
    syncFolder(target);
    return Result::success();
}

void removeTemporary(const std::string& temporary) {
    struct stat st;
    // lstat() does not follow links, so a link is itself unlinked and what it points to stays.
    if (::lstat(temporary.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        namesIn(temporary, names);
        // Goes one level deep: rmdir() needs an empty folder, so one that holds a subfolder stays.
        for (const std::string& name : names) ::unlink((temporary + "/" + name).c_str());
        ::rmdir(temporary.c_str());
    } else {
        ::unlink(temporary.c_str());
    }
}

}  // namespace qv
