// Post notices (a post added, shared or commented on, sent to a contact as kinds 700 to 702) and
// the expiry times of read read-to-delete messages sent to the service.
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>

#include "core/api/calls/MessageCalls.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/posts/PostMessageInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"

namespace {

using foundation::kTypePostAdded;
using foundation::kTypePostCommented;
using foundation::kTypePostShared;

// Notices have no file to upload, so their rows start at this status instead of the 0 used for
// photos and files.
constexpr int kStatusSending = 1;

// Stores, shows and publishes one notice; runs on the immediate queue.
void sendPostNotice(PersistentIMManager& manager, const char* operation, int kind, const QString& receiver,
                    const std::function<std::optional<QJsonObject>()>& payloadOf) {
  const PersistentIMManager::ChatRoomPtr room = manager.getChatroomFromCacheOrDBByName(receiver);
  // The payload is built on the immediate queue before a row exists, so a notice that cannot be
  // turned into a dictionary leaves nothing in the chat.
  const std::optional<QJsonObject> payload = payloadOf();
  if (!payload) {
    DLogWarn("%s error postMessageInfo to dict nil", operation);
    return;
  }
  // Notices never burn, whatever the contact's read-to-delete setting.
  const ChatPtr row = manager.createChatWithMediaInfo(*payload, kStatusSending, kind, room, true);
  // Publishing and the room's last message need a stored row, so one without an id stops here.
  if (!row || !row->chatId()) return;
  room->updateLastMessageID(row);
  MessageHooks::postMessageUpdateNotification(row, 0);
  // The notice goes out through the general publishing call and not through the media kinds, after
  // the row has been announced to the interface.
  manager.publishChatToServer(row, room->chatRoomId(), false);
}

}  // namespace

void PersistentIMManager::sendPostAddMessage(const std::shared_ptr<PostMessageInfo>& info, const QString& accountName) {
  if (!info) {
    DLogWarn("%s error postMessageInfo nil", "sendPostAddMessage");
    return;
  }
  // The lambda shares ownership of the info, so it outlives the caller's own pointer. Changes made
  // to it before the queue reaches this work would show up in the payload.
  immediateQueue_->async([this, info, accountName] {
    sendPostNotice(*this, "sendPostAddMessage", kTypePostAdded, accountName, [info] { return info->toAddPostDict(); });
  });
}

void PersistentIMManager::sendPostShareMessage(const std::shared_ptr<PostMessageInfo>& info,
                                               const QString& accountName) {
  if (!info) {
    DLogWarn("%s error postMessageInfo nil", "sendPostShareMessage");
    return;
  }
  immediateQueue_->async([this, info, accountName] {
    // The operation name serves the failure log alone; the kind and the dictionary method are what
    // set a share apart from an added post.
    sendPostNotice(*this, "sendPostShareMessage", kTypePostShared, accountName,
                   [info] { return info->toSharePostDict(); });
  });
}

void PersistentIMManager::sendPostCommentMessage(const std::shared_ptr<PostMessageCommentInfo>& info,
                                                 const QString& accountName) {
  if (!info) {
    DLogWarn("%s error postMessageCommentInfo nil", "sendPostCommentMessage");
    return;
  }
  // A comment has its own info type with a single dictionary form, which the callback hides from
  // sendPostNotice.
  immediateQueue_->async([this, info, accountName] {
    sendPostNotice(*this, "sendPostCommentMessage", kTypePostCommented, accountName, [info] { return info->toDict(); });
  });
}

void PersistentIMManager::batchUpdateTTLWithTopic(const QString& topic, const QList<ChatPtr>& rows) {
  QVariantList ttlList;
  for (const ChatPtr& row : rows) {
    // Null rows are skipped, so the list can be shorter than the input.
    if (!row) continue;
    QVariantMap entry;
    // A row lacking an id or a due date still gets its entry, with an invalid QVariant in that
    // place. A due date of 100.75 seconds is floored to 100 and sent as 100000 milliseconds.
    entry.insert(QStringLiteral("globalId"), row->global_id ? QVariant(*row->global_id) : QVariant());
    // Whole seconds, then milliseconds: the service keeps expiries to the second.
    entry.insert(QStringLiteral("expirationTimestamp"),
                 row->dueDate ? QVariant(std::floor(*row->dueDate) * 1000.0) : QVariant());
    ttlList << entry;
  }
  // With no entries, whether the input was empty or held nothing but null rows, no request is
  // made.
  if (ttlList.isEmpty()) return;

  LoginManager& login = LoginManager::instance();
  api::MessageCalls::instance().message_setMessageTTLWithUserName(
      login.loginAccountName(), login.token(), topic, ttlList,
      [](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const QJsonObject reply = data.object();
        const qint64 status = api::replyStatus(data.json);  // whole: 2^32 + 1 is no success
        // Success needs both no transport error and a status of exactly 1. Other outcomes are
        // logged and go no further, and since the callback captures nothing, it does not depend on
        // this manager still existing.
        if (!error && status == 1) return;
        DLogWarn("batchUpdateTTLWithTopic status:%d message:%@ ", status,
                 reply.value(QStringLiteral("message")).toString());
      });
}
