#pragma once
// Row 0 of the search panel: one chip per chosen label or person, newest first, each with a
// close button that takes the item out (didSelectionCanceled with its index). The chips are
// painted, not widgets. Without chosen items the row collapses to nothing. A wheel turn over the
// row scrolls the panel (the row has no scrolling of its own). GUI thread only.
#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/kanban/BoardSearchViewModel.h"
#include "ui/kanban/BoardTagCollectionViewItem.h"

class BoardSearchSelectionCellView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double itemMaxW = 120;
  static constexpr double itemH = 28;
  static constexpr double lineSpacing = 8;
  static constexpr int kFontSize = 15;
  static constexpr int kSideMargin = 16;    // chips start this far from the left edge
  static constexpr int kBottomMargin = 12;  // under the chips while there are any

  static QString cellReuseIdentifier() { return QStringLiteral("BoardSearchSelectionCellView"); }

  explicit BoardSearchSelectionCellView(QWidget* parent = nullptr);
  ~BoardSearchSelectionCellView() override;

  const QList<BoardSearchItem>& selectedArr() const { return selectedArr_; }
  // Makes the chips anew and recomputes the height.
  void setSelectedArr(const QList<BoardSearchItem>& items);
  // The index of the chip whose close button was pressed.
  std::function<void(int index)> didSelectionCanceled;

  // Recomputes the chips' height and the margin under them for the current width.
  void updateScrollViewHeight();
  double scrollViewHeightConstraint() const { return heightConstraint_; }
  double scrollViewBottomConstraint() const { return bottomConstraint_; }

  // A chip's width: a label's title or a person's shown name in the 15-point font within 120 × 28,
  // with the close button and, for a person, the avatar.
  static double chipWidth(const BoardSearchItem& item);
  int chipCount() const { return int(chips_.size()); }
  const BoardTagCollectionViewItem& chip(int index) const { return chips_.at(size_t(index)); }
  QRectF chipRect(int index) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<double> widths() const;
  double wrapWidth(int width) const { return width - 32.0; }
  int closeButtonAt(const QPointF& point) const;

  QList<BoardSearchItem> selectedArr_;
  std::vector<BoardTagCollectionViewItem> chips_;
  QList<QRectF> places_;
  int pressedClose_ = -1;
  double heightConstraint_ = 0;
  double bottomConstraint_ = 0;
};
