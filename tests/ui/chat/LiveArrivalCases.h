#pragma once
// One table of live-arrival cases over the kinds of conversation: who sent the new message, where
// the reader is (at the bottom, scrolled up, with newer history still unloaded), whether the
// message joins the rows and whether the view is at the bottom afterwards. The one-to-one and the
// group immediate-update tests each post the cases their kind asks into their real shown view.
#include <vector>

namespace livearrivalcases {

struct Case {
  const char* name;
  bool own;
  bool scrolledUp;
  bool newerUnloaded;
  bool inserted;
  bool atBottomAfter;
  // The kinds that ask the case.
  bool oneToOne;
  bool group;
};

inline std::vector<Case> cases() {
  return {
      // Rows newer than the shown ones are not loaded: the message waits for their page.
      {"another's while newer history is not loaded", false, true, true, false, false, false, true},
      // The user's own message always brings the view down; another's only keeps the bottom.
      {"own while scrolled up", true, true, false, true, true, true, true},
      {"own at the bottom", true, false, false, true, true, true, false},
      {"another's at the bottom", false, false, false, true, true, true, true},
      {"another's while scrolled up", false, true, false, true, false, true, true},
  };
}

}  // namespace livearrivalcases
