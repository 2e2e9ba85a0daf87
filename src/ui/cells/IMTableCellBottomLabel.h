#pragma once
// A text label that reports clicks, used under messages and by the contact editor and the
// account settings page: a press with click count exactly 1 sends userClickLabel (a double click
// therefore reports once, for its first press), a right press userRightClickLabel. With a cursor
// set, the label shows it over its whole bounds.
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <optional>

class IMTableCellBottomLabel;

class IMTableCellBottomLabelDelegate {
 public:
  virtual ~IMTableCellBottomLabelDelegate() = default;
  virtual void userClickLabel(IMTableCellBottomLabel* /*label*/) {}
  virtual void userRightClickLabel(IMTableCellBottomLabel* /*label*/) {}
};

class IMTableCellBottomLabel : public QLabel {
  Q_OBJECT

 public:
  explicit IMTableCellBottomLabel(QWidget* parent = nullptr);
  ~IMTableCellBottomLabel() override;

  // Not owned; `owner` bounds the delegate's lifetime (the label stops calling it once gone).
  void setClickDelegate(IMTableCellBottomLabelDelegate* delegate, QObject* owner);
  IMTableCellBottomLabelDelegate* clickDelegate() const;
  // None: the platform's default cursor.
  void setLabelCursor(std::optional<Qt::CursorShape> cursor);
  std::optional<Qt::CursorShape> labelCursor() const { return cursor_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  IMTableCellBottomLabelDelegate* delegate_ = nullptr;
  QPointer<QObject> delegateOwner_;
  std::optional<Qt::CursorShape> cursor_;
  // Since the last double click: a press soon after it is the third of a triple click.
  QElapsedTimer sinceDoubleClick_;
};
