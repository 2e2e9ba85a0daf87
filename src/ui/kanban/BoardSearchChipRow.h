#pragma once
// A row of the search panel whose chips are painted, not widgets: they wrap by the chip flow
// below the row's own top band, and a press and release on the same chip's hit area acts on that
// chip. The rows differ in their chips, their hit area and what a click does. GUI thread only.
#include <QList>
#include <QRectF>
#include <QWidget>
#include <vector>

#include "ui/kanban/BoardTagCollectionViewItem.h"

class BoardSearchChipRow : public QWidget {
  Q_OBJECT

 public:
  int chipCount() const { return int(chips_.size()); }
  const BoardTagCollectionViewItem& chip(int index) const { return chips_.at(size_t(index)); }
  // In this widget's coordinates.
  QRectF chipRect(int index) const;

  bool hasHeightForWidth() const override { return true; }
  QSize sizeHint() const override;

 protected:
  struct Flow {
    double chipHeight;
    double lineSpacing;
    int sideMargin;  // chips start this far from the left edge
    int top;         // the band above the chips
  };
  BoardSearchChipRow(Flow flow, QWidget* parent);
  ~BoardSearchChipRow() override;

  // Each chip's width, in order.
  virtual QList<double> widths() const = 0;
  // Lays the row out anew for its width (after a resize too).
  virtual void relayout() = 0;
  // The area a click must hit to act on the chip.
  virtual QRectF hitRect(int index) const { return chipRect(index); }
  virtual void chipClicked(int index) = 0;

  // The chips' height wrapped at a row of the width.
  double flowHeight(const QList<double>& chipWidths, int width) const;
  // Places the chips of the widths for the current width; none when the list is empty.
  void placeChips(const QList<double>& chipWidths);
  void paintChips(QPainter& painter, const QRect& dirty) const;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  std::vector<BoardTagCollectionViewItem> chips_;

 private:
  double wrapWidth(int width) const { return width - 2.0 * flow_.sideMargin; }
  int chipHitAt(const QPointF& point) const;

  Flow flow_;
  QList<QRectF> places_;
  int pressedChip_ = -1;
};
