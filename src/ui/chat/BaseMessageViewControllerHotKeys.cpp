// The hot keys of every chat view: what each key opens is the kind's (its source's), and a kind
// that takes no hot keys opens nothing. A chat in a window of its own reads its keys here too.
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatComposeBar.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/chat/ChatShortcuts.h"

namespace {

ConversationSource* hotKeySource(BaseMessageViewController& view) {
  ConversationSource* conversation = view.source();
  return conversation && conversation->frameTakesHotKeys() ? conversation : nullptr;
}

}  // namespace

void BaseMessageViewController::onShortCutPressed(const platform::Notification& notification) {
  chatshortcuts::handle(this, notification,
                        {[this] { openChatroomSearchByHotKey(); }, [this] { openChatroomSearchMemberByHotKey(); },
                         [this] { openKanbanByHotKey(); }, [this] { openScreenShotByHotKey(); },
                         [this] { openEditLastTextHotKey(); }, [this] { return checkShouldCloseChatRoomByESC(); }});
}

void BaseMessageViewController::openSendFileByHotKey() {
  if (ConversationSource* conversation = hotKeySource(*this)) conversation->composeOpenFiles();
}

void BaseMessageViewController::openScreenShotByHotKey() {
  if (hotKeySource(*this)) screenCapture().onCaptureButton();
}

void BaseMessageViewController::openStickerByHotKey() {
  ChatComposeBar* bar = composeBar();
  if (bar && hotKeySource(*this)) bar->onStickerButton();
}

void BaseMessageViewController::openSettingByHotKey() {
  if (ConversationSource* conversation = hotKeySource(*this)) conversation->frameOpenSettings();
}

void BaseMessageViewController::openChatroomSearchByHotKey() {
  if (ConversationSource* conversation = hotKeySource(*this)) conversation->frameOpenSearch(false);
}

void BaseMessageViewController::openChatroomSearchMemberByHotKey() {
  if (ConversationSource* conversation = hotKeySource(*this)) conversation->frameOpenSearch(true);
}

void BaseMessageViewController::openKanbanByHotKey() {
  if (ConversationSource* conversation = hotKeySource(*this)) conversation->clickKanbanBoard();
}

void BaseMessageViewController::openEditLastTextHotKey() {
  ConversationSource* conversation = hotKeySource(*this);
  // Only an empty input edits the last message; typed text keeps the arrow for itself.
  const ChatComposeBar* bar = composeBar();
  if (!conversation || !bar || !bar->inputText().isEmpty()) return;
  conversation->composeEditLastMessage();
}
