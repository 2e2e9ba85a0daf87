#pragma once
// A case that runs far past its time is reported before ctest ends the process: its name and the
// stacks of every thread, so that a hang seen once under load says where it waited.

namespace testsupport {

// Takes "--dnmr-stall-seconds=N" out of the arguments (ctest passes it, a little under the test's
// time-out); with it, a case still running after N seconds is reported and the process ends.
void installCaseWatchdog(int& argc, char** argv);

}  // namespace testsupport
