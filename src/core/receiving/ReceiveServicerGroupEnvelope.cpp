// Group envelopes read into GroupChat rows.
#include "core/receiving/ReceiveServicerGroupEnvelope.h"

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "platform/Numbers.h"

namespace receiving {

// Turns a group envelope into a GroupEnvelope, and that into a new GroupChat row whose payload is
// still encrypted. The JSON overload only parses the object into EnvelopeFields, so both entry
// points apply the same defaults. Nothing here touches the database: the caller sets the row's
// text and stores it after encryptedGroupRow returns.
GroupEnvelope GroupEnvelope::read(const QJsonObject& envelope) {
  return read(engine::EnvelopeFields::read(envelope));
}

GroupEnvelope GroupEnvelope::read(const engine::EnvelopeFields& envelope) {
  using F = engine::EnvelopeFields;
  using foundation::integerOfValue;
  using foundation::stringOfValue;
  GroupEnvelope fields;
  fields.time = secondsOfValue(envelope[F::Time]);
  // A missing id becomes -1, while a missing device number becomes 0.
  fields.trId = integerOfValue(envelope[F::Id]).value_or(-1);
  fields.fromDevice = integerOfValue(envelope[F::From]).value_or(0);
  fields.receiver = stringOfValue(envelope[F::Receiver]);
  fields.fromUUID = stringOfValue(envelope[F::Uuid]);
  // Null turns into empty here and for hashContentKey, but receiver and hashContent stay null when
  // absent: the group processing tests hashContent for null before handing it to decryption.
  if (fields.fromUUID.isNull()) fields.fromUUID = QStringLiteral("");
  // Whole-number division drops the rest: 1999 ms gives 1, and 999 ms gives 0, which the burn step
  // takes as no countdown.
  fields.readToDelete = integerOfValue(envelope[F::ReadToDeleteMs]).value_or(0) / 1000;
  fields.hashContent = stringOfValue(envelope[F::HashContent]);
  fields.hashContentKey = stringOfValue(envelope[F::HashContentKey]);
  if (fields.hashContentKey.isNull()) fields.hashContentKey = QStringLiteral("");
  fields.hashId = integerOfValue(envelope[F::HashId]);
  fields.hashType = integerOfValue(envelope[F::HashType]);
  return fields;
}

bool isOwnGroupMessage(const QString& accountOwner, const QString& senderName, bool selfMsg) {
  // Once an account name is given the flag no longer counts: a null sender name then yields false
  // even with selfMsg set.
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
  // A device number that does not fit 32 bits ends up as 0, like an absent one.
  row->fromDevice = platform::checkedInt32(std::optional<qint64>(envelope.fromDevice)).value_or(0);
  row->dueDate = dueDate;
  row->fromUUID = envelope.fromUUID;
  row->playStatus = 1;
  row->readToDeleteTime = envelope.readToDelete;
  return row;
}

}  // namespace receiving
