#pragma once
// How a received content envelope is stored by its kind ("type"): the row's kind and read state,
// and how its repeats are recognised. One table for one-to-one and group rows; the kinds where the
// two forms differ have an entry per form. Internal to the receiving library.
#include <optional>

namespace receiving {

enum class PageForm { OneToOne, Group };

// A value of nullopt keeps what the envelope or the sender gave.
struct KindRule {
  int messageType = 0;                    // the row's kind (Chat and GroupChat number them alike)
  std::optional<int> readCount;           // nullopt: 1 for own messages, else 0
  bool keepReadToDelete = true;           // false: read-to-delete time 0
  bool playStatusOwn = false;             // true: 1 for own messages, else 0 (unplayed)
  std::optional<int> duplicateCheckMode;  // nullopt: the envelope's
};

// The rule of a kind in the form's pages; a kind without an entry is stored as a text.
KindRule ruleForControlType(int controlType, PageForm form);

}  // namespace receiving
