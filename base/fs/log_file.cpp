/*
 * Writes diagnostic lines to a file and hands each one to an optional second sink, which is
 * borrowed and not deleted here.
 */
#include "base/fs/log_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace qv {

LogFile::~LogFile() {
    if (file_) std::fclose(file_);
}

Result LogFile::open(const std::string& path, LogSink* also) {
    also_ = also;
    const std::size_t slash = path.rfind('/');
    std::error_code ec;
    // A folder that cannot be made shows up as a failing fopen; "/run.log" has its slash at 0 and
    // needs no folder.
    if (slash != std::string::npos && slash > 0) std::filesystem::create_directories(path.substr(0, slash), ec);
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return Result::failure(FailureKind::Unreadable, "cannot write the log " + path + ": " + std::strerror(errno));
    return Result::success();
}

void LogFile::line(const std::string& utf8Line) {
    if (file_) {
        std::fprintf(file_, "%s\n", utf8Line.c_str());
        std::fflush(file_);
    }
    if (also_) also_->line(utf8Line);
}

}  // namespace qv
