#pragma once
// What the parts of the anonymous group service share: the signed-in identity of a call, reply
// reading, database writes off the GUI thread and the retained-message reloads.
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/api/ApiTypes.h"

class GroupInfo;
namespace database {
class Connection;
}

namespace anongroup {

// The signed-in account at the moment of a call.
struct Session {
  QString accountName;
  qint64 userId = 0;
  QString token;

  QString userIdText() const { return QString::number(userId); }
};
Session currentSession();

// The reply's integer "status"; none when the reply has no number there.
std::optional<qint64> statusOf(const api::ReplyData& data);

// Runs `block` on the account's write queue from a background queue (never the GUI thread),
// then `after` on the GUI thread. False from the block is logged.
void writeInDatabase(const QString& accountName, std::function<void(database::Connection& db)> block,
                     std::function<void()> after = {});
// The same, waiting on the calling (background) queue.
void writeInDatabaseNow(const QString& accountName, const std::function<void(database::Connection& db)>& block);

// Asks the account's retained-message servicer to reload the group's data, or its members;
// logged and nothing when it does not run.
void reloadGroup(const QString& accountName, const std::shared_ptr<GroupInfo>& group);
void reloadMembers(const QString& accountName, const std::shared_ptr<GroupInfo>& group);
// Has the servicer apply a new delete time to the group's stored messages.
void redateGroupMessages(const QString& accountName, qint64 groupId, qint64 seconds);

// Posts "localNotificationProcess" {"group": id} (GUI thread).
void postOpenGroup(qint64 groupId);

}  // namespace anongroup
