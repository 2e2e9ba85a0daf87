#pragma once
// One table of first-load cases over the kinds of conversation: how many messages are stored, how
// many rows the newest page then holds (the newest ones, scrolled to the last) and, per kind that
// asks the case, whether older pages are said to exist. The one-to-one, group and broadcast load
// tests each load their real view on the cases of their kind.
#include <optional>
#include <vector>

namespace newestpagecases {

struct Case {
  int stored;
  int rows;
  // Whether older messages are said to exist; unset where the kind does not ask the case.
  std::optional<bool> oneToOne;
  std::optional<bool> group;
  // Whether the broadcast list asks the case (its rows and the row scrolled to only); it asks
  // the empty list.
  bool broadcast = false;
};

inline std::vector<Case> cases() {
  return {
      // A full page says older ones may exist in the one-to-one chat.
      {30, 25, true, std::nullopt},
      {25, 25, true, std::nullopt},
      {24, 24, false, std::nullopt},
      {0, 0, false, std::nullopt, true},
      // The group reads the records for it.
      {10, 10, std::nullopt, false},
      {100, 25, std::nullopt, true},
  };
}

}  // namespace newestpagecases
