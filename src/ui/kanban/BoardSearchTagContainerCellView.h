#pragma once
// Row 2 of the search panel: the "Label" heading, a line and one chip per label of the kanban,
// painted; a chosen label's chip has the selected look. A click on a chip toggles the label in
// `selectedTags` and reports it (selectTagItem). A wheel turn over the row scrolls the panel.
// GUI thread only.
#include <QList>
#include <functional>

#include "core/kanban/BoardSearchViewModel.h"
#include "ui/kanban/BoardSearchChipRow.h"

class QLabel;

class BoardSearchTagContainerCellView : public BoardSearchChipRow {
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

  int heightForWidth(int width) const override;

 protected:
  QList<double> widths() const override;
  void relayout() override { updateCollectionViewHeight(); }
  // A click on a chip toggles its label.
  void chipClicked(int index) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isSelected(const BoardTag& tag) const;

  QLabel* tagLabel_ = nullptr;
  QList<BoardTagPtr> tags_;
  QList<BoardTagPtr> selectedTags_;
  double heightConstraint_ = itemH;
};
