#pragma once
// Row 2 of the search panel: the "Label" heading, a line and one chip per label of the kanban,
// painted; a chosen label's chip has the selected look. A click on a chip toggles the label in
// `selectedTags` and reports it (selectTagItem). A wheel turn over the row scrolls the panel.
// GUI thread only.
#include <QList>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/kanban/BoardSearchViewModel.h"
#include "ui/kanban/BoardTagCollectionViewItem.h"

class QLabel;

class BoardSearchTagContainerCellView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double itemMaxW = 120;
  static constexpr double itemH = 24;
  static constexpr double lineSpacing = 12;
  static constexpr int kFontSize = 13;
  static constexpr int kSideMargin = 16;
  static constexpr int kHeadingHeight = 52;  // the heading with the line under it
  static constexpr int kBottomMargin = 16;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardSearchTagContainerCellView"); }

  explicit BoardSearchTagContainerCellView(QWidget* parent = nullptr);
  ~BoardSearchTagContainerCellView() override;

  QLabel* tagLabel() const { return tagLabel_; }

  const QList<BoardTagPtr>& tags() const { return tags_; }
  void setTags(const QList<BoardTagPtr>& tags) { tags_ = tags; }
  const QList<BoardTagPtr>& selectedTags() const { return selectedTags_; }
  // The labels among `items`, in order; the chips are made anew.
  void setupSelectedTags(const QList<BoardSearchItem>& items);
  // Makes the chips anew from tags and selectedTags.
  void reloadData();
  // The label of the clicked chip.
  std::function<void(const BoardTagPtr& tag)> selectTagItem;

  void updateCollectionViewHeight();
  double tagCollectionViewHeightConstraint() const { return heightConstraint_; }

  static double chipWidth(const BoardTag& tag);
  int chipCount() const { return int(chips_.size()); }
  const BoardTagCollectionViewItem& chip(int index) const { return chips_.at(size_t(index)); }
  // In this widget's coordinates.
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
  bool isSelected(const BoardTag& tag) const;
  void chooseChip(int index);
  int chipAt(const QPointF& point) const;

  QLabel* tagLabel_ = nullptr;
  QList<BoardTagPtr> tags_;
  QList<BoardTagPtr> selectedTags_;
  std::vector<BoardTagCollectionViewItem> chips_;
  QList<QRectF> places_;
  int pressedChip_ = -1;
  double heightConstraint_ = itemH;
};
