#pragma once
// The progress of an export on stderr: a bar redrawn in place when stderr is a terminal (frames done of
// the total, frames per second, time left), else one line every few seconds for a log.
#include <chrono>
#include <cstdio>
#include <string>

namespace qv::tools {

class ExportProgress {
public:
    using Clock = std::chrono::steady_clock;
    ExportProgress(std::FILE* out, bool terminal);
    // `total` <= 0: not known; `estimated`: the total may still grow (a movie chain).
    void update(long done, long total, bool estimated);
    // Ends the bar's line, so what follows starts on a fresh one.
    void close();
    double secondsSoFar() const;

    // One progress text, as drawn: a bar `width` characters wide when the total is known.
    static std::string describe(long done, long total, bool estimated, double seconds, int width);

private:
    std::FILE* out_;
    bool terminal_;
    bool drawn_ = false;
    Clock::time_point start_, lastShown_;
};

}  // namespace qv::tools
