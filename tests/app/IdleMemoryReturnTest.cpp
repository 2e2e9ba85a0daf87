// When the program gives its free memory back: after the user's input has paused, at most once
// per pause, and now and then without input; while the user keeps working, once a minute, as the
// pause that would trim may never come.
#include <gtest/gtest.h>

#include "app/IdleMemoryReturn.h"

namespace {

using app::IdleMemoryReturn;

TEST(IdleMemoryReturn, TrimsOncePerPauseAfterInputAndNowAndThenWithout) {
  constexpr qint64 quiet = IdleMemoryReturn::kQuietMs;
  constexpr qint64 longest = IdleMemoryReturn::kLongestMs;
  constexpr qint64 busy = IdleMemoryReturn::kBusyLongestMs;
  constexpr qint64 started = 1000;
  struct Case {
    const char* what;
    qint64 now, lastInput, lastTrim;
    bool due;
  };
  const Case cases[] = {
      {"no input yet, just started", started + quiet, 0, 0, false},
      {"no input for the longest time since start", started + longest, 0, 0, true},
      {"the user is working", 50000, 50000 - quiet + 1, 0, false},
      {"the user paused after input", 50000, 50000 - quiet, 0, true},
      {"the pause was trimmed already", 50000 + quiet, 50000 - quiet, 50000, false},
      {"input again after the trim, paused", 90000, 90000 - quiet, 50000, true},
      {"input again after the trim, still working", 90000, 89000, 50000, false},
      {"long after the last trim, no new input", 50000 + longest, 40000, 50000, true},
      {"working since start, not yet a minute", started + busy - 1, started + busy - 2, 0, false},
      {"working since start for a minute", started + busy, started + busy - 1, 0, true},
      {"working for a minute since the last trim", 50000 + busy, 50000 + busy - 1, 50000, true},
      {"working, trimmed less than a minute ago", 50000 + busy - 1, 50000 + busy - 2, 50000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IdleMemoryReturn::due(c.now, c.lastInput, c.lastTrim, started), c.due) << c.what;
}

}  // namespace
