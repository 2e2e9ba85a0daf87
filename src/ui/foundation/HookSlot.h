#pragma once
// The process-wide place of one area's hooks of work built later: one per hook type, set once at
// start on the GUI thread and read by the area's views (an unset hook does nothing).

namespace uihooks {

template <typename Hooks>
Hooks& slot() {
  static Hooks hooks;
  return hooks;
}

}  // namespace uihooks
