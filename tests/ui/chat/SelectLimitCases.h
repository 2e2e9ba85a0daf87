#pragma once
// One table of select modes over the kinds of conversation: whether ticking rows in the mode stops
// at ten (a card or a post takes at most ten messages) or goes on (forwarding, copying, deleting).
// The one-to-one and the group cell-click tests each tick an eleventh row in every mode of their
// real view.
#include <QtGlobal>
#include <vector>

namespace selectlimitcases {

inline constexpr int kLimit = 10;

struct Case {
  const char* name;
  qint64 mode;
  bool stopsAtTen;
};

inline std::vector<Case> cases() {
  return {
      {"forward", 0, false}, {"delete", 1, false}, {"copy", 2, false}, {"card", 3, true}, {"post", 4, true},
  };
}

}  // namespace selectlimitcases
