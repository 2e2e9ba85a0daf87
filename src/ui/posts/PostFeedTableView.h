#pragma once
// The painted list of the feed window: each row is the card of one post, painted by it and
// hit-tested through it; rows never highlight. A release on a card runs the card's action; a
// release on a link hands the address to the owner. GUI thread only.
#include <QUrl>
#include <functional>

#include "ui/foundation/PaintedListView.h"
#include "ui/posts/PostTableCellView.h"

class PostFeedTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit PostFeedTableView(QWidget* parent = nullptr);
  ~PostFeedTableView() override;

  // Set by the owner before the first reload.
  std::function<int()> rowCount;
  // The card of the row, filled (null when out of range).
  std::function<SocialPostTableCellViewPtr(int row)> cellForRow;
  std::function<void(const QUrl& link)> linkClicked;

  // What a point of the viewport falls on, and in which row.
  SocialPostTableCellView::Hit hitAt(const QPoint& point, int* row, int* index = nullptr, QUrl* link = nullptr) const;
  // Runs a click at a point of the viewport as a release would.
  void clickAt(const QPoint& point);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // A row's height at the width: measured, or after a width change guessed until it shows.
  int heightOf(int row, int width, bool measure) const;
  // Measures the shown rows that carry a guess and lays the list out again until none does,
  // the top row kept where it is.
  void measureShown();
  void layOutKeeping(int row, int top);
  int laidOutWidth_ = -1;
  bool estimating_ = false;
  bool measuring_ = false;
  void setHovered(int row, SocialPostTableCellView::Hit hit);
  std::weak_ptr<SocialPostTableCellView> hoveredCard_;
};
