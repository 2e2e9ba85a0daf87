// The other send buttons of the group chat view's input bar and the group's parts of the sticker
// window (the capture and file buttons are the base's). The sticker button asks the speaking
// limit first.
#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "ui/chat/ChatInput.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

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

ChatStickerWindow& GroupIMViewController::stickerWindow() {
  if (!stickerWindow_) {
    chatstickers::Parts parts;
    // The window's lower-left corner on the chat window's.
    parts.place = [this](CustomTittleWindowController& window) {
      chatinput::placeStickerWindow(this->window(), &window, 0);
    };
    parts.sendSticker = [this](const imrowitems::RowSticker& sticker) {
      if (later().sendSticker)
        later().sendSticker(*this, sticker, false);
      else
        DLogWarn("%s sending stickers is not available", "onSelectSticker");
    };
    parts.didTapGiphyKey = [this](const QString& gifId) {
      if (later().scheduleMode && later().scheduleMode(*this)) {
        if (later().sendScheduleGIF)
          later().sendScheduleGIF(*this, gifId);
        else
          DLogWarn("%s scheduled messages are not available", "didTapGiphyKey");
        return;
      }
      const GroupInfoPtr group = roomInfo();
      if (gifId.isEmpty() || !group || !group->groupId) return;
      GroupIMManager::instance().sendGIF(gifId, group->groupId);
    };
    // A tapped sticker opens the picker as the button does, speaking limit first.
    parts.onStickerButton = [this] { onStickerButton(); };
    stickerWindow_ = std::make_unique<ChatStickerWindow>(*this, std::move(parts));
  }
  return *stickerWindow_;
}

void GroupIMViewController::onStickerButton() {
  if (!speakLimits_->canSpeak()) {
    speakLimits_->showlimitSpeakingToast();
    return;
  }
  stickerWindow().onStickerButton();
}
