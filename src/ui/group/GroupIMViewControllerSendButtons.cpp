// The other send buttons of the group chat view's input bar: the sticker picker, the file panel
// and the screen capture with its "more" menu. Each asks the speaking limit first.
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatInput.h"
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
  const auto connectOnce = [this](BoardCursorButton* button, void (GroupIMViewController::*action)()) {
    if (!button || button->property("groupInputConnected").toBool()) return;
    button->setProperty("groupInputConnected", true);
    connect(button, &CursorButton::clicked, this, action);
  };
  connectOnce(stickerButton, &GroupIMViewController::onStickerButton);
  connectOnce(fileButton, &GroupIMViewController::fileBtnAction);
  connectOnce(captureButton, &GroupIMViewController::onCaptureButton);
  connectOnce(captureMoreButton, &GroupIMViewController::onCaptureMoreButton);
  connectOnce(contactInfoButton, &GroupIMViewController::onContactInfoButton);
}

void GroupIMViewController::addStickerObserver() {
  removeStickerObserver();
  stickerTokens_ << observe(foundation::kShowStickerSelectorNotification,
                            [this](const platform::Notification&) { onStickerSelectorShow(); });
  stickerTokens_ << observe(foundation::kHideStickerSelectorNotification,
                            [this](const platform::Notification&) { onStickerSelectorHide(); });
}

void GroupIMViewController::removeStickerObserver() {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const Token token : std::exchange(stickerTokens_, {})) center.removeObserver(token);
}

// ---- stickers ----

void GroupIMViewController::onStickerButton() {
  if (!speakLimits_->canSpeak()) {
    speakLimits_->showlimitSpeakingToast();
    return;
  }
  if (!stickerGIFWindowController) {
    const auto& makePage = later().stickerSetPageViewController;
    if (!makePage) {
      DLogWarn("%s the sticker picker is not available", "onStickerButton");
      return;
    }
    QPointer<GroupIMViewController> weakSelf(this);
    QWidget* page = makePage(*this, [weakSelf](const imrowitems::RowSticker& sticker) {
      if (!weakSelf) return;
      if (later().sendSticker)
        later().sendSticker(*weakSelf, sticker, false);
      else
        DLogWarn("%s sending stickers is not available", "onStickerButton");
    });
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

void GroupIMViewController::onStickerSelectorShow() {
  if (stickerButton) stickerButton->setSelected(true);
}

void GroupIMViewController::onStickerSelectorHide() {
  if (stickerButton) stickerButton->setSelected(false);
}

// ---- files ----

void GroupIMViewController::fileBtnAction() {
  if (!speakLimits_->canSpeak()) {
    speakLimits_->showlimitSpeakingToast();
    return;
  }
  QPointer<GroupIMViewController> weakSelf(this);
  chatinput::openFilePanel(this, openPanel, [weakSelf](const QList<QUrl>& urls) {
    if (!weakSelf || urls.isEmpty()) return;
    weakSelf->checkFileTypeAndSendURLs(urls, {});
  });
}

// ---- screen capture ----

void GroupIMViewController::onCaptureButton() {
  if (!speakLimits_->canSpeak()) {
    speakLimits_->showlimitSpeakingToast();
    return;
  }
  if (haveScreenRecordingPermission())
    startCaptureScreen();
  else
    showPermissionWarningMessage();
}

void GroupIMViewController::startCaptureScreen() {
  QPointer<GroupIMViewController> weakSelf(this);
  captureRegionWithCallBack([weakSelf](const QImage& image) {
    if (!weakSelf || image.isNull() || !weakSelf->roomInfo_ || !weakSelf->roomInfo_->groupId) return;
    // Captures go out at once, schedule mode or not.
    sendCalls().sendPhoto(image, *weakSelf->roomInfo_->groupId);
  });
}

void GroupIMViewController::onCaptureMoreButton() {
  chatinput::showCaptureMoreMenu(*this);
}
