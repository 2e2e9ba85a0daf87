// The sticker picker window the input bar's sticker button opens: one per chat view, placed by the
// chat window, closed when another window is clicked; its opening and going are announced to
// every chat view's sticker button (the compose bar's mark).
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatInput.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/im/IMViewController.h"
#include "ui/im/OneToOneSource.h"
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
    QWidget* page = chatcompose::makeStickerPage(inputServices(), *this);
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

// The picker window is the one-to-one kind's own among the windows a chat view opens.
bool OneToOneSource::kindWindowClosed(CustomTittleWindowController* windowController) {
  if (!windowController || windowController != view_.stickerGIFWindowController) return false;
  forgetStickerWindow(view_, false);
  return true;
}

void IMViewController::windowControllerDidResignMain(CustomTittleWindowController* windowController) {
  if (!windowController ||
      (windowController != stickerGIFWindowController && windowController != emojiCollectionWindowController))
    return;
  emojiCollectionViewController = nullptr;
  forget(emojiCollectionWindowController, true);
  forgetStickerWindow(*this, true);
}
