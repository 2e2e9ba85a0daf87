#pragma once
// The horizontally scrolling row of the board view: its viewport holds the live list columns
// and the creation item at their places less the scroll offset, takes list drags and drops and
// paints the list drop's insertion mark. The board view lays the items out; the row only routes
// its events there. GUI thread only.
#include <QAbstractScrollArea>

class BoardHomeView;

class BoardHomeViewRow : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit BoardHomeViewRow(BoardHomeView* view);
  ~BoardHomeViewRow() override;

  // Content width of the row; the horizontal bar's range follows it.
  void setContentWidth(int width);
  int contentWidth() const { return contentWidth_; }
  int offset() const;
  // Content point of a viewport point, and back.
  QPoint toContent(const QPoint& viewportPoint) const;

 protected:
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void updateRange();
  BoardHomeView* view_;
  int contentWidth_ = 0;
};
