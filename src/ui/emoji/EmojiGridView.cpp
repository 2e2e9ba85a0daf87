/*
 * Shows emoji records as a wrapping grid of animated pictures. The model answers for names, marks
 * and tooltips, the delegate paints them, and the view follows the mouse and reports a click as
 * itemChosen with the row. Painting is what requests a picture that is not yet loaded; its arrival
 * repaints the grid and rechecks the animation. The view stays subscribed to the shared frame
 * clock only while it has something moving to show, and each tick repaints the viewport.
 */
#include "ui/emoji/EmojiGridView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/emoji/EmojiGifImages.h"
#include "ui/foundation/FrameClock.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PlainToolTip.h"
#include "ui/foundation/StyleUtil.h"

namespace emojipicker {

namespace {

const QString kDefaultBackground = QStringLiteral("button_send_replyfeedback_background_default_light");
const QString kSelectedBackground = QStringLiteral("button_send_replyfeedback_background_select_light");

// An image scaled down to fit the rectangle, proportions kept, never enlarged, centred.
QRectF fitted(const QSizeF& size, const QRectF& box) {
  // An empty size would put a zero under the divisions below.
  if (size.isEmpty()) return {};
  // An 80 x 40 image in a 40 x 40 box gets a scale of 0.5 and is drawn 40 x 20. For a 20 x 20
  // image the limit of 1.0 applies and it keeps its size.
  const qreal scale = qMin(1.0, qMin(box.width() / size.width(), box.height() / size.height()));
  const QSizeF shown = size * scale;
  return QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void drawFitted(QPainter* painter, const QImage& image, const QRectF& box) {
  if (image.isNull()) return;
  // Fitting works in points: 80 pixels at a device pixel ratio of 2 measure 40.
  const QSizeF points = QSizeF(image.size()) / image.devicePixelRatio();
  painter->drawImage(fitted(points, box), image);
}

}  // namespace

// Takes nullopt as an empty list. The reset also makes the view drop its hovered row and recheck
// the clock.
void EmojiGridModel::setList(const std::optional<EmojiResourceList>& list) {
  beginResetModel();
  list_ = list.value_or(EmojiResourceList());
  endResetModel();
}

void EmojiGridModel::setSelectedValue(std::optional<qint64> value) {
  selectedValue_ = value;
  // The whole range is reported because the item losing the mark and the one gaining it both need
  // a repaint. An empty list has no first or last index to name.
  if (!list_.isEmpty()) Q_EMIT dataChanged(index(0), index(static_cast<int>(list_.size()) - 1), {SelectedRole});
}

void EmojiGridModel::setDefaultBackgroundHidden(bool hidden) {
  defaultBackgroundHidden_ = hidden;
  if (!list_.isEmpty())
    Q_EMIT dataChanged(index(0), index(static_cast<int>(list_.size()) - 1), {DefaultBackgroundRole});
}

// The list is flat: rows exist only under the invalid root index.
int EmojiGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

QVariant EmojiGridModel::data(const QModelIndex& index, int role) const {
  const EmojiResourceDataModelPtr record = recordAt(index.row());
  if (!record) return {};
  switch (role) {
    case NameRole:
      return record->name.isNull() ? QString() : record->name;
    case SelectedRole: {
      if (!selectedValue_) return false;
      bool ok = false;
      const qint64 value = record->value.toLongLong(&ok);
      // A record whose value is null or not a decimal integer is never marked.
      return ok && value == *selectedValue_;
    }
    case DefaultBackgroundRole:
      return !defaultBackgroundHidden_;
    case Qt::ToolTipRole:
      // The keywords come with the service's catalogue.
      return foundation::plainToolTip(record->keywords ? record->keywords->join(QStringLiteral(", ")) : QString());
    default:
      return {};
  }
}

// Paints from back to front: hover fill, default background, selection mark, then the emoji, so
// the picture lies over its marks.
void EmojiGridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(option.rect).adjusted(0, 0, 0, 0);
  // The cast gives null for any other kind of widget, and the item is then painted without a hover
  // fill.
  const auto* view = qobject_cast<const EmojiGridView*>(option.widget);
  if (view && view->hoveredRow() == index.row()) {
    QPainterPath hover;
    hover.addRoundedRect(box.adjusted(1, 1, -1, -1), 10, 10);
    painter->fillPath(hover, palette::softFill());
  }
  if (index.data(EmojiGridModel::DefaultBackgroundRole).toBool()) {
    drawFitted(painter, StyleUtil::getImageByName(kDefaultBackground), box);
  }
  if (index.data(EmojiGridModel::SelectedRole).toBool()) {
    drawFitted(painter, StyleUtil::getImageByName(kSelectedBackground), box);
  }
  const QString name = index.data(EmojiGridModel::NameRole).toString();
  if (!name.isEmpty()) {
    // Null means the file is still being read. The item shows only its backgrounds until
    // imageArrived brings a repaint.
    if (foundation::AnimatedImagePtr image = EmojiGifImages::instance().imageForName(name)) {
      const QImage frame = EmojiGifImages::frameAt(*image, foundation::FrameClock::instance().nowMs());
      // The emoji fills the item but for a thin margin, so the marks show around it.
      const QRectF inner = box.adjusted(5, 5, -5, -5);
      if (!frame.isNull()) {
        const QSizeF points = QSizeF(frame.size()) / frame.devicePixelRatio();
        // Unlike fitted, this has no upper limit, so small pictures are enlarged. An item of 40
        // leaves 30 inside the margin, and a 20-point picture is scaled by 1.5.
        const qreal scale = qMin(inner.width() / points.width(), inner.height() / points.height());
        const QSizeF shown = points * scale;
        painter->drawImage(QRectF(inner.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), frame);
      }
    }
  }
  painter->restore();
}

QSize EmojiGridItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return QSize(EmojiGridView::kItemSide, EmojiGridView::kItemSide);
}

EmojiGridView::EmojiGridView(QWidget* parent) : QListView(parent), model_(new EmojiGridModel(this)) {
  setModel(model_);
  setItemDelegate(new EmojiGridItemDelegate(this));
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  // Items 40 x 40 with 4 points between items of a line and none between lines.
  setGridSize(QSize(kItemSide + kInterItemSpacing, kItemSide + kLineSpacing));
  // The gaps are already part of the grid cell set above.
  setSpacing(0);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, move events come only while a button is held, and the hover fill would not
  // follow the mouse.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  setFocusPolicy(Qt::NoFocus);

  // Any arriving name counts, whether listed here or not. The new picture may be the first
  // animated one, so the clock is rechecked as well.
  connect(&EmojiGifImages::instance(), &EmojiGifImages::imageArrived, this, [this] {
    viewport()->update();
    updateClock();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    // After a reset the old row number may stand for another emoji, so the hover waits for the
    // next mouse move.
    hoveredRow_ = -1;
    updateClock();
  });
}

// Sets the same list again for the sake of the model reset that comes with it.
void EmojiGridView::reloadData() {
  model_->setList(model_->list());
}

// In viewport coordinates, so the result changes as the grid scrolls.
QRect EmojiGridView::itemRect(int row) const {
  return visualRect(model_->index(row));
}

// Looks only in the cache and so never starts a read. A picture that has not arrived counts as
// still, and an animated one counts even when scrolled out of sight.
bool EmojiGridView::wantsFrames() const {
  if (!isVisible()) return false;
  for (const EmojiResourceDataModelPtr& record : model_->list()) {
    if (record->name.isEmpty()) continue;
    const foundation::AnimatedImagePtr image = foundation::ImageView::imageCache().objectForKey(record->name);
    if (image && image->frames.size() > 1) return true;
  }
  return false;
}

// Acts only when the need has changed, so repeated calls neither subscribe twice nor unsubscribe
// twice. A frameSubscription_ of 0 means there is none.
void EmojiGridView::updateClock() {
  foundation::FrameClock& clock = foundation::FrameClock::instance();
  const bool wants = wantsFrames();
  if (wants && !frameSubscription_) {
    frameSubscription_ = clock.subscribe(this, [this](qint64) { viewport()->update(); });
  } else if (!wants && frameSubscription_) {
    clock.unsubscribe(frameSubscription_);
    frameSubscription_ = 0;
  }
}

void EmojiGridView::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  updateClock();
}

void EmojiGridView::hideEvent(QHideEvent* event) {
  QListView::hideEvent(event);
  // After hide(), Qt delivers this event with isVisible() already false, so wantsFrames answers no
  // and the subscription ends.
  updateClock();
}

void EmojiGridView::mouseMoveEvent(QMouseEvent* event) {
  QListView::mouseMoveEvent(event);
  // Over empty space indexAt gives an invalid index, whose row is -1, the same value that stands
  // for no hover.
  const int row = indexAt(event->position().toPoint()).row();
  if (row != hoveredRow_) {
    hoveredRow_ = row;
    viewport()->update();
  }
}

// Leaving the view brings no further move event, so the hover has to be cleared here.
void EmojiGridView::leaveEvent(QEvent* event) {
  QListView::leaveEvent(event);
  if (hoveredRow_ != -1) {
    hoveredRow_ = -1;
    viewport()->update();
  }
}

void EmojiGridView::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // The item under the release is the one chosen, wherever the press began. A release over empty
  // space chooses nothing.
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) Q_EMIT itemChosen(index.row());
}

}  // namespace emojipicker
