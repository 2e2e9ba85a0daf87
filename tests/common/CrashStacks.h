#pragma once
// A test process that crashes (a bad access, an abort) prints the stacks of every thread before it
// ends with the same signal, so that a crash seen once under load, after its case passed too, says
// where it happened.

namespace testsupport {

void installCrashStacks();

}  // namespace testsupport
