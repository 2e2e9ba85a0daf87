// TEMPORARY: stand-ins so the view links while its parts are written. Deleted before landing.
#include "ui/broadcast/BroadcastInputTools.h"
#include "ui/broadcast/BroadcastSend.h"

// ---- BroadcastSend (helper A) ----
BroadcastSend::BroadcastSend(BroadcastIMViewController& view) : view_(view) {}
BroadcastSend::~BroadcastSend() = default;
void BroadcastSend::install() {}
void BroadcastSend::removeStickerObserver() {}
void BroadcastSend::didPressSendButton() {}
void BroadcastSend::finishSendMessage() {}
void BroadcastSend::showAndSend(const BroadcastChatPtr&, bool) {}
void BroadcastSend::fileBtnAction() {}
void BroadcastSend::onCaptureButton() {}
void BroadcastSend::onStickerButton() {}
void BroadcastSend::onGlobalDragStart() {}
void BroadcastSend::onGlobalDragEnd() {}
void BroadcastSend::sendFileURLs(const QList<QUrl>&) {}
// Reports no custom font whatever was set before, since setCustomStyleFont() below keeps nothing.
std::optional<QFont> BroadcastSend::customStyleFont() const {
  return std::nullopt;
}
// The argument is not stored, so a caller cannot read it back through customStyleFont().
void BroadcastSend::setCustomStyleFont(const std::optional<QFont>&) {}

// ---- BroadcastInputTools (helper A) ----
BroadcastInputTools::BroadcastInputTools(BroadcastIMViewController& view) : view_(view) {}
BroadcastInputTools::~BroadcastInputTools() = default;
void BroadcastInputTools::install() {}
void BroadcastInputTools::updateTextContentViewLayout(double) {}
// The answer is true on every call, so Esc may close the room at the first press and no
// suggestions are hidden before that.
bool BroadcastInputTools::checkShouldCloseChatRoomByESC() {
  return true;
}
// The window is not looked at, so null gives false like any other argument, and no state changes
// here.
bool BroadcastInputTools::didCloseWindow(CustomTittleWindowController*) {
  return false;
}
void BroadcastInputTools::closeStickerWindow() {}
void BroadcastInputTools::onContactInfoButton() {}
