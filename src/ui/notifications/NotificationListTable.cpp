/*
 * Shows notification entries as rows painted by one reused cell and animates the GIFs in them. The
 * view owns the model and the delegate; for each row painted, the delegate refills the cell from
 * the model and asks the view for the current GIF frame. That request also records the row's
 * rectangle, and the recorded rectangles decide after the paint whether the frame clock runs. Each
 * clock tick stores the time and repaints those rectangles, which leads back to the delegate.
 */
#include "ui/notifications/NotificationListTable.h"

#include <QPainter>

#include "ui/foundation/FrameClock.h"
#include "ui/foundation/ImageView.h"

Q_DECLARE_METATYPE(NotificationInfoPtr)

// --- Items ---

void NotificationListItems::setEntries(const QList<NotificationInfoPtr>& entries) {
  beginResetModel();
  entries_ = entries;
  endResetModel();
}

void NotificationListItems::reloadData() {
  // An empty list has no last row to name, so nothing is emitted for it.
  if (!entries_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(entries_.size()) - 1));
}

int NotificationListItems::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(entries_.size());
}

QVariant NotificationListItems::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= entries_.size()) return {};
  if (role == kInfoRole) return QVariant::fromValue(entries_[index.row()]);
  return {};
}

// --- Delegate ---

NotificationListItemDelegate::NotificationListItemDelegate(NotificationListTableView* view)
    : QStyledItemDelegate(view), view_(view) {
  // A late picture is drawn at the next paint of its row (the provider keeps it in memory).
  QPointer<NotificationListTableView> list(view);
  cell_.setArrivedHandler([list](const QString&, bool) {
    if (list) list->viewport()->update();
  });
}

NotificationListItemDelegate::~NotificationListItemDelegate() {
  // The handler is taken off before the cell and the rest of the delegate are torn down.
  cell_.setArrivedHandler({});
}

const NotificationListCell& NotificationListItemDelegate::fill(const QModelIndex& index) const {
  // The cell still holds the previously painted row, so it is reset before the new entry goes in.
  // The returned reference is valid only until the next fill.
  cell_.prepareForReuse();
  cell_.setupWithNotificationInfo(index.data(NotificationListItems::kInfoRole).value<NotificationInfoPtr>());
  return cell_;
}

void NotificationListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  fill(index);
  const QImage gif = cell_.gifName().isEmpty() ? QImage() : view_->gifFrame(cell_.gifName(), option.rect);
  cell_.paint(painter, option.rect, option.state.testFlag(QStyle::State_MouseOver),
              option.state.testFlag(QStyle::State_Selected), gif);
}

QSize NotificationListItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), NotificationListCell::kRowHeight);
}

// --- View ---

NotificationListTableView::NotificationListTableView(QWidget* parent)
    : QListView(parent), items_(new NotificationListItems(this)), delegate_(new NotificationListItemDelegate(this)) {
  setModel(items_);
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
}

NotificationListTableView::~NotificationListTableView() {
  // The subscribed callback captures this view, so it must not outlive it; id 0 means no
  // subscription.
  if (clockId_) foundation::FrameClock::instance().unsubscribe(clockId_);
  for (const QPointer<foundation::ImageView>& loader : std::as_const(gifLoaders_)) delete loader.data();
}

QImage NotificationListTableView::gifFrame(const QString& name, const QRect& rect) {
  // Recorded before the cache lookup, so a row whose GIF is still loading also keeps the clock
  // going and gets repainted until the frames arrive.
  gifRects_.append(rect);
  const foundation::AnimatedImagePtr gif = foundation::ImageView::imageCache().objectForKey(name);
  if (!gif) {
    // The shared loader reads it once into the cache; the clock's ticks pick it up.
    if (!gifLoaders_.contains(name)) {
      auto* loader = new foundation::ImageView;
      gifLoaders_.insert(name, loader);
      loader->loadGifWithName(name);
    }
    return QImage();
  }
  if (gif->isEmpty()) return QImage();
  qint64 total = 0;
  // Delays under 20 ms count as 20, here and in the loop below, so both agree on the length of one
  // round.
  for (int delay : gif->delays) total += std::max(delay, 20);
  if (total <= 0 || gif->frames.size() == 1) return gif->frames.first();
  // With delays 10 and 50 the round lasts 20 + 50 = 70 ms. At time 165 the remainder is 25; the
  // first frame leaves 5, the second brings it to -45, so the second frame is returned.
  qint64 at = frameMs_ % total;
  for (qsizetype i = 0; i < gif->frames.size(); ++i) {
    at -= std::max(gif->delays.value(i), 20);
    if (at < 0) return gif->frames[i];
  }
  return gif->frames.last();
}

void NotificationListTableView::paintEvent(QPaintEvent* event) {
  // Must come before the base paint, during which the delegate calls gifFrame and fills the list
  // again.
  gifRects_.clear();
  QListView::paintEvent(event);
  // GIFs move only while a row showing one is on screen.
  if (!gifRects_.isEmpty() && !clockId_) {
    clockId_ = foundation::FrameClock::instance().subscribe(this, [this](qint64 nowMs) { tick(nowMs); });
  } else if (gifRects_.isEmpty() && clockId_) {
    foundation::FrameClock::instance().unsubscribe(clockId_);
    clockId_ = 0;
  }
}

void NotificationListTableView::tick(qint64 nowMs) {
  frameMs_ = nowMs;
  for (const QRect& rect : std::as_const(gifRects_)) viewport()->update(rect);
}
