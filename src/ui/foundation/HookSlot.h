#pragma once
// The process-wide place of one area's hooks of work built later: one per hook type, set once at
// start on the GUI thread and read by the area's views (an unset hook does nothing).

namespace uihooks {

template <typename Hooks>
Hooks& slot() {
  static Hooks hooks;
  return hooks;
}

// One hook of an area's set, for the feature that fills it: `uihooks::hook(&area::Later::name) =
// ...` sets that hook alone, so features never copy and rewrite each other's.
template <typename Hooks, typename Hook>
Hook& hook(Hook Hooks::*member) {
  return slot<Hooks>().*member;
}

}  // namespace uihooks
