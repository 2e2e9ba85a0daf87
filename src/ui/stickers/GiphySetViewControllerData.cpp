// The GIF page's data: the history and its notification, the tabs, the search and its answers,
// the hint and not-found state, the clear button, Esc and a picked GIF.

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/DispatchQueue.h"
#include "ui/stickers/GiphySetTexts.h"
#include "ui/stickers/GiphySetViewController.h"
#include "ui/stickers/StickerBottomBarItem.h"

namespace {

// A search string holding this prefix counts as a tab's key: setSearchString strips the prefix
// from the term and uses kTabLimit instead of kTextLimit, so "emoji_cat" searches for "cat".
const QString kTabPrefix = QStringLiteral("emoji_");

}  // namespace

GiphySetViewController::Search& GiphySetViewController::search() {
  static Search search;
  return search;
}

std::function<DNMRStickerServicer::Ptr()>& GiphySetViewController::servicerLookup() {
  static std::function<DNMRStickerServicer::Ptr()> lookup;
  return lookup;
}

void GiphySetViewController::setSearch(Search search) {
  GiphySetViewController::search() = std::move(search);
}

void GiphySetViewController::setServicerLookup(std::function<DNMRStickerServicer::Ptr()> lookup) {
  servicerLookup() = std::move(lookup);
}

GiphySetViewController::~GiphySetViewController() {
  // The tokens are given back here because the center is shared beyond the page. A block already
  // queued finds only a null QPointer.
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const auto& token : std::as_const(observers_)) center.removeObserver(token);
}

void GiphySetViewController::observeNotifications() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  QPointer<GiphySetViewController> weak(this);
  observers_.append(center.addObserver(DNMRStickerServicer::notificationKeyGiphyHistoryUpdate(), {}, nullptr,
                                       [weak](const platform::Notification&) {
                                         // The history is read on the main queue, not in the
                                         // notification's own callback, and the page is checked
                                         // there because it may be gone by the time the block
                                         // runs.
                                         platform::DispatchQueue::main()->async([weak] {
                                           if (weak && weak->stickerServicer_)
                                             weak->setGiphyHistorySet(weak->stickerServicer_->giphyHistory());
                                         });
                                       }));
}

// ---- What the views show ----

int GiphySetViewController::numberOfItemsInCollectionView(StickerCollectionView* view) {
  // The history tab stands in front of the emoji tabs, so three images make four items and index 3
  // shows emojiArr_ entry 2.
  if (view == leftBarCollectionView_) return 1 + static_cast<int>(emojiArr_.size());
  // The blank state wins over both sources, so results and history can stay stored but unshown.
  if (clearContent_) return 0;
  if (searchMode()) return giphyResults_ ? static_cast<int>(giphyResults_->size()) : 0;
  return giphyHistorySet_ ? static_cast<int>(giphyHistorySet_->giphyInfos.size()) : 0;
}

void GiphySetViewController::configureItem(StickerCollectionView* view, StickerCollectionItem* item, int index) {
  if (view == leftBarCollectionView_) {
    auto* tab = qobject_cast<StickerBottomBarItem*>(item);
    if (!tab) return;
    tab->image = index == 0 ? historyImage_ : emojiArr_.value(index - 1);
    tab->setNeedsDisplay();
    return;
  }
  auto* cell = qobject_cast<GifCollectionViewItem*>(item);
  if (!cell) return;
  cell->setDelegate(this);
  if (clearContent_) return;
  QUrl url;
  if (searchMode()) {
    if (giphyResults_ && index < static_cast<int>(giphyResults_->size()))
      url = giphyResults_->at(static_cast<size_t>(index))->fixedHeightImage.url;
  } else if (giphyHistorySet_ && index < giphyHistorySet_->giphyInfos.size()) {
    url = giphyHistorySet_->giphyInfos.at(index)->thumbURL;
  }
  cell->setUrl(url);
  if (cell->downloadOperation()) downloadQueue_->addOperation(cell->downloadOperation());
}

void GiphySetViewController::setGiphyHistorySet(const GiphyHistorySetPtr& history) {
  giphyHistorySet_ = history;
  checkShowTipLabel();
  contentCollectionView_->reloadData();
}

void GiphySetViewController::reloadContentView(bool clearContent) {
  clearContent_ = clearContent;
  contentCollectionView_->reloadData();
}

void GiphySetViewController::checkShowTipLabel() {
  tipLabel_->clear();
  // In search mode, a search that found nothing leaves early with its label and picture shown. The
  // other paths reach the hiding below, so the history tip and the not-found pair do not appear
  // together.
  if (searchMode()) {
    tipLabel_->hide();
    if (gifNotFound_) {
      notfoundLabel_->setText(foundation::localized(QString::fromUtf8(giphypage::kNotFoundText)));
      notfoundLabel_->show();
      notfoundImageView_->show();
      return;
    }
  } else {
    const bool empty = !giphyHistorySet_ || giphyHistorySet_->giphyInfos.isEmpty();
    if (empty) tipLabel_->setText(foundation::localized(QString::fromUtf8(giphypage::kNoHistoryText)));
    tipLabel_->setVisible(empty);
  }
  notfoundLabel_->hide();
  notfoundImageView_->hide();
}

// ---- Tabs and search ----

void GiphySetViewController::selectTab(int index) {
  // Text still waiting for its search must not start one after the tab has changed.
  debounce_.stop();
  if (index <= 0) {
    leftBarCollectionView_->selectItem(0);
    tabSelected_.clear();
    // An empty string starts no search but still raises the generation, so an answer on its way
    // for the former tab is dropped.
    setSearchString(QString());
    gifNotFound_ = false;
    contentCollectionView_->reloadData();
    checkShowTipLabel();
    return;
  }
  leftBarCollectionView_->selectItem(index);
  reloadContentView(true);
  // Names start at the strip's second item, so tab 1 takes name 0. An index past the names gives
  // an empty key and starts no search.
  const QString key = emojiNames().value(index - 1);
  if (key.isEmpty()) return;
  tabSelected_ = key;
  setSearchString(key);
  header_->searchTextField()->clear();
  checkShowTipLabel();
}

void GiphySetViewController::setSearchString(const QString& searchString) {
  searchString_ = searchString;
  // A later search (or the history) replaces whatever is still out.
  const quint64 generation = ++searchGeneration_;
  const bool defaultKey = searchString.contains(kTabPrefix);
  QString term = searchString;
  if (defaultKey) term.remove(kTabPrefix);
  if (term.isEmpty()) return;
  const QString expected = defaultKey ? kTabPrefix + term : term;
  gifNotFound_ = false;
  const quint64 limit = defaultKey ? kTabLimit : kTextLimit;
  QPointer<GiphySetViewController> weak(this);
  // The conditional yields a copy whose life the reference extends to the end of this function, so
  // a setSearch made during the call does not change the function being run.
  const Search& run = search() ? search() : Search(&DNMR_AXCGiphy::searchGiphyWithTerm);
  run(term, limit, 0,
      [weak, generation, expected](const std::optional<DNMR_AXCGiphy::List>& gifs,
                                   const std::optional<platform::Error>&) {
        // Both checks run on the main queue at delivery: the generation drops answers from
        // superseded searches, the string those whose text is no longer current.
        platform::DispatchQueue::main()->async([weak, generation, expected, gifs] {
          if (!weak || weak->searchGeneration_ != generation) return;
          if (weak->searchString_.isEmpty() || weak->searchString_ != expected) return;
          weak->applyResults(gifs);
        });
      });
}

// An answer without a list is treated like an empty one and leads to the not-found state. Null
// entries and those without a fixed-height URL are left out, so four entries with one null give
// three cells.
void GiphySetViewController::applyResults(const std::optional<DNMR_AXCGiphy::List>& results) {
  DNMR_AXCGiphy::List kept;
  for (const DNMR_AXCGiphy::Ptr& gif : results.value_or(DNMR_AXCGiphy::List())) {
    if (gif && !gif->fixedHeightImage.url.toString(QUrl::FullyEncoded).isEmpty())
      kept.push_back(gif);
    else
      DLogInfo("%s", giphypage::kDroppedResultLog);
  }
  // Must come before the move, which leaves kept without dependable contents.
  gifNotFound_ = kept.empty();
  giphyResults_ = std::move(kept);
  // Lifts the blank set while the search was out; the results are already stored, so the reload
  // counts them.
  reloadContentView(false);
  checkShowTipLabel();
}

void GiphySetViewController::controlTextDidChange(const QString& text) {
  giphyResults_.reset();
  gifNotFound_ = false;
  reloadContentView(true);
  if (!text.isEmpty()) {
    // The typed text is searched once the typing rests; the grid stays empty until its answer.
    // Whatever is still out for an earlier text no longer counts.
    searchString_ = text;
    ++searchGeneration_;
    debouncedText_ = text;
    debounce_.start();
    checkShowTipLabel();
    return;
  }
  debounce_.stop();
  // With the field emptied, the selected tab is searched again. On the history tab tabSelected_ is
  // empty, and the call only cancels what is out.
  setSearchString(tabSelected_);
  checkShowTipLabel();
  reloadContentView(false);
}

void GiphySetViewController::emptyFieldAndShowTab() {
  debounce_.stop();
  reloadContentView(true);
  header_->searchTextField()->clear();
  giphyResults_.reset();
  gifNotFound_ = false;
  setSearchString(tabSelected_);
  checkShowTipLabel();
  reloadContentView(false);
}

void GiphySetViewController::onClearTextButton() {
  emptyFieldAndShowTab();
}

void GiphySetViewController::clearSearchTextOrClose() {
  header_->clearSearchTextOrClose();
}

// ---- A picked GIF ----

void GiphySetViewController::selectGifUsingDelegate(GifCollectionViewItem* item) {
  if (!item) return;
  const int index = item->index();
  auto info = std::make_shared<GiphyInfo>();
  if (!searchString_.isEmpty()) {
    // The index is checked against the current results, since they may have been replaced after
    // the cell was filled, and a pooled item reports -1.
    if (!giphyResults_ || index < 0 || index >= static_cast<int>(giphyResults_->size())) return;
    const DNMR_AXCGiphy::Ptr& gif = giphyResults_->at(static_cast<size_t>(index));
    // gif is not null here, because applyResults keeps no null entries.
    info->gifID = gif->gifID;
    info->thumbURL = gif->fixedHeightImage.url;
  } else {
    if (!giphyHistorySet_ || index < 0 || index >= giphyHistorySet_->giphyInfos.size()) return;
    // The history's own entry is passed on, not a copy; holding it in info keeps it alive even if
    // the servicer's update replaces the history set.
    info = giphyHistorySet_->giphyInfos.at(index);
  }
  if (stickerServicer_) stickerServicer_->checkAndUpdateGiphyHistoryWithGiphyInfo(info);
  if (delegate.didTapGiphyKey) delegate.didTapGiphyKey(info->gifID);
}
