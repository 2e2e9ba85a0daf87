#pragma once
// The lists' search field: Return changes nothing, Escape cancels the search, other keys edit the
// field. After any key that is a command (not printable text) `commandDone` runs, when set.
#include <QLineEdit>
#include <functional>

class ListSearchField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;
  std::function<void()> cancelOperation;
  std::function<void()> commandDone;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
