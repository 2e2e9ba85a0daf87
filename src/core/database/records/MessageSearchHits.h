#pragma once
// The global message search kept small: the rows of the records' text search (ChatSearch.h), in
// its order, each kept as its message id and room id instead of a record, read in batches between
// which the caller can stop the search (a search overtaken by a newer text); and the records of a
// few ids read back when their rows are shown.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/database/records/ChatSearch.h"

class Chat;

namespace messagesearch {

struct Hit {
  qint64 id = 0;   // the message's row id
  int roomId = 0;  // its room (chat_room_id), or its group (group_id)
};

struct Hits {
  QList<Hit> hits;       // newest first, as the records' search orders them
  qint64 rowsRead = 0;   // candidate rows read, matching or not
  bool stopped = false;  // the stop check ended the search: the hits are incomplete
};

// Asked before the search and after each batch of rows; true stops it.
using StopCheck = std::function<bool()>;
inline constexpr qint64 kBatchRows = 256;

template <typename Record>
Hits searchHits(const searchindex::IndexedTable& index, const char* sql, const QVariantList& values,
                const QString& keyword, const StopCheck& stop) {
  Hits out;
  if (stop && stop()) {
    out.stopped = true;
    return out;
  }
  messagetable::forEachCandidate<Record>(index, sql, values, keyword,
                                         [&](const std::shared_ptr<Record>& record, bool matches) {
                                           if (matches && record->chatId() && record->chatroomId)
                                             out.hits.append({*record->chatId(), *record->chatroomId});
                                           if (++out.rowsRead % kBatchRows == 0 && stop && stop()) {
                                             out.stopped = true;
                                             return false;
                                           }
                                           return true;
                                         });
  return out;
}

// The records of those of the ids that still exist, in no particular order (pool).
template <typename Record>
QList<std::shared_ptr<Record>> readByIds(const searchindex::IndexedTable& index, const QList<qint64>& ids) {
  // Well under SQLite's limit of bound values.
  constexpr qsizetype kChunk = 500;
  QList<std::shared_ptr<Record>> records;
  for (qsizetype from = 0; from < ids.size(); from += kChunk) {
    const QList<qint64> chunk = ids.mid(from, kChunk);
    QStringList marks;
    QVariantList values;
    for (qint64 id : chunk) {
      marks << QStringLiteral("?");
      values << id;
    }
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE id IN (%2)").arg(QString::fromLatin1(index.table), marks.join(u','));
    records.append(records::fromReadPool<QList<std::shared_ptr<Record>>>(
        [&](database::Connection& db) { return messagetable::queryAll<Record>(db, sql, values); }));
  }
  return records;
}

// One-to-one messages: the hits of Chat::searchTextMessage, and records by id.
Hits searchChatHits(const QString& keyword, const StopCheck& stop);
QList<std::shared_ptr<Chat>> readChats(const QList<qint64>& ids);

}  // namespace messagesearch
