// The other send buttons of the group chat view's input bar: the sticker picker (the capture and
// file buttons are the base's). Each asks the speaking limit first.
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/group/GroupIMViewController.h"

namespace {

// Drops the picker's page and window (closing it unless it is closing) and tells every chat view;
// dropped first, so its closing is not taken for the closing of a window still held.
void forgetStickerWindow(GroupIMViewController& vc, bool close) {
  vc.stickerSetPageViewController = nullptr;
  if (CustomTittleWindowController* window = vc.stickerGIFWindowController.data()) {
    vc.stickerGIFWindowController = nullptr;
    if (close) window->closeWindow();
    window->deleteLater();
  }
  platform::NotificationCenter::defaultCenter().post(foundation::kHideStickerSelectorNotification);
}

}  // namespace

void GroupIMViewController::connectInputBarButtons() {
  const auto connectOnce = [this](BoardCursorButton* button, auto action) {
    if (!button || button->property("groupInputConnected").toBool()) return;
    button->setProperty("groupInputConnected", true);
    connect(button, &CursorButton::clicked, this, action);
  };
  connectOnce(stickerButton, &GroupIMViewController::onStickerButton);
  connectOnce(fileButton, &GroupIMViewController::fileBtnAction);
  connectOnce(captureButton, [this] { screenCapture().onCaptureButton(); });
  connectOnce(captureMoreButton, [this] { screenCapture().onCaptureMoreButton(); });
  connectOnce(contactInfoButton, &GroupIMViewController::onContactInfoButton);
}

// ---- stickers ----

void GroupIMViewController::onStickerButton() {
  if (!speakLimits_->canSpeak()) {
    speakLimits_->showlimitSpeakingToast();
    return;
  }
  if (!stickerGIFWindowController) {
    QWidget* page = chatcompose::makeStickerPage(later(), *this);
    if (!page) return;
    CustomTittleWindowController* picker = chatinput::makeStickerWindow(this, page);
    connect(picker, &CustomTittleWindowController::didCloseWindow, this, [this](CustomTittleWindowController* w) {
      if (w && w == stickerGIFWindowController) forgetStickerWindow(*this, false);
    });
    connect(picker, &CustomTittleWindowController::windowControllerDidResignMain, this,
            [this](CustomTittleWindowController* w) {
              if (w && w == stickerGIFWindowController) forgetStickerWindow(*this, true);
            });
    stickerSetPageViewController = page;
    stickerGIFWindowController = picker;
  }
  // The picker's lower-left corner on the chat window's.
  chatinput::placeStickerWindow(window(), stickerGIFWindowController, 0);
  stickerGIFWindowController->show();
  stickerGIFWindowController->raise();
  stickerGIFWindowController->activateWindow();
  platform::NotificationCenter::defaultCenter().post(foundation::kShowStickerSelectorNotification);
}
