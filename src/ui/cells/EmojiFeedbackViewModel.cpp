/*
 * Hands a reaction payload to the group manager directly, or to the one-to-one manager after a
 * room lookup on a background queue.
 */
#include "ui/cells/EmojiFeedbackViewModel.h"

#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "platform/DispatchQueue.h"

void EmojiFeedbackViewModel::sendEmojiFeedback(bool isGroup, std::optional<qint64> chatRoomID,
                                               const QJsonObject& payload) {
  if (isGroup) {
    GroupIMManager::instance().sendMessageFeedbackInfo(QStringLiteral(""), chatRoomID, payload);
  } else {
    // Reading the room is a database read: never on the GUI thread.
    platform::DispatchQueue::global()->async([chatRoomID, payload] {
      // The block works on its own copies and never touches this object, so the view model may be
      // gone when it runs.
      const ChatRoomPtr room = ChatRoom::readByID(chatRoomID);
      // The contact's account name is the address to send to, so without it there is nothing to
      // do.
      if (!room || !room->ownContact) {
        DLogWarn("emoji reaction not sent: room %lld has no contact", chatRoomID.value_or(0));
        return;
      }
      PersistentIMManager::instance().sendMessageFeedbackInfo(QStringLiteral(""), room->ownContact->accountName,
                                                              payload);
    });
  }
  if (onSendEmojiFeedbackEnd) onSendEmojiFeedbackEnd();
}
