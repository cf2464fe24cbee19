#include "cli/StopSignals.h"

#include <signal.h>

namespace {

std::atomic<bool>* stopRequested = nullptr;

void OnStopSignal(int) { stopRequested->store(true); }

}  // namespace

void HandleStopSignals(std::atomic<bool>& stop) {
  stopRequested = &stop;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction inherited {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The handler is reset as it runs: the second signal meets the default action.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}
