/*
 * Edits the JSON text of a group's member and bot lists and stores the result in the record and
 * its database row. The edit functions share one pattern: parse the text, take out the matching
 * entry, set the new values, append it and return the new text. The store functions change the
 * record on the calling thread and hand a copy of it to one shared queue for the row write. A
 * reload goes through whichever kind of retained-message servicer the signed-in account has.
 */
#include "core/groupmanage/GroupMemberList.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/ReceivingSeams.h"
#include "core/engine/SocketServicerSeams.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"

namespace groupmembers {

namespace {

const QString kUserId = QStringLiteral("userId");
const QString kUserName = QStringLiteral("userName");
const QString kPosition = QStringLiteral("position");
const QString kBanExpiredTime = QStringLiteral("banExpiredTime");
const QString kName = QStringLiteral("name");

// One queue for both member and bot lists, created on first use; waitForStores relies on every
// write going through it.
const platform::DispatchQueue::Ptr& storeQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.GroupMembers.store"));
  return queue;
}

// Removes and returns the first object that matches. Items that are not objects are skipped and
// stay in place; without a match the result is an empty object, which the callers fill into a new
// entry.
template <typename Match>
QJsonObject takeEntry(QJsonArray& entries, Match matches) {
  for (qsizetype i = 0; i < entries.size(); ++i) {
    if (entries.at(i).isObject() && matches(entries.at(i).toObject())) return entries.takeAt(i).toObject();
  }
  return QJsonObject();
}

QString text(const QJsonArray& entries) {
  return MiscUtil::ObjToString(entries);
}

// Ids may be stored as numbers or as decimal text: for 42 both 42 and "42" match, while "42a" does
// not. Integers are compared through toInteger first, because a double cannot hold every value
// above 2^53 exactly.
bool sameNumber(const QJsonValue& value, qint64 number) {
  if (value.isDouble()) return value.toInteger(-1) == number || platform::checkedInt64(value.toDouble()) == number;
  if (value.isString()) {
    bool ok = false;
    const qint64 parsed = value.toString().toLongLong(&ok);
    return ok && parsed == number;
  }
  return false;
}

}  // namespace

QJsonArray memberArray(const QString& memberList) {
  const QJsonDocument document = QJsonDocument::fromJson(memberList.toUtf8());
  return document.isArray() ? document.array() : QJsonArray();
}

QString withPosition(const QString& memberList, qint64 userId, int position) {
  QJsonArray entries = memberArray(memberList);
  QJsonObject entry = takeEntry(entries, [&](const QJsonObject& m) { return sameNumber(m.value(kUserId), userId); });
  // Written again even after a match, so an id stored as the text "42" becomes the number 42, and
  // a new entry gets its id.
  entry.insert(kUserId, userId);
  entry.insert(kPosition, position);
  entries.append(entry);
  return text(entries);
}

// Names are compared exactly, including case. The other fields of the entry are kept, so a ban
// does not lose the member's position.
QString withBanExpiredTime(const QString& memberList, const QString& userName, qint64 banExpiredTime) {
  QJsonArray entries = memberArray(memberList);
  QJsonObject entry =
      takeEntry(entries, [&](const QJsonObject& m) { return m.value(kUserName).toString() == userName; });
  entry.insert(kUserName, userName);
  entry.insert(kBanExpiredTime, banExpiredTime);
  entries.append(entry);
  return text(entries);
}

QString withBotPosition(const QString& botIds, const QString& botName, int position) {
  QJsonArray entries = memberArray(botIds);
  QJsonObject entry = takeEntry(entries, [&](const QJsonObject& m) { return m.value(kName).toString() == botName; });
  entry.insert(kName, botName);
  entry.insert(kPosition, position);
  entries.append(entry);
  return text(entries);
}

// The first entry with the name decides. A missing entry or an unreadable time counts as not
// banned, so 9999 gives true and 0 gives false.
bool isBannedMember(const GroupInfo& group, const QString& userName) {
  for (const QJsonValue& value : memberArray(group.memberList)) {
    const QJsonObject entry = value.toObject();
    if (entry.value(kUserName).toString() != userName) continue;
    return platform::checkedInt64(entry.value(kBanExpiredTime)).value_or(0) > 0;
  }
  return false;
}

void storeMemberList(const std::shared_ptr<GroupInfo>& group, const QString& memberList) {
  if (!group) return;
  group->memberList = memberList;
  // The parsed members are built again from the new text.
  group->memberListDict.reset();
  group->memberContactArray.reset();
  // The queue writes from its own copy, so later changes to the shared record cannot race with the
  // write.
  const auto row = std::make_shared<GroupInfo>(*group);
  storeQueue()->async([row] { row->updateMemberList(); });
}

void storeBotIds(const std::shared_ptr<GroupInfo>& group, const QString& botIds) {
  if (!group) return;
  group->bot_ids = botIds;
  group->botListDict.reset();
  group->botContactArray.reset();
  const auto row = std::make_shared<GroupInfo>(*group);
  // Read before queueing, so the row goes to the account that was signed in when the change was
  // made.
  const QString account = LoginManager::instance().loginAccountName();
  storeQueue()->async([row, account] {
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    // Without a database queue the row is left as it was, while the record in memory keeps the new
    // list.
    if (!queue) return;
    queue->inDatabase([&](database::Connection& db) { row->updateBotIDSWithDB(db); });
  });
}

void reloadMemberList(const std::shared_ptr<GroupInfo>& group) {
  if (!group) return;
  const auto servicer = DNMRIMSystem::defaultIMSystem().getRetainMessageServicerWithAccountName(
      LoginManager::instance().loginAccountName());
  // The servicer comes in two kinds with separate interfaces, so each is tried in turn; a null
  // servicer fails both casts and ends in the log line.
  if (const auto requests = std::dynamic_pointer_cast<engine::RetainedMessageRequests>(servicer)) {
    requests->getChatRoomMemberListAndUpdateByObject(group);
  } else if (const auto socket = std::dynamic_pointer_cast<engine::SocketRetainedMessages>(servicer)) {
    socket->getChatRoomMemberListAndUpdateByObject(group);
  } else {
    DLogDebug("group members: no retained-message servicer to reload group %@", group->groupId.value_or(-1));
  }
}

void waitForStores() {
  // The empty block gets its turn after the writes queued before it, so its return means they are
  // done.
  storeQueue()->sync([] {});
}

}  // namespace groupmembers
