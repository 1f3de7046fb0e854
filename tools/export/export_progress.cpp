/*
 * Times an export and writes its progress as a bar or as log lines. update() may be called for
 * every frame: it drops calls that come too soon after the last one shown, and passes the rest to
 * describe(), which builds the text from its arguments alone. close() wipes a bar that was drawn.
 */
#include "tools/export/export_progress.h"

#include <algorithm>
#include <cmath>

namespace qv::tools {

namespace {

constexpr auto kTerminalInterval = std::chrono::milliseconds(100);
constexpr auto kLogInterval = std::chrono::seconds(3);
constexpr int kBarWidth = 30;

// Rounds to whole seconds and takes a negative time as zero: 125.4 gives "2:05".
std::string minutesAndSeconds(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

ExportProgress::ExportProgress(std::FILE* out, bool terminal)
    : out_(out), terminal_(terminal), start_(Clock::now()), lastShown_(start_) {}

double ExportProgress::secondsSoFar() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

// With 150 of 600 frames after 5 seconds and width 30, the bar has 150 * 30 / 600 = 7 marks and 23
// dots, followed by "150/600 frames, 30.0 fps, 0:15 left". A rate of zero leaves out the time
// left.
std::string ExportProgress::describe(long done, long total, bool estimated, double seconds, int width) {
    const double fps = seconds > 0 ? done / seconds : 0;
    std::string text;
    char part[96];
    if (total > 0 && width > 0) {
        const long filled = std::clamp<long>(done * width / total, 0, width);
        text = "[" + std::string(std::size_t(filled), '#') + std::string(std::size_t(width - filled), '.') + "] ";
    }
    if (total > 0) std::snprintf(part, sizeof part, "%ld/%s%ld frames", done, estimated ? "~" : "", total);
    else std::snprintf(part, sizeof part, "%ld frames", done);
    text += part;
    std::snprintf(part, sizeof part, ", %.1f fps", fps);
    text += part;
    if (total > 0 && fps > 0) text += std::string(", ") + (estimated ? "~" : "") + minutesAndSeconds((total - done) / fps) + " left";
    return text;
}

void ExportProgress::update(long done, long total, bool estimated) {
    const Clock::time_point now = Clock::now();
    if (now - lastShown_ < (terminal_ ? Clock::duration(kTerminalInterval) : Clock::duration(kLogInterval))) return;
    lastShown_ = now;
    const std::string text = describe(done, total, estimated, secondsSoFar(), terminal_ ? kBarWidth : 0);
    if (terminal_) {
        // Clearing to the end of the line keeps a shorter text from leaving the tail of a longer
        // one.
        std::fprintf(out_, "\r\033[Kexport %s", text.c_str());
        drawn_ = true;
    } else {
        std::fprintf(out_, "export: %s\n", text.c_str());
    }
    std::fflush(out_);
}

void ExportProgress::close() {
    if (drawn_) std::fputs("\r\033[K", out_);
    drawn_ = false;
    std::fflush(out_);
}

}  // namespace qv::tools
