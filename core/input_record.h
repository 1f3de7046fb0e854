#pragma once
// A session's input kept in a file and played again: every message the window procedure received
// (keys, mouse, menu loop and commands, sizing, activation) with the main-loop pass it arrived in.
// Replayed on a fixed step the same passes see the same messages, so the session ends on the same frame.
// File: one message per line, "pass kind code x y", kind by its name.
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "base/result.h"
#include "base/services.h"
#include "base/window/forwarding_window.h"

namespace qv {

std::string windowEventKindName(WindowEvent::Kind kind);
// False for a name that is no kind.
bool windowEventKindOfName(const std::string& name, WindowEvent::Kind& kind);

struct RecordedEvent {
    long pass = 0;
    WindowEvent event;
};

// Reads a recording into `out`. A line that does not parse ends the reading: BadFormat naming the line,
// with what came before it kept in `out` and its number in `failedLine` when given (0 when none failed).
Result readInputRecording(const std::string& path, std::deque<RecordedEvent>& out, long* failedLine = nullptr);

// The window, with every message it hands out noted as a line of the recording (a few bytes a message;
// the program writes the text safely when the session ends).
class RecordingWindow final : public ForwardingWindow {
public:
    // `pass` tells the main-loop pass the engine is in.
    RecordingWindow(Window& inner, std::function<long()> pass) : ForwardingWindow(inner), pass_(std::move(pass)) {}
    // The recording so far, in the form readInputRecording reads.
    const std::string& text() const { return text_; }
    std::optional<WindowEvent> poll() override { return note(inner_.poll()); }
    std::optional<WindowEvent> wait() override { return note(inner_.wait()); }

private:
    std::optional<WindowEvent> note(std::optional<WindowEvent> e);
    std::function<long()> pass_;
    std::string text_;
};

// The window, with the recorded messages handed out at their passes instead of the user's input
// (the window's own Quit and Close still come through, so the session can be ended).
class ReplayWindow final : public ForwardingWindow {
public:
    ReplayWindow(Window& inner, std::deque<RecordedEvent> events, std::function<long()> pass)
        : ForwardingWindow(inner), events_(std::move(events)), pass_(std::move(pass)) {}
    std::optional<WindowEvent> poll() override { return next(false); }
    std::optional<WindowEvent> wait() override { return next(true); }
    // While messages wait to be replayed, a paused engine must keep passing to reach them.
    bool headless() const override { return inner_.headless() && events_.empty(); }
    std::size_t waiting() const { return events_.size(); }

private:
    std::optional<WindowEvent> next(bool wait);
    std::deque<RecordedEvent> events_;
    std::function<long()> pass_;
};

}  // namespace qv
