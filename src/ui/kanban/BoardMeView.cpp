/*
 * Keeps the list of kanbans behind the grid and feeds the grid items and pictures on demand. A new
 * list replaces the old one, reloads the grid, switches the empty state and asks for covers not
 * asked for yet. Cover bytes are decoded to about tile size and stored by cover key, and the
 * repaint that follows cuts them to the tile. Clicks and the tile menu end in the two handlers,
 * which may be unset. Answers that arrive late are checked against the view's lifetime and the
 * covers still in use.
 */
#include "ui/kanban/BoardMeView.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/ImageExtensions.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardMeCollectionItem.h"
#include "ui/kanban/BoardMeGridView.h"
#include "ui/kanban/BoardMeTexts.h"
#include "ui/kanban/CardCell.h"

namespace {

constexpr int kSpaceImageSide = 120;
// Covers are uploaded pictures of the service: the download servicer's creator id for them.
constexpr qint64 kCoverCreatorId = 1;

}  // namespace

BoardMeView::BoardMeView(QWidget* parent) : QWidget(parent) {
  setupUi();
}

BoardMeView::~BoardMeView() {
  // The pointer is null once the menu has closed, because closing deletes it.
  if (menu_) menu_->deleteLater();
}

void BoardMeView::setupUi() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette::windowBackground());
  palette.setColor(QPalette::Base, palette::windowBackground());
  setPalette(palette);

  collectionView_ = new BoardMeGridView(this);
  collectionView_->setPalette(palette);
  collectionView_->viewport()->setAutoFillBackground(true);
  // The callbacks read dataSource_ at the time of the call, so the grid holds no copy of the list
  // that could go stale.
  collectionView_->itemCount = [this] { return int(dataSource_.size()); };
  collectionView_->itemAt = [this](int index) {
    return index >= 0 && index < dataSource_.size() ? dataSource_.at(index) : nullptr;
  };
  collectionView_->pictureAt = [this](int index) { return tilePicture(index); };
  connect(collectionView_, &BoardMeGridView::tileClicked, this, &BoardMeView::selectTile);
  connect(collectionView_, &BoardMeGridView::favoriteClicked, this, &BoardMeView::boardMeCellTapFavoriteButton);
  connect(collectionView_, &BoardMeGridView::tileMenuRequested, this,
          [this](int index, const QPoint& globalPos) { showTileMenu(index, globalPos); });

  // The empty state, over the grid.
  spaceView_ = new QWidget(this);
  // Both widgets share one layout cell, so the grid's background shows through around the picture
  // and texts.
  spaceView_->setAttribute(Qt::WA_TranslucentBackground);
  spaceImageView_ = new QLabel(spaceView_);
  spaceImageView_->setFixedSize(kSpaceImageSide, kSpaceImageSide);
  spaceImageView_->setPixmap(StyleUtil::getPixmapByName(QStringLiteral("image_kanban_light"), kSpaceImageSide));
  spaceTopLabel_ = new QLabel(foundation::localized(boardme::kNoKanbanKey), spaceView_);
  spaceSubLabel_ = new QLabel(foundation::localized(boardme::kNoKanbanDetailKey), spaceView_);
  const QString textColor = QStringLiteral("color: #" DNMR_HEX_MAIN_TEXT ";");
  for (const auto& [label, size] : {std::pair{spaceTopLabel_, 17}, std::pair{spaceSubLabel_, 13}}) {
    label->setFont(pixelFont(size));
    label->setStyleSheet(textColor);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
  }
  auto* space = new QVBoxLayout(spaceView_);
  space->setContentsMargins(32, 0, 32, 0);
  space->setSpacing(8);
  space->addStretch(1);
  space->addWidget(spaceImageView_, 0, Qt::AlignHCenter);
  space->addSpacing(8);
  space->addWidget(spaceTopLabel_);
  space->addWidget(spaceSubLabel_);
  space->addStretch(1);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(collectionView_, 0, 0);
  layout->addWidget(spaceView_, 0, 0);
  // Nothing published yet: the empty grid, without the empty state.
  spaceView_->setHidden(true);
}

// No list and an empty list end the same way: an empty grid with the empty state shown. Entries
// without an item or its data are dropped here, which is why the other methods use item->data
// unchecked; indexes therefore count the kept entries, not those of the given list.
void BoardMeView::updateBoardDatas(const std::optional<QList<BoardMeCellItemPtr>>& list) {
  dataSource_.clear();
  if (list) {
    for (const BoardMeCellItemPtr& item : *list)
      if (item && item->data) dataSource_ << item;
  }
  // Cuts are made again as tiles are painted; the sources stay with their items and covers.
  tilePictures_.clear();
  // The grid counts its rows from dataSource_, so the list must be complete before this call.
  collectionView_->reloadData();
  spaceView_->setHidden(!dataSource_.isEmpty());
  requestCovers();
}

// Called while painting, so the cut is cached by the source's cache key; tiles that share one
// source image share one cut. A cover that arrives later is another image with another key and
// gets its cut at the next paint.
QImage BoardMeView::tilePicture(int index) {
  if (index < 0 || index >= dataSource_.size()) return {};
  const BoardMeCellItem& item = *dataSource_.at(index);
  // A kanban with a cover does not fall back to its background: until the cover is decoded, the
  // tile has no picture.
  const QImage source =
      BoardMeCollectionItem::hasCover(*item.data) ? covers_.value(item.data->coverObject) : item.bgImage;
  // Leaving here keeps a picture that is still missing from being cached as an empty cut.
  if (source.isNull()) return {};
  const qint64 key = source.cacheKey();
  if (!tilePictures_.contains(key)) tilePictures_.insert(key, BoardMeCollectionItem::tilePicture(item, source));
  return tilePictures_.value(key);
}

void BoardMeView::selectTile(int index) {
  if (index < 0 || index >= dataSource_.size()) return;
  if (kanbanTapHandler) kanbanTapHandler(dataSource_.at(index)->data);
}

void BoardMeView::boardMeCellTapFavoriteButton(int index) {
  if (index < 0 || index >= dataSource_.size()) return;
  if (favoriteTapHandler) favoriteTapHandler(dataSource_.at(index)->data);
}

QMenu* BoardMeView::showTileMenu(int index, const QPoint& globalPos) {
  if (index < 0 || index >= dataSource_.size()) return nullptr;
  // A menu left from an earlier request is replaced, so menu_ refers to the newest one.
  if (menu_) menu_->deleteLater();
  menu_ = new QMenu(this);
  menu_->setAttribute(Qt::WA_DeleteOnClose);
  const KanbanDataPtr kanban = dataSource_.at(index)->data;
  const QString title = foundation::localized(BoardMeCollectionItem::menuTitleKey(dataSource_.at(index)->favorite));
  // The menu acts on the kanban it was opened for, even if the list changed meanwhile.
  menu_->addAction(title, this, [this, kanban] {
    if (favoriteTapHandler) favoriteTapHandler(kanban);
  });
  // popup() returns at once, so the list can be replaced while the menu is open.
  menu_->popup(globalPos);
  return menu_;
}

// Brings the kept covers in line with the current list. If covers A and B were in use and the new
// list needs B and C, A is forgotten, B stays without a new request and C is fetched. Kanbans
// sharing a cover lead to one request, as the keys are gathered in a set.
void BoardMeView::requestCovers() {
  QSet<QString> wanted;
  for (const BoardMeCellItemPtr& item : std::as_const(dataSource_))
    if (BoardMeCollectionItem::hasCover(*item->data)) wanted.insert(item->data->coverObject);
  // Pictures no shown kanban uses any more go.
  for (auto it = covers_.begin(); it != covers_.end();)
    it = wanted.contains(it.key()) ? std::next(it) : covers_.erase(it);
  // A forgotten key counts as never asked, so a kanban that comes back later has its cover fetched
  // again. A failed key stays in the set and is not retried while its kanban remains listed.
  coversAsked_.intersect(wanted);
  for (const QString& key : std::as_const(wanted)) {
    if (coversAsked_.contains(key)) continue;
    // Marked before the request starts, since coverBytesArrived() ignores keys that are not in the
    // set, even if the answer comes at once.
    coversAsked_.insert(key);
    // The answer may come after the view is gone; the weak pointer has expired by then, and it is
    // tested before the view is touched.
    std::weak_ptr<int> alive = alive_;
    CardCell::coverBytesFetch()(key, kCoverCreatorId, [this, alive, key](const std::optional<QByteArray>& data) {
      if (!alive.expired()) coverBytesArrived(key, data);
    });
  }
}

void BoardMeView::coverBytesArrived(const QString& coverObject, const std::optional<QByteArray>& data) {
  // A failed download leaves the picture empty (the mask and the white title stay).
  if (!data || data->isEmpty() || !coversAsked_.contains(coverObject)) return;
  const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
  // Decoding aims at device pixels: at a ratio of 2, the 216 x 144 tile asks for 432 x 288.
  const QSize target = (QSizeF(BoardMeCollectionItem::kItemSize) * ratio).toSize();
  std::weak_ptr<int> alive = alive_;
  // The list can change during decoding as well, so lifetime and key are tested a second time when
  // the image is ready.
  foundation::decodeToFillLater(*data, target, [this, alive, coverObject](const QImage& image) {
    // Kept only while a shown kanban still uses that cover.
    if (alive.expired() || image.isNull() || !coversAsked_.contains(coverObject)) return;
    covers_.insert(coverObject, image);
    // Tile sizes do not depend on pictures, so a repaint is enough and no new layout is needed.
    collectionView_->viewport()->update();
  });
}
