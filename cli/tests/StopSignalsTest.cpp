// The stop signals in the renderer's own process: the first asks the run to stop after the
// rows in progress, the second ends it at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "cli/StopSignals.h"

namespace {

struct StopSignalCase {
  const char* Name;
  int Signal;
};

class StopSignalTest : public ::testing::TestWithParam<StopSignalCase> {};

TEST_P(StopSignalTest, FirstSignalAsksToStopSecondEndsAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const int signal = GetParam().Signal;
  EXPECT_EXIT(
      {
        // As a terminal's or a process manager's signal finds the program: not ignored.
        ::signal(signal, SIG_DFL);
        static std::atomic<bool> stop{false};
        HandleStopSignals(stop);
        ::raise(signal);
        if (!stop.load()) ::_exit(3);  // the first signal ended or was lost
        ::raise(signal);
        ::_exit(0);  // the second one only asked again
      },
      ::testing::KilledBySignal(signal), "");
}

const StopSignalCase kStopSignalCases[] = {
    {"Interrupt", SIGINT},
    {"Terminate", SIGTERM},
    {"HangUp", SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::ValuesIn(kStopSignalCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
