#pragma once
// A diagnostic log kept in a file (written fresh each run, one line at a time so a crash keeps what
// came before), passing each line on to another sink too when one is given.
#include <cstdio>
#include <string>

#include "base/result.h"
#include "base/services.h"

namespace qv {

class LogFile final : public LogSink {
public:
    LogFile() = default;
    ~LogFile() override;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Makes the file's folder and opens the file, replacing an earlier run's log.
    Result open(const std::string& path, LogSink* also);
    void line(const std::string& utf8Line) override;

private:
    std::FILE* file_ = nullptr;
    LogSink* also_ = nullptr;
};

}  // namespace qv
