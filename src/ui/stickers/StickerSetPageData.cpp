// The picker page's data: the tab list from the servicer and its notifications, what the grid and
// the strip show, the labels, the search, paging the strip and the page's keys.
#include <QScrollBar>

#include "core/foundation/NotificationNames.h"
#include "core/stickers/StickerKeys.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/CursorButton.h"
#include "ui/stickers/StickerBottomBarItem.h"
#include "ui/stickers/StickerSetPageViewController.h"

namespace {

// The strip pages with an animation of this length.
constexpr int kStripScrollMs = 500;

}  // namespace

// Built on the first call and shared by all pages, so a lookup can be set before a page exists. It
// starts empty, in which case the constructor takes DNMRStickerServicer::current() instead.
std::function<DNMRStickerServicer::Ptr()>& StickerSetPageViewController::servicerLookup() {
  static std::function<DNMRStickerServicer::Ptr()> lookup;
  return lookup;
}

StickerSetPageViewController::SuggestSearch& StickerSetPageViewController::suggestSearch() {
  static SuggestSearch search;
  return search;
}

void StickerSetPageViewController::setServicerLookup(std::function<DNMRStickerServicer::Ptr()> lookup) {
  servicerLookup() = std::move(lookup);
}

// The servicer lookup is asked once per page, but this function is read at each change of the
// search text, so existing pages use a new one from their next change on.
void StickerSetPageViewController::setSuggestSearch(SuggestSearch search) {
  suggestSearch() = std::move(search);
}

StickerSetPageViewController::~StickerSetPageViewController() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const auto& token : std::as_const(observers_)) center.removeObserver(token);
}

// ---- The servicer ----

void StickerSetPageViewController::observeNotifications() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  QPointer<StickerSetPageViewController> weak(this);
  // Posted on any thread; handled on the GUI thread while the page lives.
  const auto onMain = [weak](std::function<void(StickerSetPageViewController&)> work) {
    // The page is tested inside the queued work, not on the posting thread, where it could be
    // destroyed between the test and the use.
    platform::DispatchQueue::main()->async([weak, work] {
      if (weak) work(*weak);
    });
  };
  observers_.append(center.addObserver(DNMRStickerServicer::notificationKeyHistoryUpdate(), {}, nullptr,
                                       [onMain](const platform::Notification&) {
                                         onMain([](StickerSetPageViewController& page) {
                                           if (!page.stickerServicer_) return;
                                           // updateHistory writes into entry 0 of the tab list, so
                                           // a null history is stopped here.
                                           if (StickerSetPtr history = page.stickerServicer_->history())
                                             page.updateHistory(history);
                                         });
                                       }));
  observers_.append(center.addObserver(
      DNMRStickerServicer::notificationKeyStickerSetsUpdate(), {}, nullptr, [onMain](const platform::Notification&) {
        onMain([](StickerSetPageViewController& page) {
          if (!page.stickerServicer_) return;
          page.setHistory(page.stickerServicer_->history(), page.stickerServicer_->downloadedStickers());
          page.customStickers_ = page.stickerServicer_->selfCustomStickerSets();
          // setHistory reloaded the views while customStickers_ still held the old list, so custom
          // mode needs this second reload. The other mode does not read that list.
          if (page.enableCustomStickerMode_) page.reloadBoth();
        });
      }));
}

void StickerSetPageViewController::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QPointer<StickerSetPageViewController> weak(this);
  platform::DispatchQueue::main()->async([weak] {
    if (weak) weak->refreshOnAppearance();
  });
}

void StickerSetPageViewController::refreshOnAppearance() {
  if (!stickerServicer_) return;
  setHistory(stickerServicer_->history(), stickerServicer_->downloadedStickers());
  customStickers_ = stickerServicer_->selfCustomStickerSets();
  stickerRedDotView_->setVisible(stickerServicer_->haveNewSticker());
}

// Tab numbers depend on the history: a history and three sets fill tabs 0 to 3, while with a null
// history the first downloaded set takes tab 0.
void StickerSetPageViewController::setHistory(const StickerSetPtr& history, const StickerSetList& stickerSets) {
  StickerSetList list;
  if (history) list.append(history);
  list.append(stickerSets);
  stickerSets_ = list;
  if (!stickerSets_.isEmpty()) {
    reloadBoth();
    if (tabSelectIndex_ >= 0 && tabSelectIndex_ < stickerSets_.size()) selectTabInStrip(tabSelectIndex_);
  }
  evaluateNoRecordLabel();
}

void StickerSetPageViewController::updateHistory(const StickerSetPtr& history) {
  if (stickerSets_.isEmpty())
    stickerSets_.append(history);
  else
    stickerSets_[0] = history;
  evaluateNoRecordLabel();
}

// In custom mode the strip has a single tab, so index 0 is selected there while tabSelectIndex_
// keeps the set to return to. An index outside the list, such as 4 with three sets, selects
// nothing.
void StickerSetPageViewController::reloadBoth() {
  bottomTabCollectionView_->reloadData();
  contentCollectionView_->reloadData();
  // The strip's selection follows what the grid shows, also after a change of mode.
  if (enableCustomStickerMode_)
    selectTabInStrip(0);
  else if (tabSelectIndex_ >= 0 && tabSelectIndex_ < stickerSets_.size())
    selectTabInStrip(tabSelectIndex_);
}

void StickerSetPageViewController::selectTabInStrip(int index) {
  bottomTabCollectionView_->selectItem(index, true);
}

// An index out of range is accepted: gridStickers answers it with an empty list. The preview is
// hidden because it would otherwise stay up with a sticker of the former tab.
void StickerSetPageViewController::setTabSelectIndex(int index) {
  tabSelectIndex_ = index;
  evaluateNoRecordLabel();
  hidePreview();
  contentCollectionView_->reloadData();
}

// ---- What the views show ----

QList<StickerPtr> StickerSetPageViewController::gridStickers() const {
  // Custom mode outranks the search, and the search outranks the chosen set, so a search text can
  // survive a visit to custom mode without affecting what the grid shows there.
  if (enableCustomStickerMode_) return customStickers_;
  if (tabSelectIndex_ < 0 || tabSelectIndex_ >= stickerSets_.size()) return {};
  if (!searchString_.isEmpty())
    return searchResultStickerSet_ ? searchResultStickerSet_->stickers : QList<StickerPtr>();
  const StickerSetPtr& set = stickerSets_.at(tabSelectIndex_);
  return set ? set->stickers : QList<StickerPtr>();
}

int StickerSetPageViewController::numberOfItemsInCollectionView(StickerCollectionView* view) {
  if (view == bottomTabCollectionView_) return enableCustomStickerMode_ ? 1 : static_cast<int>(stickerSets_.size());
  return static_cast<int>(gridStickers().size());
}

void StickerSetPageViewController::configureItem(StickerCollectionView* view, StickerCollectionItem* item, int index) {
  if (view == bottomTabCollectionView_) {
    if (auto* tab = qobject_cast<StickerBottomBarItem*>(item)) fillTab(tab, index);
    return;
  }
  auto* cell = qobject_cast<StickerContentItem*>(item);
  // QList shares its data, so taking the list anew for a cell copies no stickers. The list may
  // have become shorter since the view asked for the count, hence the index check.
  const QList<StickerPtr> stickers = gridStickers();
  if (!cell || index >= stickers.size()) return;
  cell->setDelegate(this);
  // Must be set before the fill: the callback of a vector animation compares the cell's sticker
  // with the one it was started for and drops the picture if they differ.
  cell->sticker = stickers.at(index);
  if (enableCustomStickerMode_)
    fillCustomItem(cell, cell->sticker);
  else
    fillGridItem(cell, cell->sticker);
}

// The type test matters because tab 0 holds a downloaded set when there is no history. The answer
// depends on the mode, the tab and the list, so code that changes one of them has to call this
// again.
void StickerSetPageViewController::evaluateNoRecordLabel() {
  // Custom mode shows the custom stickers whatever tab is chosen, so the history's label is not
  // drawn across them.
  const bool emptyHistory = !enableCustomStickerMode_ && tabSelectIndex_ == 0 && !stickerSets_.isEmpty() &&
                            stickerSets_.first() && stickerSets_.first()->type == stickers::kHistoryType &&
                            stickerSets_.first()->stickers.isEmpty();
  noRecordLabel_->setVisible(emptyHistory);
}

// An empty search text hides both views whatever the result set holds, so callers update
// searchString_ and the results first.
void StickerSetPageViewController::evaluateNotFoundLabel() {
  const bool none =
      !searchString_.isEmpty() && (!searchResultStickerSet_ || searchResultStickerSet_->stickers.isEmpty());
  notfoundLabel_->setVisible(none);
  notfoundImageView_->setVisible(none);
}

// ---- Search ----

void StickerSetPageViewController::onSearchTextChanged(const QString& text) {
  // Stored before the search is asked, since an answer given during that call goes through
  // updateSuggestStickers, which needs the new text for the grid and the label.
  searchString_ = text;
  if (suggestSearch())
    suggestSearch()(*this, text);
  else
    // Without suggestions every search finds nothing.
    updateSuggestStickers(std::nullopt);
}

void StickerSetPageViewController::updateSuggestStickers(const std::optional<QList<StickerPtr>>& stickers) {
  if (!searchResultStickerSet_) searchResultStickerSet_ = std::make_shared<StickerSet>();
  searchResultStickerSet_->stickers = stickers.value_or(QList<StickerPtr>());
  contentCollectionView_->reloadData();
  evaluateNotFoundLabel();
  if (!stickers || stickers->isEmpty()) hidePreview();
}

void StickerSetPageViewController::clearSearch() {
  header_->clearSilently();
  // Has to precede the reload, because gridStickers picks the results as long as some text is
  // left. Old results may remain in searchResultStickerSet_: with an empty text they are not read.
  searchString_.clear();
  contentCollectionView_->reloadData();
  evaluateNotFoundLabel();
}

void StickerSetPageViewController::clearTextButton() {
  clearSearch();
}

void StickerSetPageViewController::clearSearchTextOrClose() {
  header_->clearSearchTextOrClose();
}

// ---- Paging the strip ----

void StickerSetPageViewController::onLeftButton() {
  // Pages back by one visible width and stops at 0: with a width of 393, offset 500 leads to 107,
  // and 107 leads to 0.
  const int width = bottomTabCollectionView_->viewport()->width();
  const int left = bottomTabCollectionView_->horizontalScrollBar()->value();
  if (left > 0) bottomTabCollectionView_->scrollToX(qMax(0, left - width), kStripScrollMs);
}

void StickerSetPageViewController::onRightButton() {
  const int width = bottomTabCollectionView_->viewport()->width();
  const int left = bottomTabCollectionView_->horizontalScrollBar()->value();
  const int document = bottomTabCollectionView_->documentLength();
  if (document > left) bottomTabCollectionView_->scrollToX(qMin(left + width, document), kStripScrollMs);
}
