#pragma once

#include <atomic>

// An interrupt (SIGINT), a termination request (SIGTERM) or a hang-up (SIGHUP) sets *stop,
// so the rows being drawn finish (no half-written file is left) and no more are handed out;
// a second one ends the program at once, as the signal does by default. A signal the program
// was started with ignored stays ignored: "nohup" ignores the hang-up and a shell ignores
// the interrupt for a job in the background, and both mean it. stop lives as long as the
// program.
void HandleStopSignals(std::atomic<bool>& stop);
