// Shared pieces of the media and notice payload handlers.
#include "core/receiving/ReceiveServicerMediaSupport.h"

#include <mutex>

#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MiscUtil.h"
#include "platform/Format.h"

namespace receiving::media {

namespace {
// The placeholders are filled by platform::stringWithFormat: group 42 gives
// "chatroom/42/MessageBox" and sender "ann" gives "user/ann/MessageBox".
const char* const kGroupTopicFormat = "chatroom/%lu/MessageBox";
const char* const kUserTopicFormat = "user/%@/MessageBox";
const QString kForwardFrom = QStringLiteral("forward_from");
const QString kForwardFromDisplayName = QStringLiteral("forward_from_display_name");
const QString kAnonymousForwarder = QStringLiteral("*");
constexpr qint64 kAnonymousGroupType = 1;
}  // namespace

// Values 1 and 2 select the first two keys and any other value the third. When chat is null, group
// is dereferenced without a test, here and in the update methods below, so a caller must have a
// record holding one of the two.
QString RowRecord::scheduleFileKey(int which) const {
  if (chat) return which == 1 ? chat->scheduleFileKey1 : which == 2 ? chat->scheduleFileKey2 : chat->scheduleFileKey3;
  return which == 1 ? group->scheduleFileKey1 : which == 2 ? group->scheduleFileKey2 : group->scheduleFileKey3;
}
void RowRecord::updateReadCount(database::Connection& db) const {
  chat ? chat->updateReadCountWithDB(db) : group->updateReadCountWithDB(db);
}
void RowRecord::updateSendStatusAndTextAndShow(database::Connection& db) const {
  chat ? chat->updateSendStatusAndTextAndShowWithDB(db) : group->updateSendStatusAndTextAndShowWithDB(db);
}
void RowRecord::updateSendStatusAndText(database::Connection& db) const {
  chat ? chat->updateSendStatusAndTextWithDB(db) : group->updateSendStatusAndTextWithDB(db);
}
void RowRecord::updateSendStatusAndShow(database::Connection& db) const {
  chat ? chat->updateSendStatusAndShowWithDB(db) : group->updateSendStatusAndShowWithDB(db);
}

// An unset chatroom id is written as 0, giving "chatroom/0/MessageBox".
QString groupTopic(const MessageProtocol& row) {
  return platform::stringWithFormat(kGroupTopicFormat, static_cast<qint64>(row.chatroomId.value_or(0)));
}
QString userTopic(const MessageProtocol& row) {
  return platform::stringWithFormat(kUserTopicFormat, row.sender);
}

// Without a web servicer for the account nothing can be looked up, and the message counts as
// unread.
bool readOnOtherDevice(const QString& accountName, const MessageProtocol& row, const QString& topic) {
  const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(accountName);
  if (!web) return false;
  // The server's time is preferred; the row's own time is used only when that is unset.
  const std::optional<double> moment = row.server_time ? row.server_time : row.time;
  return web->checkSyncMessageRead(moment, topic);
}

// Decides by the group's type alone, so the name returned for an anonymous group may be empty. A
// null group gives the account name.
QString ownNameInAnonymousGroup(const QString& accountName, const GroupInfoPtr& group) {
  if (group && group->type.value_or(0) == kAnonymousGroupType) return group->anonymous_name;
  return accountName;
}
// Decides by the name instead of the type: in a group of type 0 whose anonymous_name is "fox" this
// returns "fox", while the function above returns the account name.
QString ownNameWithNickname(const QString& accountName, const GroupInfoPtr& group) {
  if (group && !group->anonymous_name.isEmpty()) return group->anonymous_name;
  return accountName;
}

namespace {
// Guards kanbanReload, which the setter at the end of the file replaces and reloadKanbanBoards
// copies.
std::mutex kanbanReloadMutex;
DNMRIMMessageReceiveServicer::KanbanBoardsReload kanbanReload;
}  // namespace

// The callback is copied under the lock and called after it is released. Called under the lock, a
// callback that sets a new one would block on the same mutex. An unset callback is skipped.
void reloadKanbanBoards(const QString& accountName) {
  DNMRIMMessageReceiveServicer::KanbanBoardsReload reload;
  {
    std::lock_guard lock(kanbanReloadMutex);
    reload = kanbanReload;
  }
  if (reload) reload(accountName);
}

// With the interface active the row goes into the incoming queue; otherwise a read update is
// posted and the in-app notification shown.
void handOver(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row) {
  if (servicer.needUIUpdate()) {
    IMManager::instance().pushMessageIncommingInQueue(row);
  } else {
    MessageHooks::postMessageReadUpdate();
    servicer.showInAppNotification(row);
  }
}

// The kind and message come from the caller, not the row, because a notice may be announced under
// another kind or with an empty text.
receiving::ReceivedMessageNotification notificationFor(const MessageProtocol& row, const QString& roomKey, int msgType,
                                                       const QString& message, const QString& accountName) {
  receiving::ReceivedMessageNotification note;
  note.roomKey = roomKey;
  note.isPrivate = false;
  note.msgType = msgType;
  note.message = message;
  note.sender = row.sender;
  note.globalId = row.global_id;
  note.serverTime = row.server_time;
  note.checkAccount = accountName;
  return note;
}

// Returns null for a missing key, a value that is not a string and an empty string alike, so
// callers need only test isNull.
QString presentText(const QJsonObject& payload, const QString& key) {
  const QJsonValue value = payload.value(key);
  return value.isString() && !value.toString().isEmpty() ? value.toString() : QString();
}
// Checks presence without checking the type; a caller that needs a string or number must test for
// it separately.
bool present(const QJsonObject& payload, const QString& key) {
  return !foundation::objectExistForKey(payload, key).isUndefined();
}

// Adds the forwarder to the stored text, or nothing when forward_from is not a string. Outside
// anonymous groups the forwarder also becomes a contact.
void addForwardKeys(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                    const QJsonObject& payload, QJsonObject& stored, database::Connection& db) {
  const QJsonValue forwardFrom = payload.value(kForwardFrom);
  if (!forwardFrom.isString()) return;
  if (row->isGroup()) {
    const GroupInfoPtr group = servicer.getGroupInfoFromCacheOrDB(row->chatroomId, db);
    if (group && group->type.value_or(0) == kAnonymousGroupType) {
      // Members of an anonymous group never learn who wrote the forwarded message.
      stored.insert(kForwardFrom, kAnonymousForwarder);
      return;
    }
  }
  const QString displayName = foundation::stringExistForKey(payload, kForwardFromDisplayName);
  servicer.autoAddContactByName(forwardFrom.toString(), displayName, QString(), db);
  stored.insert(kForwardFrom, forwardFrom);
  if (!displayName.isNull()) stored.insert(kForwardFromDisplayName, displayName);
}

// Fills the row in memory only; the caller has to write it afterwards. The result tells whether
// the account sent the notice itself, which callers use to hold back notifications.
bool prepareNotice(DNMRIMMessageReceiveServicer& servicer, const DNMRIMMessageReceiveServicer::RowPtr& row,
                   const QJsonObject& payload) {
  const RowRecord record(row);
  const bool mine = !row->sender.isNull() && row->sender == servicer.userName();
  row->setText(MiscUtil::dictionaryToString(payload));
  row->show = 1;
  if (mine) {
    row->sendStatus = 2;
  } else {
    row->sendStatus = 0;
    // Only rows from others are looked up. When the condition does not hold, the read count stays
    // as it was.
    if (record.noReadToDelete()) {
      const QString topic = row->isGroup() ? groupTopic(*row) : userTopic(*row);
      row->readCount = readOnOtherDevice(servicer.userName(), *row, topic) ? 1 : 0;
    }
  }
  return mine;
}

}  // namespace receiving::media

// Passing an empty callback switches the reload off. A reload that has already taken its copy may
// still call the previous callback once.
void DNMRIMMessageReceiveServicer::setKanbanBoardsReload(KanbanBoardsReload reload) {
  std::lock_guard lock(receiving::media::kanbanReloadMutex);
  receiving::media::kanbanReload = std::move(reload);
}
