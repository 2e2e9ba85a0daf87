// The sticker picker window the input bar's sticker button opens: one per chat view, placed by the
// chat window, closed when another window is clicked; every chat view's sticker button shows
// whether a picker is open.
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatInput.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The picker's lower-left corner lies this far right of and above the chat window's.
constexpr int kStickerWindowOffset = 10;

// Drops the window, closing it first unless it is closing already; dropped first, so its closing
// is not taken for the closing of a window still held.
void forget(QPointer<CustomTittleWindowController>& window, bool close) {
  if (CustomTittleWindowController* w = window.data()) {
    window = nullptr;
    if (close) w->closeWindow();
    w->deleteLater();
  }
}

// Drops the picker's pages and window (closing it unless it is closing) and tells every chat view.
void forgetStickerWindow(IMViewController& vc, bool close) {
  vc.giphySetViewController = nullptr;
  vc.stickerSetPageViewController = nullptr;
  forget(vc.stickerGIFWindowController, close);
  platform::NotificationCenter::defaultCenter().post(foundation::kHideStickerSelectorNotification);
}

}  // namespace

void IMViewController::onStickerButton() {
  if (!stickerGIFWindowController) {
    const auto& makePage = inputServices().stickerSetPageViewController;
    if (!makePage) {
      DLogWarn("%s the sticker picker is not available", "onStickerButton");
      return;
    }
    QPointer<IMViewController> weakSelf(this);
    QWidget* page = makePage(*this, [weakSelf](const imrowitems::RowSticker& sticker) {
      if (!weakSelf) return;
      if (inputServices().sendSticker)
        inputServices().sendSticker(*weakSelf, sticker, false);
      else
        DLogWarn("%s sending stickers is not available", "onStickerButton");
    });
    if (!page) return;
    CustomTittleWindowController* window = chatinput::makeStickerWindow(this, page);
    connect(window, &CustomTittleWindowController::didCloseWindow, this, &IMViewController::didCloseWindow);
    connect(window, &CustomTittleWindowController::windowControllerDidResignMain, this,
            &IMViewController::windowControllerDidResignMain);
    stickerSetPageViewController = page;
    stickerGIFWindowController = window;
  }
  chatinput::placeStickerWindow(window(), stickerGIFWindowController, kStickerWindowOffset);
  stickerGIFWindowController->show();
  stickerGIFWindowController->raise();
  stickerGIFWindowController->activateWindow();
  platform::NotificationCenter::defaultCenter().post(foundation::kShowStickerSelectorNotification);
}

void IMViewController::addStickerObserver() {
  removeStickerObserver();
  stickerTokens_ << observe(foundation::kShowStickerSelectorNotification, {},
                            [this](const platform::Notification&) { onStickerSelectorShow(); });
  stickerTokens_ << observe(foundation::kHideStickerSelectorNotification, {},
                            [this](const platform::Notification&) { onStickerSelectorHide(); });
}

void IMViewController::removeStickerObserver() {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const auto token : std::exchange(stickerTokens_, {})) center.removeObserver(token);
}

void IMViewController::onStickerSelectorShow() {
  if (stickerButton) stickerButton->setSelected(true);
}

void IMViewController::onStickerSelectorHide() {
  if (stickerButton) stickerButton->setSelected(false);
}

void IMViewController::didCloseWindow(CustomTittleWindowController* windowController) {
  if (windowController && windowController == stickerGIFWindowController) {
    forgetStickerWindow(*this, false);
    return;
  }
  BaseMessageViewController::didCloseWindow(windowController);
}

void IMViewController::windowControllerDidResignMain(CustomTittleWindowController* windowController) {
  if (!windowController ||
      (windowController != stickerGIFWindowController && windowController != emojiCollectionWindowController))
    return;
  emojiCollectionViewController = nullptr;
  forget(emojiCollectionWindowController, true);
  forgetStickerWindow(*this, true);
}
