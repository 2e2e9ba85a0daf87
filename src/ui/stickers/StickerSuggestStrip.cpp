/*
 * Lays suggested stickers out in a grid of at most two visible rows, directly above an anchor
 * widget or wherever the owner puts it. Text goes to the model, whose result is only handed to the
 * owner; a list reaches the grid through setStickers(). place() is the one spot that works out
 * height, position and visibility, and it runs again when the list changes or when the anchor or a
 * watched widget moves, resizes, shows or hides. Once visible, the strip grabs the part of the
 * backdrop behind it and paints that, darkened, under the stickers.
 */
#include "ui/stickers/StickerSuggestStrip.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "ui/foundation/Palette.h"

namespace {

// Black at about 54 %: the stickers stand out over any wallpaper.
const QColor kGround(0, 0, 0, 0x8A);

}  // namespace

StickerSuggestStrip::StickerSuggestStrip(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  collectionView_ = new StickerCollectionView(this);
  collectionView_->setLayout(QSize(StickerRecommendItem::kItemSide, StickerRecommendItem::kItemSide), 0, 0);
  // The keys choose, not the view's own selection.
  collectionView_->setSelectable(false);
  collectionView_->setItemFactory([] { return new StickerRecommendItem(); });
  collectionView_->setDataSource(this);
  model_ = new StickerSuggestModel(this);
  QPointer<StickerSuggestStrip> weak(this);
  model_->setSuggestResult([weak](const StickerSuggestModel::Result& stickers) {
    if (weak && weak->onSuggestResult) weak->onSuggestResult(stickers);
  });
}

StickerSuggestStrip::~StickerSuggestStrip() = default;

// With 5 per row, 5 stickers take one row and 6 take two; 30 also take two and the rest is reached
// by scrolling. A perRow of 0, from a width under one item, gives two rows for any positive count.
int StickerSuggestStrip::heightFor(int count, int perRow) {
  if (count <= 0) return 0;
  return count > perRow ? 2 * StickerRecommendItem::kItemSide : StickerRecommendItem::kItemSide;
}

void StickerSuggestStrip::updateText(const QString& text) {
  model_->updateText(text);
}

// The highlight is dropped before the reload, or configureItem() would mark the cell at the old
// index in the new list. place() may call onHeightChanged while the grid still shows the old
// cells.
void StickerSuggestStrip::setStickers(const QList<StickerPtr>& stickers) {
  stickers_ = stickers;
  highlighted_ = -1;
  place();
  collectionView_->reloadData();
  collectionView_->verticalScrollBar()->setValue(0);
}

int StickerSuggestStrip::itemNumPerRow() const {
  return width() / StickerRecommendItem::kItemSide;
}

void StickerSuggestStrip::placeAbove(QWidget* anchor) {
  // The old filters go first, while parentWidget() is still the old parent; after setParent() it
  // could no longer be reached here. A null anchor leaves the strip in its parent, with size and
  // visibility up to the owner.
  if (anchor_) anchor_->removeEventFilter(this);
  if (parentWidget()) parentWidget()->removeEventFilter(this);
  anchor_ = anchor;
  if (anchor) {
    if (parentWidget() != anchor->parentWidget()) setParent(anchor->parentWidget());
    anchor->installEventFilter(this);
    // A bar made later is polished before it first shows: the strip starts watching it then.
    if (parentWidget()) parentWidget()->installEventFilter(this);
  }
  watchBars();
  place();
}

void StickerSuggestStrip::stackOnBar(std::function<QWidget*()> bar) {
  watch(std::move(bar), false);
}

void StickerSuggestStrip::giveWayTo(std::function<QWidget*()> view) {
  watch(std::move(view), true);
}

void StickerSuggestStrip::watch(std::function<QWidget*()> source, bool givesWay) {
  if (!source) return;
  // The source is kept and asked again later, since it may return null until its widget is made.
  // The entry starts without a widget, and watchBars() fills it.
  watched_.push_back({std::move(source), nullptr, givesWay});
  watchBars();
  place();
}

// Moves the filter from an entry's old widget to its new one and returns whether any entry
// changed, so that eventFilter() can skip a needless place().
bool StickerSuggestStrip::watchBars() {
  bool changed = false;
  for (Watched& each : watched_) {
    QWidget* widget = each.source();
    if (widget == each.widget) continue;
    if (each.widget) each.widget->removeEventFilter(this);
    each.widget = widget;
    if (widget) widget->installEventFilter(this);
    changed = true;
  }
  return changed;
}

bool StickerSuggestStrip::watches(const QObject* object) const {
  return std::any_of(watched_.begin(), watched_.end(),
                     [object](const Watched& each) { return each.widget && each.widget == object; });
}

void StickerSuggestStrip::place() {
  // Without an anchor the owner sizes the strip; the height still follows the list.
  const int perRow = (anchor_ ? anchor_->width() : width()) / StickerRecommendItem::kItemSide;
  const int height = heightFor(static_cast<int>(stickers_.size()), perRow);
  if (anchor_) {
    const QRect below = anchor_->geometry();
    int bottom = below.top();
    bool givenWay = false;
    // Bars push the strip up: with the anchor's top at 500 and a shown bar's at 460, the strip
    // ends at 460. Bars under another parent are passed over, as their geometry is in other
    // coordinates. isHidden() is asked, not isVisible(), so a bar counts even before its window is
    // shown.
    for (const Watched& each : watched_) {
      if (!each.widget || each.widget->isHidden()) continue;
      if (each.givesWay)
        givenWay = true;
      else if (each.widget->parentWidget() == parentWidget())
        bottom = std::min(bottom, each.widget->geometry().top());
    }
    setGeometry(below.left(), bottom - height, below.width(), height);
    setVisible(height > 0 && !anchor_->isHidden() && !givenWay);
    if (isVisible()) {
      raise();
      // Taken once the events that placed the strip are through: a grab inside them re-enters
      // the widgets' pending moves.
      if (!backdropQueued_) {
        backdropQueued_ = true;
        QMetaObject::invokeMethod(this, &StickerSuggestStrip::takeBackdrop, Qt::QueuedConnection);
      }
    }
  }
  if (height == height_) return;
  // Stored before the call, so an owner that lays out again from the callback and comes back into
  // place() finds the height unchanged and the calls end. The height follows list and width even
  // while the strip is hidden for another view.
  height_ = height;
  if (onHeightChanged) onHeightChanged(height);
}

bool StickerSuggestStrip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && watched != anchor_) {
    const bool unresolved =
        std::any_of(watched_.begin(), watched_.end(), [](const Watched& each) { return !each.widget; });
    // Sources are asked again only while one has no widget yet; once all are found, polished
    // children cost nothing more.
    if (event->type() == QEvent::ChildPolished && unresolved && watchBars()) place();
    return QWidget::eventFilter(watched, event);
  }
  if (watched == anchor_ || watches(watched)) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        place();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void StickerSuggestStrip::setHighlightedIndex(int index) {
  if (highlighted_ >= 0) markCell(highlighted_, false);
  highlighted_ = index >= 0 && index < stickers_.size() ? index : -1;
  if (highlighted_ < 0) return;
  // Centred vertically, as far as the strip scrolls.
  const int perRow = std::max(1, itemNumPerRow());
  const int side = StickerRecommendItem::kItemSide;
  const int rowTop = (highlighted_ / perRow) * side;
  QScrollBar* bar = collectionView_->verticalScrollBar();
  // With 5 per row, index 12 is in row 2. In a viewport two items high the value is 2 + 0.5 - 1 =
  // 1.5 item sides, which puts that row in the middle unless the bar's range ends sooner.
  bar->setValue(qBound(bar->minimum(), rowTop + side / 2 - collectionView_->viewport()->height() / 2, bar->maximum()));
  markCell(highlighted_, true);
}

// Does nothing when the grid has no cell at the index; configureItem() marks the cell when it is
// set up.
void StickerSuggestStrip::markCell(int index, bool selected) {
  if (auto* cell = qobject_cast<StickerRecommendItem*>(collectionView_->itemAt(index))) cell->setIsSelected(selected);
}

int StickerSuggestStrip::numberOfItemsInCollectionView(StickerCollectionView* /*view*/) {
  return static_cast<int>(stickers_.size());
}

void StickerSuggestStrip::configureItem(StickerCollectionView* /*view*/, StickerCollectionItem* item, int index) {
  auto* cell = qobject_cast<StickerRecommendItem*>(item);
  if (!cell) return;
  cell->setDelegate(this);
  cell->showSticker(stickers_.value(index), this);
  // A cell scrolled in keeps the keys' choice.
  if (index == highlighted_) cell->setIsSelected(true);
}

void StickerSuggestStrip::selectSticker(const StickerPtr& sticker) {
  if (onSelectSticker) onSelectSticker(sticker);
}

void StickerSuggestStrip::setBackdrop(std::function<QWidget*()> backdrop) {
  backdrop_ = std::move(backdrop);
  if (isVisible()) takeBackdrop();
}

void StickerSuggestStrip::takeBackdrop() {
  // Cleared first so that the next place() can queue another grab. The old picture goes too, or it
  // would stay on when the backdrop no longer lies behind the strip.
  backdropQueued_ = false;
  backdropPart_ = QPixmap();
  QWidget* backdrop = backdrop_ ? backdrop_() : nullptr;
  // Both must share a parent, because the sums below mix their positions.
  if (backdrop && backdrop->isVisible() && parentWidget() && backdrop->parentWidget() == parentWidget()) {
    // Only what the backdrop covers: the rest keeps the plain background.
    const QRect under = geometry().translated(-backdrop->pos()).intersected(backdrop->rect());
    if (!under.isEmpty()) {
      backdropPart_ = backdrop->grab(under);
      // Example: strip at (0, 300), 400 by 60, backdrop at (50, 0), 300 by 340. The part grabbed
      // is (0, 300), 300 by 40 in the backdrop, and it is drawn at (50, 0) in the strip.
      backdropAt_ = under.topLeft() + backdrop->pos() - pos();
    }
  }
  update();
}

void StickerSuggestStrip::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // Opaque under the ground: the rows (their buttons, bubbles and marks) never show through the
  // strip or its stickers, which rest half transparent.
  painter.fillRect(rect(), palette::chatBackground());
  if (!backdropPart_.isNull()) painter.drawPixmap(backdropAt_, backdropPart_);
  // The ground darkens what is already painted: a white pixel of 255 comes out at about 117.
  painter.fillRect(rect(), kGround);
}

void StickerSuggestStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  collectionView_->setGeometry(rect());
  // A strip its owner sizes keeps its height rule at the new width.
  if (!anchor_) place();
}
