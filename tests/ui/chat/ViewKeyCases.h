#pragma once
// One table of hot-key cases over the kinds of conversation: a key with its modifiers and, for
// every kind that asks it, what the chat in its active window does, as the names of the operations
// its fixture logs. The one-to-one and the group key tests each press the cases of their kind on
// their real view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "TestSupport.h"

namespace viewkeycases {

struct Case {
  int key;
  Qt::KeyboardModifiers modifiers;
  // Unset where the kind does not ask the case.
  std::optional<QStringList> oneToOne;
  std::optional<QStringList> group;
};

inline std::vector<Case> cases() {
  using Keys = QStringList;
  // In the order each kind pressed them.
  return {
      {Qt::Key_F, Qt::ControlModifier, Keys{"search"}, Keys{"search"}},
      {Qt::Key_2, Qt::ControlModifier, Keys{"searchMember"}, Keys{"searchMember"}},
      // The one-to-one chat starts its capture at once.
      {Qt::Key_P, Qt::ControlModifier, Keys{"capture"}, std::nullopt},
      // The group opens the kanban through the main window.
      {Qt::Key_K, Qt::ControlModifier, std::nullopt, Keys{"kanban"}},
      // No search field of its own.
      {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, Keys{}, Keys{}},
      // The settings come by the main window.
      {Qt::Key_S, Qt::ControlModifier, Keys{}, std::nullopt},
      {Qt::Key_F, Qt::NoModifier, Keys{}, std::nullopt},
      // Up on the empty input edits the last own text.
      {Qt::Key_Up, Qt::NoModifier, Keys{"editLast"}, std::nullopt},
      {Qt::Key_Up, Qt::ShiftModifier, Keys{"editLast"}, std::nullopt},
  };
}

// Another window in front: a hot key the chat would answer does nothing. `press` posts a key as
// the key monitor does; `log` is what the chat's operations logged.
template <class Press>
void anotherWindowInFrontTakesNoKey(QWidget& other, QStringList& log, Press press) {
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(testsupport::spinUntil([&] { return QApplication::activeWindow() == &other; }));
  log.clear();
  press(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(log.isEmpty());
}

}  // namespace viewkeycases
