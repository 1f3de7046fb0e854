/*
 * Writes a file under a temporary name beside its target and renames it over the target in
 * commit(). SafeFileWriter goes through open(), then write() and writeAt(), then commit(); fd_ and
 * temp_ tell abandon() what it still has to close and unlink. An error is kept in failure_, which
 * later writes and commit() return until open() starts afresh. The path checks are free functions
 * too, so a bad target can be refused before any work, and open() also clears temporaries left by
 * dead processes.
 */
#include "platform/fs/safe_write.h"

#include "platform/fs/output_commit.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qv {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The mode comes from stat(), which follows links, so a link to a device counts as a device. Null
// means that none of these kinds matched.
const char* kindOfSpecialFile(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return nullptr;
}

Result systemFailure(const std::string& what, int error) {
    return Result::failure(error == ENOENT ? FailureKind::NotFound : FailureKind::Unreadable,
                           what + ": " + std::strerror(error));
}

// The temporary is made and renamed in the folder, so the folder needs write and search
// permission; the target's own write permission is not consulted.
Result checkFolderWritable(const std::string& folder, const std::string& forWhat) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return systemFailure("cannot write " + forWhat + ": folder " + folder, errno);
    if (!S_ISDIR(st.st_mode))
        return Result::failure(FailureKind::Unreadable, "cannot write " + forWhat + ": " + folder + " is not a folder");
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return systemFailure("cannot write " + forWhat + ": folder " + folder, errno);
    return Result::success();
}

}  // namespace

SafeFileWriter::~SafeFileWriter() { abandon(); }

// May run in any state and more than once, since a descriptor of -1 or an empty name is passed
// over. commit() clears both on success, so the destructor then removes nothing.
void SafeFileWriter::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

// The error comes in by value because close() and unlink() in abandon() may change errno.
Result SafeFileWriter::fail(int error) {
    const std::string text = std::strerror(error);
    abandon();
    failure_ = Result::failure(FailureKind::Unreadable, "cannot write " + path_ + ": " + text);
    return failure_;
}

Result SafeFileWriter::open(const std::string& path) {
    // An output still open from before is dropped first, so one writer can be used again, also
    // after a failure.
    abandon();
    path_ = path;
    failure_ = Result::success();
    if (Result r = checkOutputPath(path); !r) return failure_ = r;
    removeStaleTemporaries(path);
    // The temporary lies beside the target, so the rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(path), name = nameOf(path);
    // O_EXCL makes the test for a free name and the creation one step; only a taken name is tried
    // again, with the next counter value. In process 812 the first name for "out/mix.wav" is
    // "out/.mix.wav.tmp-812-0".
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(::getpid()), counter++);
        std::string temp = (folder == "/" ? "/" : folder + "/") + "." + name + suffix;
        fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = std::move(temp);
            break;
        }
        if (errno != EEXIST) return fail(errno);
    }
    if (fd_ < 0) return fail(EEXIST);
    // A file written over keeps its permissions.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 07777);
    return Result::success();
}

Result SafeFileWriter::write(std::string_view bytes) {
    // A failed write has already removed the temporary, so later calls must not go on. They repeat
    // the failure, which lets a caller look at the result of commit() alone.
    if (!failure_) return failure_;
    if (fd_ < 0) return failure_ = Result::failure(FailureKind::Unreadable, "cannot write " + path_ + ": not open");
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        // Taking no bytes without an error would keep this loop going forever, so it counts as an
        // I/O error.
        if (n == 0) return fail(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return Result::success();
}

Result SafeFileWriter::writeAt(std::uint64_t offset, std::string_view bytes) {
    if (!failure_) return failure_;
    if (fd_ < 0) return failure_ = Result::failure(FailureKind::Unreadable, "cannot write " + path_ + ": not open");
    while (!bytes.empty()) {
        // pwrite() leaves the file position alone, so a header can be rewritten at offset 0 while
        // write() still appends where it was.
        const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (n == 0) return fail(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return Result::success();
}

Result SafeFileWriter::commit() {
    if (!failure_) return failure_;
    if (fd_ < 0) return failure_ = Result::failure(FailureKind::Unreadable, "cannot write " + path_ + ": not open");
    // Synced before the rename, or a crash could leave the target's name on data that never
    // reached the disk.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail(errno);
    const int fd = fd_;
    // Forgotten before close(): Linux frees the descriptor even when close() reports an error, so
    // abandon() must not close that number again.
    fd_ = -1;
    if (::close(fd) != 0) return fail(errno);
    // Checked again at the last moment: what the name meant at open may have been replaced since.
    if (Result r = checkOutputPath(path_); !r) {
        abandon();
        return failure_ = r;
    }
    if (::rename(temp_.c_str(), path_.c_str()) != 0) return fail(errno);
    temp_.clear();
    // The rename itself is made durable with the folder.
    const int dir = ::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Result::success();
}

Result writeFileSafely(const std::string& path, std::string_view bytes) {
    SafeFileWriter writer;
    // On an early return the writer's destructor removes the temporary, and an existing target
    // stays as it was.
    if (Result r = writer.open(path); !r) return r;
    if (Result r = writer.write(bytes); !r) return r;
    return writer.commit();
}

Result checkOutputPath(const std::string& path) {
    if (path.empty()) return Result::failure(FailureKind::NotFound, "no output file named");
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        if (const char* special = kindOfSpecialFile(st.st_mode))
            return Result::failure(FailureKind::Unreadable, "cannot write " + path + ": it " + special);
    } else if (errno != ENOENT) {
        return systemFailure("cannot write " + path, errno);
    }
    // A missing target is accepted, but a missing folder is not: it comes back from here as
    // NotFound.
    return checkFolderWritable(folderOf(path), path);
}

Result checkOutputFolder(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return Result::failure(FailureKind::Unreadable, "cannot write into " + folder + ": it is not a folder");
        return checkFolderWritable(folder, "into " + folder);
    }
    if (errno != ENOENT) return systemFailure("cannot write into " + folder, errno);
    // A folder still to be made: its nearest existing parent must take it.
    std::string parent = folder;
    while (!parent.empty() && parent.back() == '/') parent.pop_back();
    parent = folderOf(parent);
    // For "a/b/c" with only "a" present, the walk goes from "a/b" to "a" and stops there. An error
    // other than ENOENT also ends it, and checkFolderWritable() then reports it.
    while (::stat(parent.c_str(), &st) != 0 && errno == ENOENT && parent != "." && parent != "/")
        parent = folderOf(parent);
    return checkFolderWritable(parent, "into " + folder);
}

void removeStaleTemporaries(const std::string& target) {
    std::string path = target;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string folder = folderOf(path), name = nameOf(path);
    if (name.empty()) return;
    // ".NAME.tmp-PID-N" (a file written in pieces), ".NAME.part-PID-N" (an encoder's file or a folder
    // of pictures), "NAME.partial-PID" (the sound capture of earlier versions).
    const std::string prefixes[] = {"." + name + ".tmp-", "." + name + ".part-", name + ".partial-"};
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        for (const std::string& prefix : prefixes) {
            if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0) continue;
            const char* digits = entryName.c_str() + prefix.size();
            char* end = nullptr;
            const long pid = std::strtol(digits, &end, 10);
            // After the prefix "812" and "812-0" pass, but "812x" does not, so a file whose name
            // merely starts alike is kept.
            if (end == digits || pid <= 0 || (*end != '\0' && *end != '-')) continue;
            if (pid == static_cast<long>(::getpid())) continue;
            // Only a process that is gone: a run still writing to the same target keeps its file.
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
            // Reached only on ESRCH: signal 0 sends nothing, and EPERM would mean that the process
            // exists under another user.
            stale.push_back((folder == "/" ? "/" : folder + "/") + entryName);
        }
    }
    ::closedir(dir);
    // Removed after the listing, so the folder does not change while it is read. An entry may be a
    // file or a folder, and removeTemporary() takes both.
    for (const std::string& old : stale) removeTemporary(old);
}

// Reports a loss in this flush or in an earlier write. If an earlier flush failed with ENOSPC and
// this one succeeds, the stream's error flag is still set and the kept ENOSPC gives the reason;
// had an unrelated ENOENT replaced it in errno, the message would only say that some was lost.
Result finishStandardOutput() {
    // A write that failed earlier (the buffer filled and was flushed on the way) left its reason in
    // errno, as long as nothing else has failed since; only the errors a write can give are taken as it.
    const int earlier = errno;
    const bool failedEarlier = std::ferror(stdout) != 0;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int now = errno;
    if (flushed && !failedEarlier && !std::ferror(stdout)) return Result::success();
    int error = !flushed ? now : 0;
    if (!error && (earlier == ENOSPC || earlier == EPIPE || earlier == EIO || earlier == EFBIG ||
                   earlier == EDQUOT || earlier == EBADF || earlier == EROFS))
        error = earlier;
    return Result::failure(FailureKind::Unreadable, std::string("cannot write to standard output: ") +
                                                        (error ? std::strerror(error) : "some of it was lost"));
}

}  // namespace qv
