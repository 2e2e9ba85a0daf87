// The one-to-one view's parts of its sticker window: the window sits a little inside the chat
// window's lower-left corner, and a picked sticker goes to the peer.
#include "core/foundation/Log.h"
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
    stickerWindow_ = std::make_unique<ChatStickerWindow>(*this, std::move(parts));
  }
  return *stickerWindow_;
}

void IMViewController::onStickerButton() {
  stickerWindow().onStickerButton();
}
