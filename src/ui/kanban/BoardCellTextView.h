#pragma once
// The text view of the list column's title and quick card creation: plain text, wrapping, no
// frame. Asks its owner before an edit that inserts text (typing or pasting) and hands Return
// and Escape to it. GUI thread only.
#include <QTextEdit>
#include <functional>

class BoardCellTextView : public QTextEdit {
  Q_OBJECT

 public:
  explicit BoardCellTextView(QWidget* parent = nullptr);

  // Called before inserting `text`; false refuses the edit. Unset accepts.
  std::function<bool(const QString& text)> shouldInsert;
  // "insertNewline:" and "cancelOperation:"; answered true when handled.
  std::function<bool()> returnPressed;
  std::function<bool()> escapePressed;

  // Height of the laid-out text at the view's width.
  double textHeight() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
};
