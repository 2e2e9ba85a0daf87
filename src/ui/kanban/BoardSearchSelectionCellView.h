#pragma once
// Row 0 of the search panel: one chip per chosen label or person, newest first, each with a
// close button that takes the item out (didSelectionCanceled with its index). The chips are
// painted, not widgets. Without chosen items the row collapses to nothing. A wheel turn over the
// row scrolls the panel (the row has no scrolling of its own). GUI thread only.
#include <QList>
#include <functional>

#include "core/kanban/BoardSearchViewModel.h"
#include "ui/kanban/BoardSearchChipRow.h"

class BoardSearchSelectionCellView : public BoardSearchChipRow {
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

  int heightForWidth(int width) const override;

 protected:
  QList<double> widths() const override;
  void relayout() override { updateScrollViewHeight(); }
  // Only the close button takes a chip out; elsewhere a chip does nothing.
  QRectF hitRect(int index) const override;
  void chipClicked(int index) override;

 private:
  QList<BoardSearchItem> selectedArr_;
  double heightConstraint_ = 0;
  double bottomConstraint_ = 0;
};
