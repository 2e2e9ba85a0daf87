/*
 * Puts the store together: two pages of rows, a detail panel over a mask, and the calls to the
 * sticker servicer behind them. Row numbers refer to two cached lists, stickerArray() for All and
 * shownDownloaded() for My Stickers, and painting and clicks use the same ones. Downloads,
 * deletions and moves go to the servicer, not to the lists; its notifications lead back to
 * reloadTables() or a repaint, where rows are bound afresh. Download counts are asked for at each
 * show and override those in the sets. New marks are hidden by local flags, beside what the
 * servicer is told.
 */
#include "ui/stickers/StickerStoreViewController.h"

#include <QPainter>
#include <QPushButton>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/settings/InAppSettingManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/ObserverTokens.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/stickers/StickerInfoView.h"
#include "ui/stickers/StickerStoreLists.h"
#include "ui/stickers/StickerStorePreview.h"
#include "ui/stickers/StickerStoreTableView.h"

namespace {

constexpr int kPageButtonWidth = 120;
constexpr int kLineHeight = 2;
constexpr int kBackSide = 28;
constexpr int kPanelMargin = 20;
const char* const kSelectedHex = DNMR_HEX_ACCENT;

QString setsText(const StickerSetList& sets) {
  QStringList ids;
  for (const StickerSetPtr& set : sets) ids << QString::number(set ? set->stickerSetID : 0);
  return ids.join(QLatin1Char(','));
}

}  // namespace

StickerStoreViewController::StickerStoreViewController(QWidget* parent) : QWidget(parent) {
  DLogDebug("stickerStore viewDidLoad");
  setupUi();
}

StickerStoreViewController::~StickerStoreViewController() {
  // Both tokens are given up here, and the callbacks also check a QPointer, since one already
  // queued can still run afterwards.
  observertokens::removeAll({&setsObserver_, &fetchObserver_});
}

void StickerStoreViewController::setDelegate(StickerStoreViewDelegate* delegate, QObject* delegateObject) {
  delegate_ = delegate;
  delegateObject_ = delegateObject;
}

// The plain interface pointer cannot tell that its object is gone, so it is handed out only while
// delegateObject_ is set; a delegate given without an object counts as none.
StickerStoreViewDelegate* StickerStoreViewController::delegate() const {
  return delegateObject_ ? delegate_ : nullptr;
}

// Builds the views once. Order counts: later siblings lie above earlier ones, which puts the mask
// over both tables and the detail panel over the mask, and setSelectedPage() and layoutViews() use
// the pointers made before them.
void StickerStoreViewController::setupUi() {
  // The widget is not shown yet, so Qt holds the resize event back and layoutViews() does not run
  // on views still to be made.
  resize(kWidth, kHeight);
  backPageButton_ = new CursorButton(this);
  backPageButton_->setFlat(true);
  backPageButton_->setFocusPolicy(Qt::NoFocus);
  backPageButton_->setIcon(QIcon(QPixmap::fromImage(StyleUtil::getImageByName(QStringLiteral("icon_chatlist_back")))));
  backPageButton_->setIconSize(QSize(20, 20));
  backPageButton_->setFixedSize(kBackSide, kBackSide);
  connect(backPageButton_, &QPushButton::clicked, this, &StickerStoreViewController::onBackButton);

  const QStringList buttonTitles{foundation::localized(QStringLiteral("All")),
                                 foundation::localized(QStringLiteral("My Stickers"))};
  allButton_ = new CursorButton(this);
  myStickerButton_ = new CursorButton(this);
  allButtonLine_ = new QWidget(this);
  myButtonLine_ = new QWidget(this);
  int i = 0;
  for (CursorButton* button : {allButton_, myStickerButton_}) {
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(DefaultStyle::systemFont(15));
    button->setTitle(buttonTitles.at(i++));
  }
  for (QWidget* line : {allButtonLine_, myButtonLine_}) {
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, StyleUtil::colorWithHex(QString::fromLatin1(kSelectedHex)));
    line->setPalette(palette);
  }
  connect(allButton_, &QPushButton::clicked, this, &StickerStoreViewController::onAllButton);
  connect(myStickerButton_, &QPushButton::clicked, this, &StickerStoreViewController::onMyButton);

  allTableView_ = new StickerStoreTableView(this);
  allTableView_->rowCount = [this] { return static_cast<int>(stickerArray().size()); };
  allTableView_->bindRow = [this](StickerTableCellView& cell, int row) { bindAllRow(cell, row); };
  allTableView_->rowClicked = [this](int row) { onAllRowClicked(row); };
  allTableView_->downloadClicked = [this](int row) { onDownloadButton(row); };

  myTableView_ = new StickerStoreTableView(this);
  myTableView_->rowCount = [this] { return static_cast<int>(shownDownloaded().size()); };
  myTableView_->bindRow = [this](StickerTableCellView& cell, int row) { bindMyRow(cell, row); };
  myTableView_->rowClicked = [this](int row) { onMyRowClicked(row); };
  myTableView_->deleteClicked = [this](int row) { onDeleteButton(row); };
  myTableView_->rowMoved = [this](int from, int to) { onMoveRow(from, to); };
  myTableView_->setReorderable(true);

  maskViewButton_ = new QPushButton(this);
  maskViewButton_->setFlat(true);
  maskViewButton_->setFocusPolicy(Qt::NoFocus);
  maskViewButton_->setStyleSheet(QStringLiteral("QPushButton { background-color: rgba(0, 0, 0, 138); border: none; }"));
  connect(maskViewButton_, &QPushButton::clicked, this, &StickerStoreViewController::onMaskView);

  stickerInfoView_ = new StickerInfoView(this);
  connect(stickerInfoView_->downloadButton(), &QPushButton::clicked, this,
          &StickerStoreViewController::onStickerInfoDownloadButton);
  connect(stickerInfoView_->closeButton(), &QPushButton::clicked, this,
          &StickerStoreViewController::onStickerInfoCloseButton);
  previewStickerButton_ = new StickerStorePreview(stickerInfoView_);

  StickerCollectionView* grid = stickerInfoView_->stickerCollectionView();
  grid->setItemFactory([] { return new StickerContentItem; });
  grid->setDataSource(this);
  grid->setSelectable(true);
  connect(grid, &StickerCollectionView::boundsDidChange, this, &StickerStoreViewController::hidePreview);

  stickerInfoView_->hide();
  maskViewButton_->hide();
  setSelectedPage(0);
  layoutViews();
}

void StickerStoreViewController::layoutViews() {
  const int w = width();
  backPageButton_->move(12, (kBarHeight - kBackSide) / 2);
  // At width 400 the pair starts at 80, the buttons span 80 to 200 and 200 to 320, and the 60 wide
  // lines start at 110 and 230.
  const int pagesLeft = (w - 2 * kPageButtonWidth) / 2;
  allButton_->setGeometry(pagesLeft, 0, kPageButtonWidth, kBarHeight - kLineHeight);
  myStickerButton_->setGeometry(pagesLeft + kPageButtonWidth, 0, kPageButtonWidth, kBarHeight - kLineHeight);
  allButtonLine_->setGeometry(pagesLeft + 30, kBarHeight - kLineHeight, kPageButtonWidth - 60, kLineHeight);
  myButtonLine_->setGeometry(pagesLeft + kPageButtonWidth + 30, kBarHeight - kLineHeight, kPageButtonWidth - 60,
                             kLineHeight);
  const QRect lists(0, kBarHeight, w, height() - kBarHeight);
  allTableView_->setGeometry(lists);
  myTableView_->setGeometry(lists);
  maskViewButton_->setGeometry(rect());
  stickerInfoView_->setGeometry(rect().adjusted(kPanelMargin, kPanelMargin, -kPanelMargin, -kPanelMargin));
}

void StickerStoreViewController::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutViews();
}

void StickerStoreViewController::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette::white());
  painter.fillRect(QRect(0, kBarHeight - 1, width(), 1), palette::inkLine());
}

// Binds to the current servicer on first use. While there is none, each call asks again, so
// callers must take null into account.
const DNMRStickerServicer::Ptr& StickerStoreViewController::stickerServicer() {
  if (!stickerServicer_) setStickerServicer(DNMRStickerServicer::current());
  return stickerServicer_;
}

// Moves the store to another servicer: the old tokens go first, so that no notification is handled
// twice, and the snapshot of downloaded sets goes with them. A null servicer leaves the store
// without observers.
void StickerStoreViewController::setStickerServicer(DNMRStickerServicer::Ptr servicer) {
  observertokens::removeAll({&setsObserver_, &fetchObserver_});
  stickerServicer_ = std::move(servicer);
  shownDownloaded_.reset();
  if (!stickerServicer_) return;
  QPointer<StickerStoreViewController> self(this);
  setsObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      DNMRStickerServicer::notificationKeyStickerSetsUpdate(), {}, platform::DispatchQueue::main(),
      [self](const platform::Notification&) {
        if (!self) return;
        // A store opened before the shop's first refresh shows the shop once it arrives.
        if (self->stickerArray_ && self->stickerArray_->isEmpty()) self->stickerArray_.reset();
        // A list that already has sets is kept, so its rows hold their places; reloadTables()
        // renews the downloaded sets alone.
        self->reloadTables();
      });
  // Each picture of a fetch announces itself; the rows read the state again when painted.
  fetchObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      DNMRStickerServicer::notificationKeyStickerSetDownloadUpdate(), {}, platform::DispatchQueue::main(),
      [self](const platform::Notification&) {
        if (!self) return;
        self->allTableView_->viewport()->update();
        self->myTableView_->viewport()->update();
        self->applyDetailFetch();
      });
}

// Built on first use and then cached, so the row numbers of painting and clicks agree. The
// reference is good only until the cache is reset.
const StickerSetList& StickerStoreViewController::stickerArray() {
  if (!stickerArray_) {
    const DNMRStickerServicer::Ptr& servicer = stickerServicer();
    stickerArray_ =
        servicer ? stickerstore::allList(servicer->stickerSets(), servicer->ownStickerSets()) : StickerSetList();
    DLogDebug("stickerStore getStickerArray result:%s", qPrintable(setsText(*stickerArray_)));
  }
  return *stickerArray_;
}

StickerSetList StickerStoreViewController::downloadedStickers() {
  const DNMRStickerServicer::Ptr& servicer = stickerServicer();
  return servicer ? servicer->downloadedStickers() : StickerSetList();
}

// A snapshot, unlike downloadedStickers(), which asks the servicer at each call. The rows of My
// Stickers keep their numbers until reloadTables() drops it, even if the servicer's list has
// changed in between.
const StickerSetList& StickerStoreViewController::shownDownloaded() {
  if (!shownDownloaded_) shownDownloaded_ = downloadedStickers();
  return *shownDownloaded_;
}

// Reads the servicer's present list and not the snapshot, so the answer can run ahead of the rows
// shown.
bool StickerStoreViewController::isDownloaded(const StickerSetPtr& set) {
  return set && stickers::indexOfSet(downloadedStickers(), set->stickerSetID) >= 0;
}

int StickerStoreViewController::localeLanguage() const {
  return InAppSettingManager::getLocaleLanguage();
}

void StickerStoreViewController::setSelectedPage(int page) {
  selectedPage_ = page;
  const QStringList titles{foundation::localized(QStringLiteral("All")),
                           foundation::localized(QStringLiteral("My Stickers"))};
  allButton_->setTitle(titles.at(0));
  myStickerButton_->setTitle(titles.at(1));
  allButtonLine_->hide();
  myButtonLine_->hide();
  for (CursorButton* button : {allButton_, myStickerButton_}) {
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: #" DNMR_HEX_MAIN_TEXT "; border: none; background: transparent; }"));
  }
  // Another number leaves no page marked and both tables as they were, though selectedPage_ has
  // already taken it.
  if (page != 0 && page != 1) return;
  CursorButton* button = page == 0 ? allButton_ : myStickerButton_;
  button->setStyleSheet(QStringLiteral("QPushButton { color: #%1; border: none; background: transparent; }")
                            .arg(QString::fromLatin1(kSelectedHex)));
  (page == 0 ? allButtonLine_ : myButtonLine_)->show();
  allTableView_->setVisible(page == 0);
  myTableView_->setVisible(page == 1);
}

// A fetched count wins over the one in the set. For a null set the empty value ends up as 10 in
// countText().
QJsonValue StickerStoreViewController::downloadCountOf(const StickerSetPtr& set) const {
  if (!set) return {};
  return downloadCounts_.value(set->stickerSetID, set->downloadCount);
}

// Three things must hold: the set is marked new, the store has not been hidden since it was last
// shown, and the set has not been through clearNewMark() since then. The last two are kept here,
// so a mark goes at once whatever the record still says.
bool StickerStoreViewController::showsNewMark(const StickerSetPtr& set) const {
  return set && set->isNew && !allSeen_ && !seenNew_.contains(set->stickerSetID);
}

stickerstore::SetFetchShown StickerStoreViewController::fetchShownOf(const StickerSetPtr& set) {
  const DNMRStickerServicer::Ptr& servicer = stickerServicer();
  if (!set || !servicer) return {};
  return stickerstore::fetchShown(servicer->downloadStateOf(set->stickerSetID));
}

// True means that the click has been used up by a retry. Only a downloaded set whose fetch has
// failed qualifies.
bool StickerStoreViewController::retryFailedFetch(const StickerSetPtr& set) {
  if (!set || !isDownloaded(set) || fetchShownOf(set).fetch != stickerstore::SetFetch::Failed) return false;
  stickerServicer()->retryStickerSetFiles(set->stickerSetID);
  return true;
}

void StickerStoreViewController::applyDetailFetch() {
  const StickerSetPtr& set = stickerInfoView_->currentStickerSet();
  if (set) stickerInfoView_->setFetch(fetchShownOf(set));
}

void StickerStoreViewController::bindAllRow(StickerTableCellView& cell, int row) {
  const StickerSetList& sets = stickerArray();
  if (row < 0 || row >= sets.size()) return;
  const StickerSetPtr& set = sets.at(row);
  cell.setData(set, localeLanguage());
  cell.setCountText(stickerstore::countText(downloadCountOf(set)));
  const bool downloaded = isDownloaded(set);
  cell.setIsDownloaded(downloaded);
  cell.setEditMode(false);
  // The fetch state is shown for downloaded sets alone; for others the cell stays as
  // prepareForReuse() left it.
  if (downloaded) {
    const stickerstore::SetFetchShown fetch = fetchShownOf(set);
    cell.setFetch(fetch.fetch, fetch.progress);
  }
  cell.setNewMarkHidden(!showsNewMark(set));
}

void StickerStoreViewController::bindMyRow(StickerTableCellView& cell, int row) {
  const StickerSetList& sets = shownDownloaded();
  if (row < 0 || row >= sets.size()) return;
  const StickerSetPtr& set = sets.at(row);
  cell.setData(set, localeLanguage());
  cell.setCountText(stickerstore::countText(downloadCountOf(set)));
  cell.setIsDownloaded(true);
  cell.setEditMode(true);
  const stickerstore::SetFetchShown fetch = fetchShownOf(set);
  cell.setFetch(fetch.fetch, fetch.progress);
  cell.setNewMarkHidden(true);
}

// The snapshot must go before the tables reload, as the row count of My Stickers is read from it.
// stickerArray_ is not rebuilt here. An open panel is brought up to date as well, since its set
// may have been deleted or downloaded meanwhile.
void StickerStoreViewController::reloadTables() {
  shownDownloaded_.reset();
  allTableView_->reloadData();
  myTableView_->reloadData();
  if (stickerInfoView_->isVisible() && stickerInfoView_->currentStickerSet()) {
    stickerInfoView_->setIsDownloaded(isDownloaded(stickerInfoView_->currentStickerSet()));
    applyDetailFetch();
  }
}

void StickerStoreViewController::clearNewMark(const StickerSetPtr& set) {
  if (!set || !set->isNew) return;
  // Noted here first, so the mark is gone from the next paint on, even without a servicer to tell.
  seenNew_.insert(set->stickerSetID);
  if (const DNMRStickerServicer::Ptr& servicer = stickerServicer())
    servicer->setStickerSetByID(set->stickerSetID, false);
}

void StickerStoreViewController::onAllRowClicked(int row) {
  const StickerSetList& sets = stickerArray();
  if (row < 0 || row >= sets.size()) return;
  // A copy, not a reference into the list, so the set outlives a rebuild of the list during the
  // calls below.
  const StickerSetPtr set = sets.at(row);
  showStickerInfoViewBySet(set);
  clearNewMark(set);
  allTableView_->viewport()->update();
}

void StickerStoreViewController::onMyRowClicked(int row) {
  const StickerSetList& sets = shownDownloaded();
  if (row < 0 || row >= sets.size()) return;
  // The set has to be in place first, as applyDetailFetch() reads it back from the panel.
  stickerInfoView_->setCurrentStickerSet(sets.at(row), localeLanguage());
  stickerInfoView_->setIsDownloaded(true);
  applyDetailFetch();
  showStickerInfoView(true);
}

void StickerStoreViewController::onDownloadButton(int row) {
  const StickerSetList& sets = stickerArray();
  if (row < 0 || row >= sets.size()) return;
  const StickerSetPtr set = sets.at(row);
  // The order matters: a downloaded set with a failed fetch gets a retry, any other downloaded one
  // does nothing, and only a set not yet downloaded goes on to the download.
  if (!stickerServicer() || retryFailedFetch(set) || isDownloaded(set)) return;
  stickerServicer()->downloadSticker(set->stickerSetID);
  clearNewMark(set);
  allTableView_->viewport()->update();
}

void StickerStoreViewController::onDeleteButton(int row) {
  const StickerSetList& sets = shownDownloaded();
  if (row < 0 || row >= sets.size() || !stickerServicer()) return;
  // No row is taken out here; the table changes once a sets update is announced.
  stickerServicer()->deleteSticker(sets.at(row)->stickerSetID);
}

void StickerStoreViewController::onMoveRow(int from, int to) {
  const qsizetype count = shownDownloaded().size();
  // from is a row and to a gap, so with 3 sets from ends at 2 while to may be 3, the end. The gap
  // is passed on unadjusted.
  if (from < 0 || from >= count || to < 0 || to > count || !stickerServicer()) return;
  // The servicer's list is the order; the table follows its announcement.
  stickerServicer()->moveStickerSetFrom(from, to);
}

void StickerStoreViewController::onBackButton() {
  if (StickerStoreViewDelegate* owner = delegate()) owner->backStickerSetPageDelegate();
}

void StickerStoreViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A new showing starts afresh: marks hidden last time return for sets still recorded as new.
  allSeen_ = false;
  seenNew_.clear();
  reloadTables();
  refreshDownloadCounts();
}

void StickerStoreViewController::refreshDownloadCounts() {
  const StickerSetList& sets = stickerArray();
  const DNMRStickerServicer::Ptr& servicer = stickerServicer();
  if (sets.isEmpty() || !servicer) return;
  QList<qint64> ids;
  for (const StickerSetPtr& set : sets) ids << set->stickerSetID;
  QPointer<StickerStoreViewController> self(this);
  servicer->getStickeInfoWithProductIDArray(ids, [self](const StickerSetList& delivered) {
    // Only the counts are taken, and on the GUI thread: the records stay the servicer's.
    QHash<qint64, QJsonValue> counts;
    for (const StickerSetPtr& set : delivered) {
      if (set) counts.insert(set->stickerSetID, set->downloadCount);
    }
    platform::DispatchQueue::main()->async([self, counts] {
      // self is looked at only on the GUI thread, where the widget is destroyed, so the check
      // holds for the rest of the block.
      if (!self) return;
      // Merged, so a set missing from the answer keeps the count fetched earlier.
      for (auto it = counts.cbegin(); it != counts.cend(); ++it) self->downloadCounts_.insert(it.key(), it.value());
      self->allTableView_->reloadData();
      self->myTableView_->reloadData();
    });
  });
}

void StickerStoreViewController::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (const DNMRStickerServicer::Ptr& servicer = stickerServicer()) servicer->removeAllStickerSetsReddot();
  // Set before the reload, so the rows are bound without new marks; showEvent() takes it back.
  allSeen_ = true;
  allTableView_->reloadData();
}
