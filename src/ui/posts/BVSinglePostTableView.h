#pragma once
// The painted list of the single post window: the post's card, then its comment rows, each
// painted and hit-tested by its owner (the table object) through `Source`; no widget per row,
// rows never highlight. A release acts, a right click asks for the row's menu, a drag over a
// comment's text selects it. GUI thread only.
#include <QPoint>
#include <QRect>

#include "ui/foundation/PaintedListView.h"

class BVSinglePostTableView : public PaintedListView {
  Q_OBJECT

 public:
  // What the list asks of its owner, row by row (rects in viewport coordinates).
  class Source {
   public:
    virtual ~Source() = default;
    virtual int numberOfRows() = 0;
    virtual int heightOfRow(int row, int width) = 0;
    virtual void paintRow(QPainter* painter, int row, const QRect& rect) = 0;
    virtual void clickRow(int row, const QRect& rect, const QPoint& point) = 0;
    virtual void rightClickRow(int row, const QRect& rect, const QPoint& point) = 0;
    // Whether the point is on something that acts (the pointing hand).
    virtual bool actsAt(int row, const QRect& rect, const QPoint& point) = 0;
    // A press and the drag after it (for selecting text); the press answers whether it selects.
    virtual bool pressRow(int row, const QRect& rect, const QPoint& point) = 0;
    virtual void dragRow(int row, const QRect& rect, const QPoint& point) = 0;
  };

  explicit BVSinglePostTableView(QWidget* parent = nullptr);
  ~BVSinglePostTableView() override;

  // Set once by the owner before the first reload; the owner outlives the list or clears it.
  void setSource(Source* source);
  Source* source() const { return source_; }

  // Runs a left click, a right click or a drag at a point of the viewport, as the mouse would.
  void clickAt(const QPoint& point);
  void rightClickAt(const QPoint& point);
  void dragFromTo(const QPoint& from, const QPoint& to);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Source* source_ = nullptr;
  int pressedRow_ = -1;
  bool selecting_ = false;
  bool dragged_ = false;
  int laidOutWidth_ = -1;
};
