#include "platform/signals/stop_signals.h"

#include <csignal>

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

int stopStatus(int otherwise) { return receivedSignal ? 128 + receivedSignal : otherwise; }

void clearStopSignal() { receivedSignal = 0; }

}  // namespace qv
