#pragma once
// One table of Return-key cases over the kinds of conversation: the "EnterToSend" setting, the
// modifiers held with Return and what the input then does. The one-to-one and the group input
// tests each type into their real view the cases their kind asks.
#include <QtGlobal>
#include <optional>
#include <vector>

namespace entertosendcases {

struct Case {
  const char* name;
  std::optional<bool> enterToSend;  // unset: never set
  Qt::KeyboardModifiers modifiers;
  bool sends;
  // Not sent: whether Return broke the line after the typed text.
  bool breaksLine;
  // The kinds that ask the case.
  bool oneToOne;
  bool group;
};

inline std::vector<Case> cases() {
  return {
      {"never set, Return", std::nullopt, Qt::NoModifier, true, false, true, false},
      {"never set, Shift+Return", std::nullopt, Qt::ShiftModifier, false, true, true, false},
      {"on, Return", true, Qt::NoModifier, true, false, true, true},
      {"on, Shift+Return", true, Qt::ShiftModifier, false, true, true, true},
      {"on, Ctrl+Return", true, Qt::ControlModifier, false, false, true, false},
      {"off, Return", false, Qt::NoModifier, false, true, true, true},
      {"off, Shift+Return", false, Qt::ShiftModifier, false, true, true, true},
      {"off, Ctrl+Return", false, Qt::ControlModifier, true, false, true, true},
  };
}

}  // namespace entertosendcases
