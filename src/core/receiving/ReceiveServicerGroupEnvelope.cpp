// Group envelopes read into GroupChat rows.
#include "core/receiving/ReceiveServicerGroupEnvelope.h"

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "platform/Numbers.h"

namespace receiving {

GroupEnvelope GroupEnvelope::read(const QJsonObject& envelope) {
  using foundation::integerExistForKey;
  using foundation::stringExistForKey;
  GroupEnvelope fields;
  fields.time = secondsForKey(envelope, QStringLiteral("time"));
  fields.trId = integerExistForKey(envelope, QStringLiteral("id")).value_or(-1);
  fields.fromDevice = integerExistForKey(envelope, QStringLiteral("from")).value_or(0);
  fields.receiver = stringExistForKey(envelope, QStringLiteral("receiver"));
  fields.fromUUID = stringExistForKey(envelope, QStringLiteral("uuid"));
  if (fields.fromUUID.isNull()) fields.fromUUID = QStringLiteral("");
  fields.readToDelete = integerExistForKey(envelope, QStringLiteral("read_to_delete_millisecond")).value_or(0) / 1000;
  fields.hashContent = stringExistForKey(envelope, QStringLiteral("hash_content"));
  fields.hashContentKey = stringExistForKey(envelope, QStringLiteral("hash_content_key"));
  if (fields.hashContentKey.isNull()) fields.hashContentKey = QStringLiteral("");
  fields.hashId = integerExistForKey(envelope, QStringLiteral("hash_id"));
  fields.hashType = integerExistForKey(envelope, QStringLiteral("hash_type"));
  return fields;
}

bool isOwnGroupMessage(const QString& accountOwner, const QString& senderName, bool selfMsg) {
  return !accountOwner.isEmpty() ? (!senderName.isNull() && senderName == accountOwner) : selfMsg;
}

QString encryptedText(const QString& hashContent) {
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("hash_content"), hashContent}});
}

std::shared_ptr<GroupChat> encryptedGroupRow(const GroupEnvelope& envelope, qint64 groupId, const QString& sender,
                                             std::optional<double> time, int show, std::optional<double> sendTime,
                                             double dueDate) {
  auto row = std::make_shared<GroupChat>();
  row->setGroupID(static_cast<int>(groupId));
  row->sender = sender;
  row->show = show;
  row->time = time;
  row->tr_time = time;
  row->tr_id = envelope.trId;
  row->sendStatus = foundation::kSendStatusNotDecoded;
  row->hash_id = envelope.hashId;
  row->hashContentKey = envelope.hashContentKey;
  // 32-bit columns take only what fits: 2^32 + 1 is no device 1, nor hash type 1.
  row->hash_type = platform::checkedInt32(envelope.hashType);
  row->receiver = envelope.receiver;
  row->send_time = sendTime;
  row->receivedMemeber = QStringLiteral("");
  row->fromDevice = platform::checkedInt32(std::optional<qint64>(envelope.fromDevice)).value_or(0);
  row->dueDate = dueDate;
  row->fromUUID = envelope.fromUUID;
  row->playStatus = 1;
  row->readToDeleteTime = envelope.readToDelete;
  return row;
}

}  // namespace receiving
