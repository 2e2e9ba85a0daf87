#pragma once
// The table of the chat list: a list view that selects nothing by itself and ignores every key.
// Rows are chosen only through its click reports (a single click, a double click) and the right
// click goes to the chat list, which decides what each means.
#include <QListView>
#include <QPoint>

class ChatListEventTableView : public QListView {
  Q_OBJECT

 public:
  explicit ChatListEventTableView(QWidget* parent = nullptr);
  ~ChatListEventTableView() override;

 Q_SIGNALS:
  // ChatListEventTableViewDelegate: a right click at the position (viewport and screen).
  void tableViewRightClick(const QPoint& viewportPos, const QPoint& globalPos);
  // The click recognisers: one click, two clicks, at a position in the viewport.
  void tableViewClickGestureClick(const QPoint& viewportPos);
  void tableViewClickGestureDoubleClick(const QPoint& viewportPos);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The rows draw no focus: taking or losing it repaints nothing (the item view would repaint every
  // row, twice on each open of a chat, as the click takes focus and the chat's input takes it back).
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The left button went down here as a single click (not the second press of a double click).
  bool singleClickPressed_ = false;
};
