#pragma once
// Ctrl+C and SIGTERM end a run cleanly: the handler only notes the signal; the frame loops read it
// (through StoppingWindow in the runtime, stopRequested() in the tool's loops), finish what they made
// and exit 128 + the signal's number. SIGXFSZ is ignored, so a write past the file size limit fails
// as a write (EFBIG) with a message instead of killing the process with a temporary left behind.
#include <signal.h>

#include <optional>

#include "base/services.h"
#include "base/window/forwarding_window.h"

namespace qv {

// Installs the handlers (once at the start of main). A second signal of the same kind ends the
// program as usual, in case finishing the output is what hangs.
void installStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();
// True once SIGINT or SIGTERM arrived.
inline bool stopRequested() { return stopSignal() != 0; }
// The exit status of a run ended by a signal: 130 for SIGINT, 143 for SIGTERM; `otherwise` else.
int stopStatus(int otherwise);
// Forgets a signal received (tests).
void clearStopSignal();

// While it lives, SIGINT and SIGTERM end the program at once, as they would without our handlers: for
// the system's message box, whose loop (in a child process on X11) no flag reaches.
class DefaultStopSignals {
public:
    DefaultStopSignals();
    ~DefaultStopSignals();
    DefaultStopSignals(const DefaultStopSignals&) = delete;
    DefaultStopSignals& operator=(const DefaultStopSignals&) = delete;

private:
    struct sigaction interrupt_ = {}, terminate_ = {};
};

// The window with a Quit message handed out once a stop was asked for, so the engine's main loop ends
// at its next pass as if the window had been closed.
class StoppingWindow final : public ForwardingWindow {
public:
    explicit StoppingWindow(Window& inner) : ForwardingWindow(inner) {}
    std::optional<WindowEvent> poll() override { return stopRequested() ? quit() : inner_.poll(); }
    std::optional<WindowEvent> wait() override;

private:
    static std::optional<WindowEvent> quit() { return WindowEvent{WindowEvent::Kind::Quit, 0, 0, 0}; }
};

}  // namespace qv
