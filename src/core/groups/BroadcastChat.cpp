#include "core/groups/BroadcastChat.h"

#include <QDebug>

#include "core/database/records/MessagePayload.h"
#include "core/database/records/MessageTable.h"
#include "core/foundation/StringUtil.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"

namespace {
using records::bindValue;

const char kInsertSQL[] =
    "INSERT INTO BroadcastMessage (status, read_count, owner, msg, group_id, time, msg_type, duedate, tr_id, show, "
    "tr_time, receiver, received_member, read_member, hash_content_key, hash_id, hash_type, from_device, send_time, "
    "edited, global_id, server_time, read_to_delete_second, burn_time, from_uuid, play_status, note_type) "
    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char kUpdateSQL[] =
    "UPDATE BroadcastMessage SET status = ?, read_count = ?, owner = ?, msg = ?, group_id = ?, time = ?, "
    "msg_type = ?, duedate = ?, tr_id = ?, show = ?, tr_time = ?, receiver = ?, received_member = ?, "
    "read_member = ?, hash_content_key = ?, hash_id = ?, hash_type = ?, from_device = ?, send_time = ?, "
    "edited = ?, global_id = ?, server_time = ? , read_to_delete_second = ?, burn_time = ?, from_uuid = ?, "
    "play_status = ? WHERE id = ?";
const char kDeleteOldRemovedSQL[] = "DELETE FROM BroadcastMessage WHERE (msg_type=? OR msg_type=?) AND time<?";
const char kReadOldReadRemovedSQL[] =
    "SELECT id, msg, msg_type, show FROM BroadcastMessage WHERE (msg_type=? OR msg_type=?) AND read_count>0 AND "
    "duedate<? AND show=1";

constexpr double kRemovedRowsKeptSeconds = 2592000;  // 30 days
constexpr double kReadRemovedRowsShownSeconds = 86400;

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}
}  // namespace

namespace broadcaststore {
// The insert's values, sendStatus through note_type, every one as held.
QVariantList insertValues(const BroadcastChat& r) {
  return {bindValue(r.sendStatus),      bindValue(r.readCount),   bindValue(r.sender),           bindValue(r.text()),
          bindValue(r.chatroomId),      bindValue(r.time),        bindValue(r.messageType),      bindValue(r.dueDate),
          bindValue(r.tr_id),           bindValue(r.show),        bindValue(r.tr_time),          bindValue(r.receiver),
          bindValue(r.receivedMemeber), bindValue(r.readMemeber), bindValue(r.hashContentKey),   bindValue(r.hash_id),
          bindValue(r.hash_type),       bindValue(r.fromDevice),  bindValue(r.send_time),        bindValue(r.edited),
          bindValue(r.global_id),       bindValue(r.server_time), bindValue(r.readToDeleteTime), bindValue(r.burnTime),
          bindValue(r.fromUUID),        bindValue(r.playStatus),  bindValue(r.note_type)};
}
}  // namespace broadcaststore

void BroadcastChat::setDataWithDBResult(const database::ResultSet& rs) {
  GroupChat::setDataWithDBResult(rs);
  // The table has no unique id or topic sequence id; its global id is kept even when 0.
  global_id = rs.longLongIntForColumn(QStringLiteral("global_id"));
  unique_id = QString();
  topicSequenceId.reset();
}

BroadcastChatPtr BroadcastChat::copy() const {
  auto record = std::static_pointer_cast<BroadcastChat>(GroupChat::copy());
  // Only the stored values travel with a copy.
  record->ownContact.reset();
  record->medias.clear();
  record->unique_id = QString();
  return record;
}

bool BroadcastChat::createWithDB(database::Connection& db) {
  const bool ok = db.executeUpdate(QString::fromLatin1(kInsertSQL), broadcaststore::insertValues(*this));
  if (ok) setID(db.lastInsertRowId());
  return ok;
}

bool BroadcastChat::updateWithDB(database::Connection& db) {
  QVariantList values = broadcaststore::insertValues(*this).mid(0, 26);  // sendStatus through playStatus
  values.append(bindValue(chatId()));
  const bool ok = db.executeUpdate(QString::fromLatin1(kUpdateSQL), values);
  // The console only, as the other clients report it.
  qDebug().noquote() << platform::stringWithFormat("update %@", records::outcomeText(ok));
  return ok;
}

void BroadcastChat::clearText() {
  if (text().isEmpty()) return;
  const QString filler = foundation::maxRandomString();
  setText(text().size() < filler.size() ? filler.left(text().size()) : filler);
}

std::shared_ptr<MessageProtocol> BroadcastChat::readEvenHideByProtocol() const {
  return readEvenHide(chatId());
}

void BroadcastChat::deleteOverOneMounthExpriedAndDeletedMessagesWithDB(database::Connection& db) {
  messagestore::run(db, QString::fromLatin1(kDeleteOldRemovedSQL),
                    {kTypeHidden, kTypeRemovedByTimer, networkNow() - kRemovedRowsKeptSeconds});
}

bool BroadcastChat::hideReadedAndDeletedMessagesWithDB(database::Connection& db) {
  const QList<BroadcastChatPtr> rows = messagetable::lightRecords<BroadcastChat>(
      db, QString::fromLatin1(kReadOldReadRemovedSQL),
      {kTypeHidden, kTypeRemovedByTimer, networkNow() - kReadRemovedRowsShownSeconds}, std::nullopt, QString());
  for (const BroadcastChatPtr& record : rows) {
    record->show = 0;
    record->updateMsgTypeAndTextAndShowWithDB(db);
  }
  return !rows.isEmpty();
}
