/*
 * Shows the kanban's labels as chips under a heading and keeps which of them are chosen. setTags
 * only stores the labels: reloadData or setupSelectedTags must follow, or chips_ still holds the
 * previous ones. reloadData builds one chip per entry of tags_, marks the chosen ones, then
 * measures and places them. The base class turns a press and release on one chip into chipClicked,
 * which updates selectedTags_ before reporting the label.
 */
#include "ui/kanban/BoardSearchTagContainerCellView.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardSearchHeading.h"
#include "ui/kanban/BoardSearchTexts.h"

namespace {
constexpr int kLineY = 44;
}  // namespace

BoardSearchTagContainerCellView::BoardSearchTagContainerCellView(QWidget* parent)
    : BoardSearchChipRow({itemH, lineSpacing, kSideMargin, kHeadingHeight}, parent) {
  tagLabel_ = kanbansearch::makeHeading(this, kanbansearch::kLabel, kSideMargin);
  updateCollectionViewHeight();
}

BoardSearchTagContainerCellView::~BoardSearchTagContainerCellView() = default;

double BoardSearchTagContainerCellView::chipWidth(const BoardTag& tag) {
  return BoardTagCollectionViewItem::getCellWidth(tag.title, false, false, QSizeF(itemMaxW, itemH),
                                                  DefaultStyle::systemFont(kFontSize));
}

void BoardSearchTagContainerCellView::setupSelectedTags(const QList<BoardSearchItem>& items) {
  selectedTags_ = BoardSearchViewModel::tagsIn(items);
  reloadData();
}

bool BoardSearchTagContainerCellView::isSelected(const BoardTag& tag) const {
  for (const BoardTagPtr& chosen : selectedTags_)
    if (chosen->isEqual(tag)) return true;
  return false;
}

void BoardSearchTagContainerCellView::reloadData() {
  chips_.clear();
  chips_.resize(size_t(tags_.size()));
  for (qsizetype i = 0; i < tags_.size(); ++i) {
    // A null label keeps an empty chip of width 0, so the indexes of chips_, tags_ and the places
    // stay in step.
    if (!tags_[i]) continue;
    chips_[size_t(i)].setData(*tags_[i]);
    chips_[size_t(i)].setIsSelectedStyle(isSelected(*tags_[i]));
  }
  updateCollectionViewHeight();
  update();
}

QList<double> BoardSearchTagContainerCellView::widths() const {
  QList<double> widths;
  for (const BoardTagPtr& tag : tags_) widths.append(tag ? chipWidth(*tag) : 0);
  return widths;
}

int BoardSearchTagContainerCellView::heightForWidth(int width) const {
  // Without labels the height of one chip line is kept: 52 + 24 + 16 = 92.
  const double chips = tags_.isEmpty() ? itemH : flowHeight(widths(), width);
  return kHeadingHeight + int(chips) + kBottomMargin;
}

void BoardSearchTagContainerCellView::updateCollectionViewHeight() {
  const QList<double> chipWidths = widths();
  heightConstraint_ = tags_.isEmpty() ? itemH : flowHeight(chipWidths, width());
  placeChips(chipWidths);
  updateGeometry();
}

// Replaces the base class's painting, so it has to call paintChips itself.
void BoardSearchTagContainerCellView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(QRectF(kSideMargin, kLineY, width() - 2 * kSideMargin, 1),
                   StyleUtil::colorWithHex(kanbansearch::kSeparatorColor));
  paintChips(painter, event->rect());
}

void BoardSearchTagContainerCellView::chipClicked(int index) {
  const BoardTagPtr tag = tags_.value(index);
  if (!tag) return;
  // Matched by isEqual, as the chosen label may be another object than the one in tags_.
  const auto chosen = std::find_if(selectedTags_.begin(), selectedTags_.end(),
                                   [&](const BoardTagPtr& other) { return other->isEqual(*tag); });
  if (chosen != selectedTags_.end())
    selectedTags_.erase(chosen);
  else
    selectedTags_.append(tag);
  // A copy: the panel reloads this row from inside the call.
  const std::function<void(const BoardTagPtr&)> select = selectTagItem;
  if (select) select(tag);
  // Brings the clicked chip's look in line with selectedTags_ even when no callback is set or it
  // does not reload the row.
  reloadData();
}
