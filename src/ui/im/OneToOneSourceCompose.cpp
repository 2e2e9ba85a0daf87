// What the one-to-one chat decides for the compose bar: its send path, Up editing the last own
// message, the peer's typing notice (none to bots), the room's draft, and the quote bar over the
// input (the sticker suggestions stand on it). Pasted files and pictures are confirmed in
// IMViewControllerInputPaste.cpp.
#include <QDateTime>

#include "core/engine/BVSocketServicer.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "ui/chat/ChatDraft.h"
#include "ui/foundation/LayerView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewQuoteEdit.h"
#include "ui/im/OneToOneSource.h"

void OneToOneSource::composeSend() {
  view_.onSendButton();
}

void OneToOneSource::composeEditLastMessage() {
  view_.editLastMessage();
}

void OneToOneSource::composeTyped() {
  const std::shared_ptr<Contact> peer = view_.peerContact();
  if (!peer || peer->isBotAccount()) return;
  const std::optional<qint64> userId = peer->userId;
  chatcompose::withSocketServicer([userId](BVSocketServicer& servicer) { servicer.sendTypingMsgToUserID(userId); });
}

std::optional<QString> OneToOneSource::composeDraftColumn() const {
  if (!view_.roomInfo) return std::nullopt;
  return view_.roomInfo->inputText;
}

void OneToOneSource::composeSaveDraft(const QString& column, const QString& text) {
  if (!view_.roomInfo) return;
  // The room's draft time is the local clock's.
  const auto row = chatdraft::setDraft(*view_.roomInfo, column, QDateTime::currentMSecsSinceEpoch() / 1000.0);
  const std::shared_ptr<Contact> peer = view_.peerContact();
  const QString topic = peer ? IMViewController::draftTopic(*peer) : QString();
  const QString account = LoginManager::instance().loginAccountName();
  const qint64 roomId = row->chatRoomId().value_or(0);
  chatdraft::saveDraft(row, [topic, text, account, roomId] {
    if (!topic.isEmpty()) chatdraft::sync(topic, text, account, false, roomId);
  });
}

std::optional<ConversationSource::ComposeDraftRead> OneToOneSource::composeDraftRead() {
  const ChatRoomPtr room = view_.roomInfo;
  if (!room) return std::nullopt;
  return chatdraft::readOf(room, [this, room] { return view_.roomInfo == room; });
}

void OneToOneSource::composeSelectionChanged() {
  view_.composeBar()->suggestStickers();
}

void OneToOneSource::composeInputAreaMoved() {
  view_.quoteEdit().updateSelectMessageViewPosistion();
}

void OneToOneSource::composeRelayout() {
  view_.layoutChatViews();
}

QWidget* OneToOneSource::composeSuggestionToolbar() {
  return view_.toolbarContentView;
}

QWidget* OneToOneSource::composeBarOverInput() {
  return view_.quoteEdit().selectMessageView();
}
