// The test processes' own crash report (tests/common/CrashStacks.h): a crash prints the stacks of
// every thread and still ends the process by its signal, as ctest expects.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

namespace {

TEST(CrashStacks, ACrashPrintsEveryThreadsStackAndEndsByItsSignal) {
  if (access("/usr/bin/gdb", X_OK) != 0) GTEST_SKIP() << "no gdb here: a crash ends without the stacks";
  // The child runs this case afresh, its crash report installed by the test main.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The stack named is this case's own.
  EXPECT_EXIT(std::raise(SIGSEGV), ::testing::KilledBySignal(SIGSEGV),
              "CRASHED  \\] SIGSEGV; the stacks.*CrashStacks_ACrashPrintsEveryThreadsStack.*TestBody.*the process "
              "ends here");
}

}  // namespace
