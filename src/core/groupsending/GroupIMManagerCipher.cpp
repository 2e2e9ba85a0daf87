// The key a group payload is encrypted with: the group's own distributed key (cipher code 9), or
// the key-table key of the group id (code 6); the content key of one publish; the group's
// read-to-delete seconds. No key material reaches a log line.
#include "core/crypto/HashKey.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/sending/PersistentIMManager.h"

int GroupIMManager::getHashType(const GroupInfoPtr& group) {
  if (!group || group->encryptMode != QLatin1String(GroupInfo::kGroupEncryptMode)) return kHashTypeTableKey;
  if (group->keyVer.value_or(0) <= 0) return kHashTypeTableKey;
  if (group->getGroupEncrypt().isEmpty()) return kHashTypeTableKey;
  return kHashTypeGroupKey;
}

QString GroupIMManager::getGroupEncryptKey(const GroupInfoPtr& group) {
  if (getHashType(group) == kHashTypeGroupKey) return group->getGroupEncrypt();
  if (!group || !group->groupId) return QString();
  return HashKey::getGroupAESByGroupId(*group->groupId);
}

QString GroupIMManager::createHashContentKey(const QString& accountName, std::optional<qint64> groupID) {
  // The same "topic+<account>+<date>+<receiver>" digest as one-to-one content keys, the group id as receiver.
  return PersistentIMManager::createHashContentKey(accountName, QString::number(groupID.value_or(0)));
}

double GroupIMManager::readToDeleteSecondForGroup(const GroupInfoPtr& group) {
  if (!group || !group->readToDeleteTime || !group->burnMsgSwitch) return 0;
  return static_cast<double>(*group->readToDeleteTime);
}

QStringList GroupIMManager::splitTopic(const QString& topic) {
  return DNMRIMMessageReceiveServicer::splitTopic(topic);
}
