/*
 * Places items in two passes: flowLayoutAttributes() breaks them into rows and fixes their
 * vertical positions, then centred() replaces the horizontal ones with even columns. The columns
 * come from prepareLayout(), which reads the stored geometry, so setGeometry() stores the
 * rectangle first, then prepares, then places. Both passes must agree on how many items fit in a
 * row, since centred() finds a column from the item's index alone.
 */
#include "ui/foundation/CenteredFlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

CenteredFlowLayout::CenteredFlowLayout(QWidget* parent) : QLayout(parent) {
  // Replaces the margins a layout would otherwise take from the widget's style.
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and a QLayout subclass has to delete them itself. takeAt(0) returns
// null once the list is empty, which ends the loop.
CenteredFlowLayout::~CenteredFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void CenteredFlowLayout::setMinimumInteritemSpacing(double spacing) {
  minimumInteritemSpacing_ = spacing;
  invalidate();
}

void CenteredFlowLayout::setMinimumLineSpacing(double spacing) {
  minimumLineSpacing_ = spacing;
  invalidate();
}

QSizeF CenteredFlowLayout::itemSize(int index) const {
  QLayoutItem* item = items_.at(index);
  // The hint is raised to the minimum and then cut to the maximum, so the maximum wins if the two
  // conflict.
  const QSize hint = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
  return QSizeF(hint);
}

QList<CenteredFlowLayout::LayoutAttributes> CenteredFlowLayout::flowLayoutAttributes(const QRectF& bounds) const {
  QList<LayoutAttributes> attributes;
  const QMargins inset = contentsMargins();
  const double left = bounds.left() + inset.left();
  const double right = bounds.x() + bounds.width() - inset.right();
  double x = left;
  double y = bounds.top() + inset.top();
  double rowHeight = 0;
  bool rowEmpty = true;
  for (int i = 0; i < items_.size(); ++i) {
    const QSizeF size = itemSize(i);
    // The first item never wraps, and a wrapped item is placed at once, so an item wider than the
    // row gets a row to itself instead of wrapping without end. With width 320, items 100 wide and
    // gaps of 10, items start at 0, 110 and 220; the fourth would end at 430 and wraps.
    if (!rowEmpty && x + size.width() > right) {
      y += rowHeight + minimumLineSpacing_;
      x = left;
      rowHeight = 0;
    }
    attributes.append({i, QRectF(QPointF(x, y), size)});
    x += size.width() + minimumInteritemSpacing_;
    rowHeight = std::max(rowHeight, size.height());
    rowEmpty = false;
  }
  return attributes;
}

void CenteredFlowLayout::prepareLayout() {
  const QRect bounds = geometry();
  const auto count = static_cast<quint64>(items_.size());
  if (count == 0) return;
  itemCount_ = count;
  itemWidth_ = itemSize(0).width();

  const QMargins inset = contentsMargins();
  const double available = bounds.width() - inset.left() - inset.right();
  // One column at least, also for a view narrower than one item or an item of no width.
  double columns = 1;
  // This first estimate leaves out the gaps; the loop below drops columns until they fit too. At
  // width 300 with items of 100 and gaps of 10, three columns would need 320, so two remain.
  if (itemWidth_ > 0) columns = std::max(1.0, std::floor(available / itemWidth_));
  auto n = static_cast<quint64>(columns);
  while (n > 1 && (available - n * itemWidth_) - minimumInteritemSpacing_ * (n - 1) < 0) --n;
  // With fewer items than columns, the columns shrink to the item count, so a single short row is
  // centred: two items of 100 in 320 get gaps of 120 / 3 = 40.
  if (itemCount_ < n) n = itemCount_;
  nColumns_ = n;
  // There is one gap more than there are columns, counting both ends. Width 320 with three items
  // of 100 gives 20 / 4 = 5. A view of 80 with one item of 100 gives -10, so the item sticks out
  // equally on both sides.
  gridSpacing_ = std::floor((bounds.width() - n * itemWidth_) / (n + 1));
}

quint64 CenteredFlowLayout::columnForIndexPath(int item) const {
  if (nColumns_ == 0) return 0;
  const auto index = static_cast<quint64>(item);
  // The remainder of the division: item 7 in three columns gives 7 - 3 * 2 = 1.
  return index - nColumns_ * (index / nColumns_);
}

QList<CenteredFlowLayout::LayoutAttributes> CenteredFlowLayout::centred(QList<LayoutAttributes> attributes) const {
  if (nColumns_ == 0) return attributes;
  const double originX = geometry().x();
  for (LayoutAttributes& attribute : attributes) {
    const auto c = static_cast<double>(columnForIndexPath(attribute.item));
    // Only x changes, so rows and sizes stay as the flow made them. With items of 100 and a gap of
    // 5, the columns start at 5, 110 and 215.
    attribute.frame.moveLeft(originX + std::floor(c * itemWidth_ + (c + 1) * gridSpacing_));
  }
  return attributes;
}

QList<CenteredFlowLayout::LayoutAttributes> CenteredFlowLayout::layoutAttributesForElementsInRect(
    const QRectF& rect) const {
  QList<LayoutAttributes> inRect;
  // The test uses the flow's frames, before the move to the columns, so a returned frame can lie
  // slightly outside the rectangle. Each entry keeps its item index, so a partial list still gets
  // the right columns.
  for (const LayoutAttributes& attribute : flowLayoutAttributes(QRectF(geometry())))
    if (attribute.frame.intersects(rect)) inRect.append(attribute);
  return centred(inRect);
}

bool CenteredFlowLayout::shouldInvalidateLayoutForBoundsChange(const QRectF& /*newBounds*/) const {
  return true;
}

void CenteredFlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
  invalidate();
}

QLayoutItem* CenteredFlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The caller owns the returned item and has to delete it or hand it on.
QLayoutItem* CenteredFlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  QLayoutItem* item = items_.takeAt(index);
  invalidate();
  return item;
}

int CenteredFlowLayout::count() const {
  return static_cast<int>(items_.size());
}

Qt::Orientations CenteredFlowLayout::expandingDirections() const {
  return {};
}

bool CenteredFlowLayout::hasHeightForWidth() const {
  return true;
}

int CenteredFlowLayout::heightForWidth(int width) const {
  // Row heights and breaks do not depend on the centring, so the flow alone gives the height and
  // the stored columns stay untouched. The zero height passed in plays no part.
  const QList<LayoutAttributes> attributes = flowLayoutAttributes(QRectF(0, 0, width, 0));
  // Starting from the top margin makes a layout without items as high as its two margins.
  double bottom = contentsMargins().top();
  for (const LayoutAttributes& attribute : attributes) bottom = std::max(bottom, attribute.frame.bottom());
  return static_cast<int>(std::ceil(bottom)) + contentsMargins().bottom();
}

QSize CenteredFlowLayout::minimumSize() const {
  QSize size;
  // Room for the largest item in each direction, so one column fits; the height of several rows
  // comes from heightForWidth().
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize().expandedTo(item->sizeHint()));
  const QMargins inset = contentsMargins();
  return size + QSize(inset.left() + inset.right(), inset.top() + inset.bottom());
}

QSize CenteredFlowLayout::sizeHint() const {
  return minimumSize();
}

void CenteredFlowLayout::setGeometry(const QRect& rect) {
  // Must come first: prepareLayout() and centred() read the rectangle back through geometry().
  QLayout::setGeometry(rect);
  if (!shouldInvalidateLayoutForBoundsChange(QRectF(rect))) return;
  prepareLayout();
  const QList<LayoutAttributes> all = centred(flowLayoutAttributes(QRectF(rect)));
  for (const LayoutAttributes& attribute : all) {
    QLayoutItem* item = items_.at(attribute.item);
    // A widget item would pull a frame that starts left of the layout back to its left edge;
    // a view narrower than one item centres the item across both edges instead.
    if (QWidget* widget = item->widget())
      widget->setGeometry(attribute.frame.toRect());
    else
      item->setGeometry(attribute.frame.toRect());
  }
}
