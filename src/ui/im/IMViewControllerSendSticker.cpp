// The one-to-one view's parts of its sticker window: the window sits a little inside the chat
// window's lower-left corner, and a picked sticker or GIF goes to the peer.
#include "core/foundation/Log.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/chat/ChatInput.h"
#include "ui/im/IMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The window's lower-left corner lies this far right of and above the chat window's.
constexpr int kStickerWindowOffset = 10;

}  // namespace

ChatStickerWindow& IMViewController::stickerWindow() {
  if (!stickerWindow_) {
    chatstickers::Parts parts;
    parts.place = [this](CustomTittleWindowController& window) {
      chatinput::placeStickerWindow(this->window(), &window, kStickerWindowOffset);
    };
    parts.sendSticker = [this](const imrowitems::RowSticker& sticker) {
      if (inputServices().sendSticker)
        inputServices().sendSticker(*this, sticker, false);
      else
        DLogWarn("%s sending stickers is not available", "onSelectSticker");
    };
    parts.didTapGiphyKey = [this](const QString& gifId) {
      if (scheduleMode) {
        if (inputServices().sendScheduleGIF)
          inputServices().sendScheduleGIF(*this, gifId);
        else
          DLogWarn("%s scheduled messages are not available", "didTapGiphyKey");
        return;
      }
      const std::shared_ptr<Contact> peer = peerContact();
      if (gifId.isEmpty() || !peer) return;
      PersistentIMManager::instance().sendGIF(gifId, peer->accountName);
    };
    stickerWindow_ = std::make_unique<ChatStickerWindow>(*this, std::move(parts));
  }
  return *stickerWindow_;
}

void IMViewController::onStickerButton() {
  stickerWindow().onStickerButton();
}
