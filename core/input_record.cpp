#include "core/input_record.h"

#include <cinttypes>
#include <filesystem>
#include <cstdlib>
#include <memory>

#include "base/fs/input_file.h"
#include <sstream>

namespace qv {

namespace {

struct KindName {
    WindowEvent::Kind kind;
    const char* name;
};
// A new kind needs a row here, or it is recorded as "quit". Changing a name makes older recordings
// unreadable.
constexpr KindName kKindNames[] = {
    {WindowEvent::Kind::Quit, "quit"},
    {WindowEvent::Kind::KeyDown, "key-down"},
    {WindowEvent::Kind::KeyUp, "key-up"},
    {WindowEvent::Kind::MouseDown, "mouse-down"},
    {WindowEvent::Kind::MouseUp, "mouse-up"},
    {WindowEvent::Kind::MouseMove, "mouse-move"},
    {WindowEvent::Kind::Activate, "activate"},
    {WindowEvent::Kind::Command, "command"},
    {WindowEvent::Kind::Size, "size"},
    {WindowEvent::Kind::Close, "close"},
    {WindowEvent::Kind::EnterMenuLoop, "enter-menu-loop"},
    {WindowEvent::Kind::ExitMenuLoop, "exit-menu-loop"},
    {WindowEvent::Kind::Paint, "paint"},
    {WindowEvent::Kind::ToggleFullscreen, "toggle-fullscreen"},
};

// A line as it may be shown on a terminal: control bytes as \xNN.
std::string printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

}  // namespace

std::string windowEventKindName(WindowEvent::Kind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "quit";
}

bool windowEventKindOfName(const std::string& name, WindowEvent::Kind& kind) {
    for (const KindName& k : kKindNames) {
        if (name == k.name) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

Result readInputRecording(const std::string& path, std::deque<RecordedEvent>& out, long* failedLine) {
    out.clear();
    if (failedLine) *failedLine = 0;
    // Read a line at a time from a plain file of bounded size: a folder, FIFO or device is refused.
    InputFile file;
    if (Result opened = openInputFile(path, path, input_limits::kRecording, file); !opened) return opened;
    std::FILE* in = ::fdopen(file.fd(), "r");
    if (!in) return Result::failure(FailureKind::Unreadable, "cannot read " + path);
    file.release();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, std::fclose);
    struct LineBuffer {
        char* data = nullptr;
        std::size_t capacity = 0;
        ~LineBuffer() { std::free(data); }
    } buffer;
    std::string line;
    long number = 0, lastPass = 0;
    for (;;) {
        const ssize_t n = ::getline(&buffer.data, &buffer.capacity, in);
        if (n < 0) break;
        line.assign(buffer.data, static_cast<std::size_t>(n));
        if (!line.empty() && line.back() == '\n') line.pop_back();
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        RecordedEvent r;
        std::string kind;
        std::string rest;
        if (!(fields >> r.pass >> kind >> r.event.code >> r.event.x >> r.event.y) || (fields >> rest) ||
            !windowEventKindOfName(kind, r.event.kind) || r.pass < lastPass) {
            if (failedLine) *failedLine = number;
            return Result::failure(FailureKind::BadFormat, path + ":" + std::to_string(number) +
                                                               ": not a recorded message: " + printable(line.substr(0, 80)));
        }
        lastPass = r.pass;
        out.push_back(r);
    }
    return Result::success();
}

std::optional<WindowEvent> RecordingWindow::note(std::optional<WindowEvent> e) {
    // A drop carries a path the line has no room for: it is not recorded.
    if (e && e->kind != WindowEvent::Kind::Drop) {
        char line[96];
        std::snprintf(line, sizeof line, "%ld %s %d %d %d\n", pass_(), windowEventKindName(e->kind).c_str(), e->code,
                      e->x, e->y);
        text_ += line;
    }
    return e;
}

std::optional<WindowEvent> ReplayWindow::next(bool wait) {
    // The window's own end of the session still counts; its other input does not.
    while (auto e = inner_.poll()) {
        if (e->kind == WindowEvent::Kind::Quit || e->kind == WindowEvent::Kind::Close) return e;
    }
    (void)wait;  // a replay never blocks: the passes must go on to reach the next message
    // With <= a message for pass 10 still comes out if the first poll is in pass 12. Messages
    // sharing a pass leave one per call, in file order.
    if (!events_.empty() && events_.front().pass <= pass_()) {
        WindowEvent e = events_.front().event;
        events_.pop_front();
        return e;
    }
    return std::nullopt;
}

}  // namespace qv
