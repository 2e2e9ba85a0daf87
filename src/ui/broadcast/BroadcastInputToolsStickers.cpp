// The broadcast input's sticker suggestions (the strip's height, its highlight and choosing one)
// and the sticker window with its three pages: the picker, the store and the GIFs. The pages, the
// suggestion model and the strip's items are the sticker work's (BroadcastViewLater.h).
#include "core/foundation/Log.h"
#include "platform/NotificationCenter.h"
#include "ui/broadcast/BroadcastIMViewController.h"
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

const BroadcastIMViewController::Later& later() {
  return BroadcastIMViewController::later();
}

}  // namespace

// ---- Suggestions ----

const QList<imrowitems::RowSticker>& BroadcastInputTools::stickerRecommendArr() const {
  return view_.stickerRecommendArr;
}

int BroadcastInputTools::stickerRecommendIndex() const {
  return view_.stickerRecommendIndex;
}

bool BroadcastInputTools::stickerRecommendSelectMode() const {
  return view_.stickerRecommendSelectMode;
}

int BroadcastInputTools::stickerRecommendItemNumPerRow() const {
  const int width = view_.stickerRecommendCollectionView ? view_.stickerRecommendCollectionView->width() : 0;
  return width / kStickerRecommendItemSize;
}

void BroadcastInputTools::updateTextToStickerSuggest(const QString& text) {
  if (later().updateTextToStickerSuggest)
    later().updateTextToStickerSuggest(view_, text);
  else
    DLogDebug("%s sticker suggestions are not available", "updateTextToStickerSuggest");
}

void BroadcastInputTools::updateSuggestStickers(const std::optional<QList<imrowitems::RowSticker>>& stickers) {
  const QList<imrowitems::RowSticker> list = stickers.value_or(QList<imrowitems::RowSticker>());
  view_.stickerRecommendArr = list;
  if (!list.isEmpty()) {
    setStickerRecommendIndex(0);
    const bool twoRows = list.size() > stickerRecommendItemNumPerRow();
    view_.stickerRecommendCollectionHeight = twoRows ? 2 * kStickerRecommendItemSize : kStickerRecommendItemSize;
  } else {
    setStickerRecommendSelectMode(false);
    view_.stickerRecommendCollectionHeight = 0;
  }
  view_.layoutViews();
  if (later().reloadStickerRecommendCollectionView)
    later().reloadStickerRecommendCollectionView(view_);
  else
    DLogDebug("%s the suggestion strip's items are not available", "updateSuggestStickers");
}

void BroadcastInputTools::hideStickerSuggestView() {
  updateSuggestStickers(std::nullopt);
}

void BroadcastInputTools::setStickerRecommendIndex(int index) {
  view_.composeBar()->setStickerRecommendIndex(index);
}

void BroadcastInputTools::setStickerRecommendSelectMode(bool on) {
  view_.composeBar()->setStickerRecommendSelectMode(on);
}

void BroadcastInputTools::stickerRecommendHighlightMoved(int previous, int index) {
  if (!view_.stickerRecommendCollectionView || previous < 0) return;
  if (!later().setStickerRecommendItemSelected) {
    DLogDebug("%s the suggestion strip's items are not available", "setStickerRecommendIndex");
    return;
  }
  later().setStickerRecommendItemSelected(view_, previous, false);
  later().setStickerRecommendItemSelected(view_, index, true);
}

void BroadcastInputTools::clearStickerRecommendCollectionSelection() {
  if (later().clearStickerRecommendCollectionSelection)
    later().clearStickerRecommendCollectionSelection(view_);
  else
    DLogDebug("%s the suggestion strip's items are not available", "clearStickerRecommendCollectionSelection");
}

void BroadcastInputTools::selectSticker(const std::optional<imrowitems::RowSticker>& sticker) {
  if (sticker) {
    if (const std::optional<QJsonObject> info = broadcastsend::stickerInfo(*sticker)) {
      view_.sending().sendStickerMessageWithInfo(*info);
      if (later().checkAndUpdateHistoryWithSticker)
        later().checkAndUpdateHistoryWithSticker(view_, *sticker);
      else
        DLogDebug("%s the sticker history is not available", "selectSticker");
    } else {
      DLogInfo("%s sticker without set or id not sent", "selectSticker");
    }
  }
  // The model told of an empty text answers with nothing, which hides the strip.
  updateTextToStickerSuggest(QString());
  view_.sending().finishSendMessage();
}

// ---- The sticker window ----

QWidget* BroadcastInputTools::stickerSetPageViewController() {
  if (stickerSetPageViewController_) return stickerSetPageViewController_;
  if (!later().stickerSetPageViewController) {
    DLogDebug("%s the sticker picker is not available", "stickerSetPageViewController");
    return nullptr;
  }
  QPointer<BroadcastIMViewController> weakView(&view_);
  QWidget* page = later().stickerSetPageViewController(view_, [weakView](const imrowitems::RowSticker& sticker) {
    if (!weakView) return;
    if (const std::optional<QJsonObject> info = broadcastsend::stickerInfo(sticker))
      weakView->sending().sendStickerMessageWithInfo(*info);
    else
      DLogInfo("%s sticker without set or id not sent", "onSelectSticker");
  });
  if (page) page->resize(chatinput::kStickerPageWidth, chatinput::kStickerPageHeight);
  stickerSetPageViewController_ = page;
  return page;
}

QWidget* BroadcastInputTools::stickerStoreVC() {
  if (stickerStoreVC_) return stickerStoreVC_;
  if (!later().stickerStoreViewController) {
    DLogDebug("%s the sticker store is not available", "stickerStoreVC");
    return nullptr;
  }
  stickerStoreVC_ = later().stickerStoreViewController(view_);
  // Kept for the view's life, also while no window shows it.
  if (stickerStoreVC_ && !stickerStoreVC_->parent()) {
    stickerStoreVC_->setParent(&view_, Qt::Widget);
    stickerStoreVC_->hide();
  }
  return stickerStoreVC_;
}

CustomTittleWindowController* BroadcastInputTools::makeStickerWindow(QWidget* page) {
  CustomTittleWindowController* window = chatinput::makeStickerWindow(&view_, page);
  QObject::connect(window, &CustomTittleWindowController::didCloseWindow, &view_,
                   [this](CustomTittleWindowController* w) { didCloseWindow(w); });
  QObject::connect(window, &CustomTittleWindowController::windowControllerDidResignMain, &view_,
                   [this](CustomTittleWindowController* w) { windowControllerDidResignMain(w); });
  stickerGIFWindowController_ = window;
  return window;
}

void BroadcastInputTools::installStickerPage(QWidget* page) {
  CustomTittleWindowController* window = stickerGIFWindowController_;
  if (!window || !page || window->contentViewController() == page) return;
  // The page shown before stays with the view: the window would delete it.
  if (QWidget* previous = window->takeContentViewController()) {
    previous->setParent(&view_, Qt::Widget);
    previous->hide();
  }
  window->setContentViewController(page);
  page->show();
}

void BroadcastInputTools::showStoreVCUsingDelegate() {
  QWidget* store = stickerStoreVC();
  if (!store) return;
  if (!stickerGIFWindowController_) makeStickerWindow(store);
  installStickerPage(store);
}

void BroadcastInputTools::showStickerSetInStore(const QString& setId) {
  QWidget* store = stickerStoreVC();
  if (!store) return;
  // Made here, the window reports its closing as the sticker button's does.
  if (!stickerGIFWindowController_) makeStickerWindow(store);
  installStickerPage(store);
  stickerGIFWindowController_->show();
  stickerGIFWindowController_->raise();
  if (later().showStickerInfoViewBySetID)
    later().showStickerInfoViewBySetID(view_, store, setId);
  else
    DLogDebug("%s the sticker store is not available", "showStickerSetInStore");
}

void BroadcastInputTools::switchGIFVCUsingDelegate() {
  if (!giphySetViewController_) {
    if (!later().giphySetViewController) {
      DLogDebug("%s the GIF page is not available", "switchGIFVCUsingDelegate");
      return;
    }
    giphySetViewController_ = later().giphySetViewController(view_);
    if (!giphySetViewController_) return;
    giphySetViewController_->resize(chatinput::kStickerPageWidth, chatinput::kStickerPageHeight);
  }
  if (!stickerGIFWindowController_) makeStickerWindow(giphySetViewController_);
  installStickerPage(giphySetViewController_);
}

void BroadcastInputTools::switchStickerVCUsingDelegate(bool customMode) {
  QWidget* page = stickerSetPageViewController();
  if (!page) return;
  if (later().useCustomStickerMode)
    later().useCustomStickerMode(view_, page, customMode);
  else
    DLogDebug("%s the sticker picker is not available", "switchStickerVCUsingDelegate");
  if (!stickerGIFWindowController_) makeStickerWindow(page);
  installStickerPage(page);
}

void BroadcastInputTools::backStickerSetPageDelegate() {
  if (!stickerGIFWindowController_) return;
  if (QWidget* page = stickerSetPageViewController()) installStickerPage(page);
}

void BroadcastInputTools::userClickStickerBGView() {
  if (view_.stickerBackView) view_.stickerBackView->hide();
  platform::NotificationCenter::defaultCenter().post(broadcastsend::kHideStickerSelector);
}

bool BroadcastInputTools::didCloseWindow(CustomTittleWindowController* windowController) {
  if (!windowController || windowController != stickerGIFWindowController_) return false;
  forgetStickerWindow(false);
  return true;
}

void BroadcastInputTools::windowControllerDidResignMain(CustomTittleWindowController* windowController) {
  if (windowController && windowController == stickerGIFWindowController_) forgetStickerWindow(true);
}

void BroadcastInputTools::closeStickerWindow() {
  if (stickerGIFWindowController_) forgetStickerWindow(true);
}

void BroadcastInputTools::forgetStickerWindow(bool close) {
  CustomTittleWindowController* window = stickerGIFWindowController_;
  // Forgotten first, so that its closing is not taken for the closing of a window still held.
  stickerGIFWindowController_ = nullptr;
  if (window) {
    // The store page lives as long as the view.
    if (stickerStoreVC_ && window->contentViewController() == stickerStoreVC_) {
      window->takeContentViewController();
      stickerStoreVC_->setParent(&view_, Qt::Widget);
      stickerStoreVC_->hide();
    }
    if (close) window->closeWindow();
    window->deleteLater();
  }
  for (QPointer<QWidget>* page : {&stickerSetPageViewController_, &giphySetViewController_}) {
    if (QWidget* widget = page->data()) widget->deleteLater();
    *page = nullptr;
  }
  // Nothing is left open for the view behind the picker to catch clicks for.
  if (view_.stickerBackView) view_.stickerBackView->hide();
  platform::NotificationCenter::defaultCenter().post(broadcastsend::kHideStickerSelector);
}
