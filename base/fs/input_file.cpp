/*
 * Opens inputs through one gate and reads them whole or just their first bytes. openInputFile does
 * the refusing, and the readers call it first, so they work on a regular file of known size. That
 * size sets the buffer, and readPieces fills it and reports how much really came. The descriptor
 * belongs to an InputFile, which closes it on each way out unless release took it.
 */
#include "base/fs/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace qv {

namespace {

const char* notPlainFile(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (!S_ISREG(mode)) return "it is not a plain file";
    return nullptr;
}

// Reads exactly `size` bytes into `into`; a file that shrank meanwhile gives what it still had.
Result readPieces(int fd, const std::string& name, std::uint8_t* into, std::size_t size, std::size_t& got) {
    constexpr std::size_t kPiece = 1u << 20;
    got = 0;
    while (got < size) {
        // One read may give fewer bytes than asked, so got moves the target and shrinks the rest:
        // 2,500,000 bytes take at least three calls, of at most 1,048,576, 1,048,576 and 402,848.
        const ssize_t n = ::read(fd, into + got, std::min(kPiece, size - got));
        if (n < 0) {
            // A signal that interrupts the read before any byte came is no failure; the same piece
            // is asked for again.
            if (errno == EINTR) continue;
            return Result::failure(FailureKind::Unreadable, "cannot read " + name + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A file that grew past its size since it was opened is read as it was: the rest is not taken.
    return Result::success();
}

template <typename Fill>
Result readWhole(const std::string& path, const std::string& name, std::uint64_t maxBytes, Fill fill) {
    InputFile file;
    if (Result opened = openInputFile(path, name, maxBytes, file); !opened) return opened;
    // The buffer is allocated inside fill, so this try covers it for both whole-file readers.
    try {
        return fill(file);
    } catch (const std::bad_alloc&) {
        return Result::failure(FailureKind::TooLarge, "cannot read " + name + ": out of memory for its " +
                                                          std::to_string(file.size()) + " bytes");
    }
}

}  // namespace

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

int InputFile::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

Result openInputFile(const std::string& path, const std::string& shownName, std::uint64_t maxBytes, InputFile& out) {
    // out is emptied before anything can fail, so a reused object drops its old descriptor and a
    // failed open leaves fd -1 and size 0.
    if (out.fd_ >= 0) ::close(out.fd_);
    out.fd_ = -1;
    out.size_ = 0;
    if (path.empty()) return Result::failure(FailureKind::NotFound, "no file named");
    // Without waiting: a FIFO opened for reading would block until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // errno is copied at once, since building the message may change it.
        const int error = errno;
        return Result::failure(error == ENOENT || error == ENOTDIR ? FailureKind::NotFound : FailureKind::Unreadable,
                               "cannot read " + shownName + ": " + std::strerror(error));
    }
    struct stat st;
    // The descriptor is examined, not the path, so type and size are those of the file that was
    // opened even if the name now leads elsewhere.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Result::failure(FailureKind::Unreadable, "cannot read " + shownName + ": " + std::strerror(error));
    }
    if (const char* instead = notPlainFile(st.st_mode)) {
        ::close(fd);
        return Result::failure(FailureKind::Unreadable, "cannot read " + shownName + ": " + instead);
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        return Result::failure(FailureKind::TooLarge, "cannot read " + shownName + ": it is " + std::to_string(size) +
                                                          " bytes, more than such a file can hold (" +
                                                          std::to_string(maxBytes) + ")");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Ownership passes to out only here, after the last check; the earlier returns close fd
    // themselves.
    out.fd_ = fd;
    out.size_ = size;
    return Result::success();
}

Result readInputFile(const std::string& path, const std::string& shownName, std::uint64_t maxBytes, FileBytes& bytes) {
    bytes = FileBytes{};
    return readWhole(path, shownName, maxBytes, [&](InputFile& file) {
        const auto size = static_cast<std::size_t>(file.size());
        if (size == 0) return Result::success();
        // Not value-initialised: the bytes are written by the read.
        bytes.data = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]);
        // bytes.size is the count that arrived, so it can be below the allocated length, and after
        // a read error it covers the part read so far.
        return readPieces(file.fd(), shownName, bytes.data.get(), size, bytes.size);
    });
}

Result readInputFile(const std::string& path, const std::string& shownName, std::uint64_t maxBytes, std::string& bytes) {
    bytes.clear();
    return readWhole(path, shownName, maxBytes, [&](InputFile& file) {
        const auto size = static_cast<std::size_t>(file.size());
        bytes.resize(size);
        std::size_t got = 0;
        Result r = readPieces(file.fd(), shownName, reinterpret_cast<std::uint8_t*>(bytes.data()), size, got);
        bytes.resize(got);
        return r;
    });
}

Result readInputHead(const std::string& path, const std::string& shownName, std::size_t count, std::string& head) {
    head.clear();
    InputFile file;
    if (Result opened = openInputFile(path, shownName, UINT64_MAX, file); !opened) return opened;
    // A count of 16 on a 5-byte file asks for 5 bytes, so the size of the file is no reason to
    // fail.
    head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(count, file.size())));
    std::size_t got = 0;
    Result r = readPieces(file.fd(), shownName, reinterpret_cast<std::uint8_t*>(head.data()), head.size(), got);
    head.resize(got);
    return r;
}

}  // namespace qv
