#pragma once
// Pieces of the many-row queries that the one-to-one table (Message) and the group table
// (GroupMessage) share but for their statements: counts, the light records of the hiding
// passes, the hide itself, the read-to-delete timers started by a read on another device, the
// hiding of removed rows read long ago, the filters of the undecoded and due-date lists, and the
// reaction summary test. The templates take any record class derived from MessageProtocol with setID()
// and setDataWithDBResult().
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/MessageHooks.h"
#include "core/database/ResultSet.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/MessageKinds.h"
#include "core/rooms/AlbumMedia.h"

namespace messagetable {

double networkNow();

// The first column of the first row, or -1 when there is none.
int countOf(database::Connection& db, const QString& sql, const QVariantList& values);
// Room id as decimal text -> the count in the second column.
QMap<QString, int> countsByRoom(database::Connection& db, const QString& sql, const QVariantList& values);
// Id -> the count in the second column, for each id given (0 when the statement names it not);
// `sql` holds records::idChunkMarks() for the ids, bound a chunk at a time.
QHash<qint64, int> countsByIds(database::Connection& db, const QString& sql, const QList<qint64>& ids);

// Runs the statement that marks rows read and flags the room list for a reload.
void markedRead(database::Connection& db, const QString& sql, const QVariantList& values);

// True when the reaction summary is of type 1 and holds a count above 0: an object of counts,
// or the older text of up to three counts separated by ",".
bool feedbackHaveValue(const QString& feedbackRecord);

// Records holding only id, text, kind and show of the selected rows, and the room: `roomId`
// when given, else the row's `roomColumn`.
template <typename Record>
QList<std::shared_ptr<Record>> lightRecords(database::Connection& db, const QString& sql, const QVariantList& values,
                                            std::optional<int> roomId, const QString& roomColumn) {
  QList<std::shared_ptr<Record>> rows;
  database::ResultSet rs = db.executeQuery(sql, values);
  while (rs.next()) {
    auto record = std::make_shared<Record>();
    record->setID(rs.longLongIntForColumn(QStringLiteral("id")));
    record->setText(rs.stringForColumn(QStringLiteral("msg")));
    record->messageType = rs.intForColumn(QStringLiteral("msg_type"));
    record->show = rs.intForColumn(QStringLiteral("show"));
    if (roomId)
      record->chatroomId = roomId;
    else if (!roomColumn.isEmpty())
      record->chatroomId = rs.intForColumn(roomColumn);
    rows.append(std::move(record));
  }
  rs.close();
  return rows;
}

// Hidden as removed (files deleted, text emptied, kind 400), due now, written on the handle and
// queued for the interface when asked.
template <typename Record>
void hideAsRemovedNow(database::Connection& db, const QList<std::shared_ptr<Record>>& rows, bool needNotify) {
  for (const std::shared_ptr<Record>& record : rows) {
    record->show = 0;
    record->clearWithDB(db);
    record->messageType = foundation::kTypeHidden;
    record->dueDate = networkNow();
    record->updateMsgTypeAndTextAndShowWithDB(db);
    record->updateDuedateWithDB(db);
    if (needNotify) MessageHooks::pushMessageNeedUpdateInQueue(record);
  }
}

// Hidden as removed on the handle; the due date stays and nobody is told.
template <typename Record>
void hideAsRemoved(database::Connection& db, const QList<std::shared_ptr<Record>>& rows) {
  for (const std::shared_ptr<Record>& record : rows) {
    record->show = 0;
    record->clearWithDB(db);
    record->messageType = foundation::kTypeHidden;
    record->updateMsgTypeAndTextAndShowWithDB(db);
  }
}

// Read up to `readTime` on another device: the rows `timersSql` selects get their read-to-delete
// timers started at that time (written, hidden as removed when already past, and handed to the
// auto-delete list), then `readUpToSql` marks the rows read. Both statements take `values`. With
// `avoidBurnTimeMessage`, nothing is written when there are timers to start.
template <typename Record>
void readUpTo(database::Connection& db, const QString& timersSql, const QString& readUpToSql,
              const QVariantList& values, double readTime, bool avoidBurnTimeMessage) {
  database::ResultSet rs = db.executeQuery(timersSql, values);
  const QList<std::shared_ptr<Record>> readToDelete = records::readAll<Record>(rs);
  for (const std::shared_ptr<Record>& row : readToDelete) {
    row->burnTime = readTime + static_cast<double>(row->readToDeleteTime.value_or(0));
    row->dueDate = row->burnTime;
  }
  if (avoidBurnTimeMessage && !readToDelete.isEmpty()) return;

  const double now = networkNow();
  for (const std::shared_ptr<Record>& row : readToDelete) {
    row->updateDuedateAndBurnTimeWithDB(db);
    if (*row->burnTime < now) {
      row->clearWithDB(db);
      row->show = 0;
      row->messageType = foundation::kTypeHidden;
      row->updateMsgTypeAndTextAndShowWithDB(db);
    }
    // The auto-delete list registered for the signed-in account, whose database this is.
    MessageHooks::autoDelete_AddDuedateMessage(row);
  }
  markedRead(db, readUpToSql, values);
}

// Removed rows read long enough ago (the light records `sql` selects) leave the conversation:
// shown no more, their text and kind kept. True when there were any.
template <typename Record>
bool hideReadRemoved(database::Connection& db, const QString& sql, const QVariantList& values) {
  const QList<std::shared_ptr<Record>> rows = lightRecords<Record>(db, sql, values, std::nullopt, QString());
  for (const std::shared_ptr<Record>& record : rows) {
    record->show = 0;
    record->updateMsgTypeAndTextAndShowWithDB(db);
  }
  return !rows.isEmpty();
}

// Leaves out removed rows (400, 401) and rows whose decoding failed (402).
template <typename Record>
QList<std::shared_ptr<Record>> withoutRemovedKinds(const QList<std::shared_ptr<Record>>& rows) {
  QList<std::shared_ptr<Record>> kept;
  for (const std::shared_ptr<Record>& row : rows) {
    const int kind = row->messageType.value_or(-1);
    if (kind == foundation::kTypeHidden || kind == foundation::kTypeRemovedByTimer ||
        kind == foundation::kTypeDecodeFailed)
      continue;
    kept.append(row);
  }
  return kept;
}

// An album message gets its shown items (its unique id is their album id).
template <typename Record>
void attachAlbumPhotos(database::Connection& db, const QList<std::shared_ptr<Record>>& rows) {
  for (const std::shared_ptr<Record>& row : rows) {
    if (row->messageType == foundation::kTypeAlbum) row->medias = AlbumMedia::loadMediaByAlbumId(row->unique_id, 1, db);
  }
}

}  // namespace messagetable
