/*
 * Sets up the process-wide manager with its queues, looks groups up for the signed-in account and
 * turns media information into a stored outgoing group row. Row creation takes the sender, cipher
 * code and read-to-delete time from the group object it is given, so callers look the group up
 * first. The insert comes last: a returned row is one whose create() succeeded.
 */
#include "core/groupsending/GroupIMManager.h"

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

const QString kForwardFrom = QStringLiteral("forward_from");
const QString kForwardFromDisplayName = QStringLiteral("forward_from_display_name");
const QString kEveryone = QStringLiteral("*");
constexpr qint64 kAnonymousGroup = 1;

}  // namespace

GroupIMManager& GroupIMManager::instance() {
  // C++ initialises a function static once, even when several threads make the first call
  // together.
  static GroupIMManager* manager = new GroupIMManager();  // lives as long as the process
  return *manager;
}

GroupIMManager::GroupIMManager()
    : internalQueue_(platform::DispatchQueue::create(QString::fromLatin1(kInternalQueueLabel))),
      immediateQueue_(platform::DispatchQueue::create(QString::fromLatin1(kImmediateQueueLabel))),
      saveMessageQueue_(platform::DispatchQueue::create(QString::fromLatin1(kSaveMessageQueueLabel))),
      messageExpiredCheckQueue_(platform::DispatchQueue::create(QString::fromLatin1(kMessageExpiredCheckQueueLabel))) {}

GroupIMManager::GroupInfoPtr GroupIMManager::getGroupInfoFromCacheOrDB(std::optional<qint64> groupId) {
  GroupInfoPtr group;
  if (!groupId) return group;
  const QString account = LoginManager::instance().loginAccountName();
  // No account, no queue and an unknown group all end in the same null, so a caller can't tell
  // them apart.
  if (account.isEmpty()) return group;
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return group;
  const auto servicer = DNMRIMMessageReceiveServicer::forAccount(account);
  // Capturing the locals by reference relies on inDatabase returning only after the block has run.
  queue->inDatabase([&](database::Connection& db) {
    if (servicer) group = servicer->getGroupInfoFromCacheOrDB(groupId, db);
    // Reached without a servicer too, or when it has no such group; the read reuses this block's
    // handle because queueing again from here would wait on itself.
    if (!group) group = GroupInfo::readByGroupID(groupId, db);
  });
  return group;
}

QString GroupIMManager::createReceiverStringByGroup(const GroupInfoPtr& /*group*/) {
  return kEveryone;
}

GroupIMManager::GroupChatPtr GroupIMManager::createGroupChatWithMediaInfo(const QJsonObject& mediaInfo, int sendStatus,
                                                                          int messageType,
                                                                          std::optional<qint64> groupID,
                                                                          const GroupInfoPtr& groupInfo,
                                                                          bool disableReadToDelete) {
  LoginManager& login = LoginManager::instance();
  auto row = std::make_shared<GroupChat>();
  row->setText(MiscUtil::dictionaryToString(mediaInfo));
  // A null groupInfo takes the other branch, so the row then carries the account's own name.
  if (groupInfo && groupInfo->type == kAnonymousGroup) {
    if (groupInfo->anonymous_name.isEmpty()) return nullptr;
    row->sender = groupInfo->anonymous_name;
    // A forward into an anonymous group never names the first sender.
    QJsonObject info = mediaInfo;
    // The mark is replaced only where one exists: "forward_from": "ann" becomes "*" and the
    // display name goes, while information without the mark gains none. The caller's mediaInfo
    // stays as it was, since the edit is made on a copy.
    if (info.contains(kForwardFrom)) {
      info.remove(kForwardFromDisplayName);
      info.insert(kForwardFrom, kEveryone);
    }
    row->setText(MiscUtil::dictionaryToString(info));
  } else {
    row->sender = login.loginAccountName();
  }
  row->time = platform::NetworkClock::sharedNetworkClock().networkDate();
  row->sendStatus = sendStatus;
  row->messageType = messageType;
  if (groupID) row->setGroupID(static_cast<int>(*groupID));
  row->readCount = 1;
  row->show = 1;
  row->hash_type = getHashType(groupInfo);
  row->fromDevice = 1;
  // Zero stands for no read-to-delete time: the caller disabled it, the group has it off, or the
  // seconds gave no integer.
  row->readToDeleteTime =
      disableReadToDelete ? 0 : platform::checkedInt64(readToDeleteSecondForGroup(groupInfo)).value_or(0);
  row->fromUUID = login.loginUUID();
  row->receivedMemeber = QStringLiteral("");
  row->playStatus = 1;
  row->receiver = createReceiverStringByGroup(groupInfo);
  // Runs after every field is set, because fields changed later would not be part of this insert.
  if (!row->create()) {
    DLogWarn("group send: message row not stored for group %@", groupID ? QString::number(*groupID) : QString());
    return nullptr;
  }
  return row;
}
