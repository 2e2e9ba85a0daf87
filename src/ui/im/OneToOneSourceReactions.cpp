// The one-to-one chat's part of the shared reactions: they go to the peer through the one-to-one
// sending manager, which this view then watches for the ones the service never took.
#include <QPointer>

#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewReactions.h"
#include "ui/im/OneToOneSource.h"

bool OneToOneSource::reactionSend(const QJsonObject& payload) {
  const ContactPtr peer = view_.roomInfo ? view_.roomInfo->ownContact : nullptr;
  if (!peer || peer->accountName.isEmpty()) return false;
  PersistentIMManager::instance().sendMessageFeedbackInfo(QStringLiteral(""), peer->accountName, payload);
  view_.reactions().noteSent();
  return true;
}

std::optional<chatreactions::EmojiWindow> OneToOneSource::reactionEmojiWindow() {
  chatreactions::EmojiWindow window;
  window.title = QStringLiteral("");
  window.roomId = view_.roomInfo ? view_.roomInfo->chatRoomId() : std::nullopt;
  chatreactions::bindEmojiHooks(window, view_, IMViewController::later());
  // The emoji window sends by itself: its reaction is watched like the picker's.
  QPointer<IMViewController> weak(&view_);
  window.sent = [weak] {
    if (weak) weak->reactions().noteSent();
  };
  return window;
}

chatreactions::InfoRoom OneToOneSource::reactionInfoRoom() {
  return {view_.roomInfo, nullptr};
}
