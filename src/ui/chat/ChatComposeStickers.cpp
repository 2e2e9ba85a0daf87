// The compose bar's input modes and windows: the one sticker and GIF window of the view whatever
// the kind (the kind says where it goes and sends what is chosen there), and the kind's schedule
// mode the bar keeps.
#include <QPoint>

#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/chat/ConversationSource.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/shell/CustomTittleWindowController.h"

ChatStickerWindow& ChatComposeBar::stickerWindow() {
  if (!stickerWindow_) {
    chatstickers::Parts parts;
    // The callbacks look up the source when they run, not now, so a view whose source changes
    // later still sends through the current one.
    parts.place = [this](CustomTittleWindowController& window) { placeStickerWindow(window); };
    parts.sendSticker = [this](const imrowitems::RowSticker& sticker) {
      if (ConversationSource* kind = source()) kind->composeSendSticker(sticker);
    };
    parts.didTapGiphyKey = [this](const QString& gifId) {
      if (ConversationSource* kind = source()) kind->composeSendGIF(gifId);
    };
    // Goes through the bar's method rather than the window's own, so composeMaySend is asked here
    // too.
    parts.onStickerButton = [this] { onStickerButton(); };
    parts.forgotten = [this] {
      if (ConversationSource* kind = source()) kind->composeStickerWindowGone();
    };
    stickerWindow_ = std::make_unique<ChatStickerWindow>(view_, std::move(parts));
  }
  return *stickerWindow_;
}

bool ChatComposeBar::onStickerButton() {
  ConversationSource* kind = source();
  // With no source there is no send rule to ask, and the window may still open.
  if (kind && !kind->composeMaySend()) return false;
  if (!stickerWindow().onStickerButton()) return false;
  if (kind) kind->composeStickerWindowShown();
  return true;
}

void ChatComposeBar::closeStickerWindow() {
  // Tests the pointer instead of calling stickerWindow(), which would make a window just to close
  // it.
  if (stickerWindow_) stickerWindow_->close();
}

chatschedule::ChatScheduleMode* ChatComposeBar::scheduleMode() const {
  // The cast holds because keepScheduleMode is the one writer; the QPointer turns null when the
  // mode is destroyed.
  return static_cast<chatschedule::ChatScheduleMode*>(scheduleMode_.data());
}

void ChatComposeBar::keepScheduleMode(chatschedule::ChatScheduleMode* mode) {
  scheduleMode_ = mode;
}

void ChatComposeBar::placeStickerWindow(CustomTittleWindowController& window) {
  const ConversationSource* kind = source();
  const chatframe::FramePlan plan = kind ? kind->framePlan() : chatframe::FramePlan{};
  chatinput::placeStickerWindow(view_.window(), &window, plan.stickerWindowInset);
  if (!plan.stickerWindowFollowsButton) return;
  const int buttonX = state_.stickerButton ? state_.stickerButton->mapTo(&view_, QPoint(0, 0)).x() : 0;
  const int x = chatinput::stickerPickerX(buttonX, chatinput::kStickerPageWidth, view_.width());
  // Replaces the horizontal position alone: x is worked out in the view's coordinates and mapped
  // to the screen, while y stays as the placement above left it.
  window.move(view_.mapToGlobal(QPoint(x, 0)).x(), window.y());
}
