#include "CrashStacks.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

constexpr char kGdb[] = "/usr/bin/gdb";
const struct {
  int number;
  const char* name;
} kSignals[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGABRT, "SIGABRT"}};

// Made before any crash: the handler only forks, runs gdb and waits, which need no allocation.
char pidText[24];
char* gdbArguments[] = {const_cast<char*>(kGdb),
                        const_cast<char*>("-p"),
                        pidText,
                        const_cast<char*>("-batch"),
                        const_cast<char*>("-nx"),
                        const_cast<char*>("-ex"),
                        const_cast<char*>("thread apply all bt 40"),
                        nullptr};
volatile sig_atomic_t reporting = 0;

void write(const char* text) {
  ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
  (void)ignored;
}

void onCrash(int signal) {
  // Another thread that crashes meanwhile waits: its stack is among those printed, and the first
  // ends the process. (The same thread's second crash, its signal blocked here, ends it at once.)
  if (reporting) {
    for (;;) pause();
  }
  reporting = 1;
  std::fflush(stdout);
  write("\n[ CRASHED  ] ");
  for (const auto& known : kSignals)
    if (known.number == signal) write(known.name);
  write("; the stacks of this process's threads:\n");
  // _Fork runs no fork handlers, which could wait on a lock the crashed thread held.
  const pid_t child = _Fork();
  if (child == 0) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execv(kGdb, gdbArguments);
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  write("[ CRASHED  ] the process ends here\n");
  ::signal(signal, SIG_DFL);
  raise(signal);
}

}  // namespace

void installCrashStacks() {
  if (access(kGdb, X_OK) != 0) return;
#ifdef PR_SET_PTRACER
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);  // a machine with Yama lets gdb attach
#endif
  std::snprintf(pidText, sizeof pidText, "%d", static_cast<int>(getpid()));
  // On the main thread the handler runs on a stack of its own: the crash may be its stack overflowing.
  static char alternateStack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = onCrash;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const auto& known : kSignals) sigaction(known.number, &action, nullptr);
}

}  // namespace testsupport
