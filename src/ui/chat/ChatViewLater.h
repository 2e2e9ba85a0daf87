#pragma once
// The hooks of later work a chat view calls at its moments: one set per kind of view, process-wide,
// registered at start on the GUI thread; until a hook is set, its moment does nothing. Each feature
// sets only its own hooks (`View::hook(&Later::name) = ...`); `setLater` replaces the
// whole set (tests start from a clean one).
#include <utility>

namespace chatview {

template <class Hooks>
class LaterHooks {
 public:
  using Later = Hooks;
  static void setLater(Hooks later) { storage() = std::move(later); }
  static const Hooks& later() { return storage(); }
  // One hook of the set, for the feature that registers it.
  template <class Hook>
  static Hook& hook(Hook Hooks::*member) {
    return storage().*member;
  }

 private:
  static Hooks& storage() {
    static Hooks hooks;
    return hooks;
  }
};

}  // namespace chatview
