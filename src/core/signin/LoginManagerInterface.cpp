// The session manager's services for the interface of other subsystems.
#include <QJsonDocument>

#include "core/api/calls/FileServerCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Error.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "platform/Numbers.h"

// Turns a call's failure code into the text for the user. The reachability test runs first, so a
// code it accepts gets the server text whatever the switch says. PasswordLoginModel's password
// reset passes server states here too; a state without a case ends in the unknown-error text with
// its number filled in.
QString LoginManager::getErrorMsgFromState(qint64 code) {
  if (platform::urlerror::isServiceUnreachable(code))
    return foundation::localized(foundation::textkey::kServerUnavailable);
  switch (code) {
    case -1009:
      return foundation::localized(foundation::textkey::kNoNetwork);
    case -1004:
      return foundation::localized(foundation::textkey::kServerUnavailable);
    case -599:
      return foundation::localized(foundation::textkey::kTimeout);
    default:
      // The unknown-error text is a format taking the code.
      return platform::stringWithFormat(foundation::localized(foundation::textkey::kUnknownError),
                                        static_cast<int>(code));
  }
}

// Routes notification data by its type: 2 posts an official-account chat, 1 posts a group or a
// contact's chat, and other data is dropped. Lookups run on the global queue and posts on the main
// queue, after the lookup they depend on.
void LoginManager::viewcontrollerActionFromNotificationData(const QVariantMap& data) {
  if (data.isEmpty()) return;
  const QString sender = data.value(QStringLiteral("sender")).toString();
  const std::optional<qint64> type = platform::checkedInt64(data.value(QStringLiteral("type")));
  const QString notification = foundation::kLocalNotificationProcessNotification;
  // An empty optional equals no number, so a missing or unreadable type fails here and then
  // returns at the test for 1.
  if (type == 2) {
    platform::DispatchQueue::global()->async([sender, notification] {
      Contact::autoAddContact(sender);
      platform::DispatchQueue::main()->async([sender, notification] {
        platform::NotificationCenter::defaultCenter().post(
            notification, QVariant(), QVariantMap{{QStringLiteral("officialAccountChat"), sender}});
      });
    });
    return;
  }
  if (type != 1) return;
  const QString groupPrefix = QStringLiteral("chatroom#");
  if (sender.startsWith(groupPrefix)) {
    bool ok = false;
    // What follows the nine-character prefix must be a whole number: "chatroom#42" gives 42, while
    // "chatroom#4x" clears ok and opens nothing.
    const qint64 groupId = sender.mid(groupPrefix.size()).toLongLong(&ok);
    if (!ok) return;
    // The group is looked up off the main thread, which never waits for the database.
    platform::DispatchQueue::global()->async([groupId, notification] {
      // When the lookup finds no group, nothing is posted and no chat opens.
      if (!GroupInfo::readByGroupID(groupId)) return;
      platform::DispatchQueue::main()->async([groupId, notification] {
        platform::NotificationCenter::defaultCenter().post(notification, QVariant(),
                                                           QVariantMap{{QStringLiteral("group"), groupId}});
      });
    });
    return;
  }
  // The contact and its room are made off the main thread (the database may be busy); the chat
  // opens once they exist.
  platform::DispatchQueue::global()->async([sender, notification] {
    Contact::autoAddContact(sender);
    // Bots have rooms of their own kind.
    const qint64 roomType = sender.startsWith(QLatin1Char('@')) ? 3 : 0;
    if (const auto queue = DataBaseManager::instance().getDBQueue()) {
      // Lookup and creation share one block and one connection; a room already there for this name
      // and type is kept.
      queue->inDatabase([&](database::Connection& db) {
        if (!ChatRoom::readByAccountName(sender, roomType, db)) ChatRoom::initWithAccount(sender, roomType, db);
      });
    }
    platform::DispatchQueue::main()->async([sender, notification] {
      platform::NotificationCenter::defaultCenter().post(notification, QVariant(),
                                                         QVariantMap{{QStringLiteral("chat"), sender}});
    });
  });
}

// Sends feedback and hands back the upload task. The completion gets one code, taken from as far
// as the call got: the transport error, else an HTTP status of 400 or more, else the status in the
// reply. Only the last case can carry a reply.
std::shared_ptr<api::UploadTask> LoginManager::sendFeedbackToServer(const QString& subject, const QString& comment,
                                                                    const QList<api::FeedbackAttachment>& attachments,
                                                                    const std::function<void(qint64, qint64)>& progress,
                                                                    FeedbackCompletion completion) {
  return api::FileServerCalls::instance().file_sendFeedbackToServer(
      loginAccountName(), token(), subject, comment, attachments, progress,
      [completion = std::move(completion)](const api::ReplyData& data, const api::HttpResponse& response,
                                           const std::optional<platform::Error>& error) {
        qint64 code = 0;
        std::optional<QJsonObject> reply;
        if (error) {
          code = error->code;
        } else if (response.statusCode >= 400) {
          code = response.statusCode;
        } else {
          // The reply may come parsed or as raw bytes; both end up as the same kind of object.
          // Bytes that hold no JSON object leave the reply empty.
          if (data.isObject()) {
            reply = data.object();
          } else if (data.bytes) {
            const QJsonDocument parsed = QJsonDocument::fromJson(*data.bytes);
            if (parsed.isObject()) reply = parsed.object();
          }
          // Without an object the code is 0: HTTP 200 with an HTML body ends as (0, none), while
          // HTTP 413 ended as (413, none) above.
          code = reply ? api::replyStatus(*reply) : 0;
        }
        if (completion) completion(code, reply);
      });
}

void LoginManager::uploadChatRoomPhoto(const QByteArray& data, bool /*isAsync*/, qint64 chatRoomID,
                                       UploadCompletion completion) {
  api::FileServerCalls::instance().file_uploadChatRoomPhoto(data, loginAccountName(), token(), chatRoomID,
                                                            std::move(completion));
}

void LoginManager::setHaveNewVersionInStore(bool value) {
  // Setting the value already held returns here, so repeating it posts no further badge update.
  if (haveNewVersionInStore_.load() == value) return;
  platform::NotificationCenter::defaultCenter().post(foundation::kUpdateTabbarAppIconBadgeNotification);
  haveNewVersionInStore_.store(value);
}
