/*
 * Ends a test process whose current case overruns a time limit, after printing where its threads
 * stand. installCaseWatchdog takes the limit from the arguments and registers a gtest listener,
 * whose constructor starts a watching thread. The listener's callbacks record the running case and
 * its start time under a mutex, raise a generation counter and wake that thread. The thread sleeps
 * until the case changes or its deadline passes, and in the second case reports and exits with
 * status 3.
 */
#include "CaseWatchdog.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

namespace {

constexpr char kFlag[] = "--dnmr-stall-seconds=";

// The stacks of every thread of this process, from gdb when the machine has it.
void printStacks() {
  if (access("/usr/bin/gdb", X_OK) != 0) {
    std::fprintf(stderr, "(no gdb here for the threads' stacks)\n");
    return;
  }
#ifdef PR_SET_PTRACER
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);  // a machine with Yama lets gdb attach
#endif
  const std::string command =
      "/usr/bin/gdb -p " + std::to_string(getpid()) + " -batch -ex 'thread apply all bt 30' 2>&1";
  FILE* gdb = popen(command.c_str(), "r");
  if (!gdb) return;
  char buffer[4096];
  size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, gdb)) > 0) std::fwrite(buffer, 1, read, stderr);
  pclose(gdb);
}

class CaseWatchdog : public ::testing::EmptyTestEventListener {
 public:
  explicit CaseWatchdog(int seconds) : limit_(seconds) {
    std::thread([this] { watch(); }).detach();  // lives as long as the process
  }

  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard lock(mutex_);
    current_ = std::string(info.test_suite_name()) + "." + info.name();
    started_ = std::chrono::steady_clock::now();
    ++generation_;
    changed_.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    current_.clear();
    ++generation_;
    changed_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (current_.empty()) {
        changed_.wait(lock);
        continue;
      }
      const unsigned generation = generation_;
      // True means the generation moved on, so the loop starts over with the new state; false
      // means the same case is still running at its deadline. With a limit of 60, a case started
      // at second 10 is reported at 70, unless its end raises the generation from 1 to 2 first.
      if (changed_.wait_until(lock, started_ + std::chrono::seconds(limit_), [&] { return generation_ != generation; }))
        continue;
      // Copied under the lock, because the callbacks may change current_ once it is released.
      const std::string name = current_;
      lock.unlock();
      std::fflush(stdout);
      std::fprintf(stderr, "\n[ STALLED  ] %s still runs after %d s; the stacks of this process's threads:\n",
                   name.c_str(), limit_);
      printStacks();
      std::fprintf(stderr, "[ STALLED  ] %s: the process ends here\n", name.c_str());
      std::fflush(stderr);
      // Skips exit handlers and static destructors, which could themselves wait on the stalled
      // threads; stdio is not flushed either, hence the explicit flushes above.
      std::_Exit(3);
    }
  }

  const int limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string current_;
  std::chrono::steady_clock::time_point started_;
  unsigned generation_ = 0;
};

}  // namespace

void installCaseWatchdog(int& argc, char** argv) {
  int seconds = 0;
  // Starts at 1 to keep the program name. Other arguments move down over the removed flag:
  // program, flag, filter becomes program, filter, with argc going from 3 to 2.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0)
      seconds = std::atoi(argv[i] + sizeof kFlag - 1);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  // The listener list takes ownership. Without the flag, or with a value atoi reads as 0, no
  // thread is started.
  if (seconds > 0) ::testing::UnitTest::GetInstance()->listeners().Append(new CaseWatchdog(seconds));
}

}  // namespace testsupport
