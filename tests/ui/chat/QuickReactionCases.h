#pragma once
// One table of quick-reaction cases over the kinds of conversation: whose message is reacted to,
// the value sent and whether the message's owner goes with it (not for the user's own message,
// nor for value 4). The one-to-one and the group reaction tests each tap the cases their kind
// asks on their real picker.
#include <vector>

namespace quickreactioncases {

struct Case {
  bool ownMessage;
  int value;
  bool ownerSent;
  // The one-to-one chat taps the picker's button of that name; null: the kind does not ask it.
  const char* oneToOneButton;
  bool group;
};

inline std::vector<Case> cases() {
  return {
      {false, 1, true, "agree", false}, {false, 5, true, "unbelievable", false}, {true, 7, false, "anger", false},
      {false, 2, true, nullptr, true},  {false, 4, false, nullptr, true},        {true, 6, false, nullptr, true},
  };
}

}  // namespace quickreactioncases
