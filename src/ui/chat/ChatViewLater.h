#pragma once
// The hooks of later work a chat view calls at its moments: one set per kind of view, process-wide,
// registered once at start on the GUI thread (`View::setLater`); until a hook is set, its moment
// does nothing.
#include <utility>

namespace chatview {

template <class Hooks>
class LaterHooks {
 public:
  using Later = Hooks;
  static void setLater(Hooks later) { storage() = std::move(later); }
  static const Hooks& later() { return storage(); }

 private:
  static Hooks& storage() {
    static Hooks hooks;
    return hooks;
  }
};

}  // namespace chatview
