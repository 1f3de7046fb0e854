#include "platform/signals/stop_signals.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace qv {

namespace {

// The one process-wide datum: a signal handler can hand nothing else to the program.
volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void onStopSignal(int signal) { receivedSignal = signal; }

}  // namespace

void installStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Not restarted: a blocking read of a FIFO or a pipe returns, so the run can end.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

int stopSignal() { return receivedSignal; }

DefaultStopSignals::DefaultStopSignals() {
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGINT, &standard, &interrupt_);
    ::sigaction(SIGTERM, &standard, &terminate_);
    // A signal that came just before the box ends the program now, as one during it would.
    if (receivedSignal) ::raise(receivedSignal);
}

DefaultStopSignals::~DefaultStopSignals() {
    ::sigaction(SIGINT, &interrupt_, nullptr);
    ::sigaction(SIGTERM, &terminate_, nullptr);
}

std::optional<WindowEvent> StoppingWindow::wait() {
    if (inner_.headless()) return stopRequested() ? quit() : inner_.wait();
    // A window's wait blocks until its next event, which a signal does not make: it is looked at in
    // short steps instead, so a paused run still ends on Ctrl+C or SIGTERM.
    for (;;) {
        if (stopRequested()) return quit();
        if (auto e = inner_.poll()) return e;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int stopStatus(int otherwise) { return receivedSignal ? 128 + receivedSignal : otherwise; }

void clearStopSignal() { receivedSignal = 0; }

}  // namespace qv
