#pragma once
// Reads of a message table that the one-to-one table (Message, chat_room_id) and the group
// table (GroupMessage, group_id) share but for the table and the room-id column: pinned
// messages, text search and the history fetch. Each table supplies its statement texts in a
// MessageTableStatements; the runners are templates over the record class (anything derived
// from MessageProtocol with setDataWithDBResult()).
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>
#include <utility>

#include "core/database/MessageSearchGrams.h"
#include "core/database/MessageSearchSchema.h"
#include "core/database/records/MessageProtocol.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/MessageKinds.h"

namespace messagetable {

struct MessageTableStatements {
  // Bound: room id, pin kind.
  const char* listPins;
  // Bound: [room id, [owner,]] the five searchable kinds, show 1, two LIKE patterns.
  const char* searchAll;
  const char* searchInRoom;
  const char* searchInRoomByOwner;
  // Bound: room id, owner, the five searchable kinds, show 1.
  const char* listInRoomByOwner;
  // Bound: room id, then the bounds in seconds since 1970.
  const char* historyBetween;
  const char* historyFrom;
  const char* historyAll;
};

// The statements of table Message.
extern const MessageTableStatements kChatStatements;

// Kinds the search looks at: text, image, file, post comment notice, kanban notice.
inline constexpr int kSearchableTypes[] = {foundation::kTypeText, foundation::kTypeImage, foundation::kTypeFile,
                                           foundation::kTypePostCommented, foundation::kTypeKanbanCardEvent};

// The keyword as it appears inside a stored payload (JSON-escaped); and that uppercased.
QString escapedKeyword(const QString& keyword);
QString escapedUpperKeyword(const QString& keyword);
// Whether a LIKE pattern of the keyword (SQLite ignores the case of ASCII letters only) keeps
// every row whose text holds the keyword folded: true when no character of the keyword has case
// or comes out of another's folding (digits, signs, punctuation, emoji, the caseless scripts).
bool likeFindsEveryMatch(const QString& keyword);
// The values after the scope's leading ones: the kinds, show 1 and the two LIKE patterns (the
// payload pattern uppercased). SQLite's LIKE and UPPER know the case of ASCII letters only: for a
// keyword with letters (or anything else that has case) both patterns are "%", and the folded
// comparison of seenTextMatches alone decides.
QVariantList searchArguments(const QString& keyword);
// The same with the kinds in the order given and the payload pattern uppercased or not, for
// statements that bind them so.
QVariantList searchArguments(const QString& keyword, const QList<int>& kinds, bool upperPayloadPattern);
// The text the user sees of a searchable row; null when it has none.
QString seenText(const MessageProtocol& record);
// Whether the seen text holds the keyword, compared case-folded in every script
// (searchindex::folded); the LIKE patterns let "%", "_" and other case forms through.
bool seenTextMatches(const MessageProtocol& record, const QString& keyword);
// Whether the seen text is an interface text, which changes with the language (a message that
// could not be decrypted, a file without a name).
bool seenTextIsLocalized(const MessageProtocol& record);
// Whether such an interface text, in the language shown now, may hold the keyword: when none can,
// the rows with the localized entry are no candidates of its search.
bool localizedSeenTextMayHold(const QString& keyword);
// The row's entry in the search index: its grams, the localized entry, or empty for a row that
// no keyword finds.
QString searchEntry(const MessageProtocol& record);
// Asks the signed-in account's indexer to bring the index up to date soon.
void kickSearchIndex();

template <typename Record>
QList<std::shared_ptr<Record>> queryAll(database::Connection& db, const QString& sql, const QVariantList& values) {
  database::ResultSet rs = db.executeQuery(sql, values);
  return records::readAll<Record>(rs);
}
template <typename Record>
QList<std::shared_ptr<Record>> queryAll(database::Connection& db, const char* sql, const QVariantList& values) {
  return queryAll<Record>(db, QString::fromLatin1(sql), values);
}

template <typename Record>
QList<std::shared_ptr<Record>> queryInPool(const char* sql, const QVariantList& values) {
  return records::fromReadPool<QList<std::shared_ptr<Record>>>(
      [&](database::Connection& db) { return queryAll<Record>(db, sql, values); });
}

template <typename Record>
QList<std::shared_ptr<Record>> listPinMessages(const MessageTableStatements& sql, int roomId) {
  return queryInPool<Record>(sql.listPins, {roomId, foundation::kTypePin});
}

// `values` are every bound value of the statement, patterns included. Once the table's search
// index is built the statement reads only the index's candidates; the rows and their order are
// the statement's either way. Each row read goes to visit(rs, record, matches) (rs on the row;
// matches: its seen text holds the keyword) one at a time, so that no list of candidates is built
// (a common word can match every message); `visit` answers false to stop reading.
template <typename Record, typename Visit>
void forEachCandidate(const searchindex::IndexedTable& index, const char* sql, const QVariantList& values,
                      const QString& keyword, Visit&& visit) {
  const std::optional<QString> match = searchindex::matchExpressionFor(keyword);
  records::inReadPool([&](database::Connection& db) {
    db.beginTransaction();
    database::ResultSet rs = [&] {
      if (!match || searchindex::stateOf(db, index) != searchindex::State::Ready)
        return db.executeQuery(QString::fromLatin1(sql), values);
      const bool localized = localizedSeenTextMayHold(keyword);
      QVariantList narrowedValues = searchindex::narrowedValues(*match, localized);
      narrowedValues.append(values);
      return db.executeQuery(searchindex::narrowed(sql, index, localized), narrowedValues);
    }();
    while (rs.next()) {
      auto record = std::make_shared<Record>();
      record->setDataWithDBResult(rs);
      const bool matches = seenTextMatches(*record, keyword);
      if (!visit(std::as_const(rs), record, matches)) break;
    }
    rs.close();
    db.commit();
  });
  kickSearchIndex();
}

template <typename Record>
QList<std::shared_ptr<Record>> searchTextBound(const searchindex::IndexedTable& index, const char* sql,
                                               const QVariantList& values, const QString& keyword) {
  QList<std::shared_ptr<Record>> kept;
  forEachCandidate<Record>(index, sql, values, keyword,
                           [&](const database::ResultSet&, const std::shared_ptr<Record>& record, bool matches) {
                             if (!matches) return true;
                             // The match parsed the payload, which setting it drops: the few rows shown parse theirs
                             // again.
                             record->setText(record->text());
                             kept.append(record);
                             return true;
                           });
  return kept;
}

// `leading` are the scope's own values (room id, owner); the statement is the scope's.
template <typename Record>
QList<std::shared_ptr<Record>> searchText(const searchindex::IndexedTable& index, const char* sql, QVariantList leading,
                                          const QString& keyword) {
  leading.append(searchArguments(keyword));
  return searchTextBound<Record>(index, sql, leading, keyword);
}

template <typename Record>
QList<std::shared_ptr<Record>> listInRoomByOwner(const MessageTableStatements& sql, int roomId, const QString& owner) {
  QVariantList values{roomId, records::bindValue(owner)};
  for (int kind : kSearchableTypes) values.append(kind);
  values.append(1);
  return queryInPool<Record>(sql.listInRoomByOwner, values);
}

// Rows of the room for export, by server time (rows without one first). With both dates the
// rows between them inclusive; with only the first, the rows from it on; else all.
template <typename Record>
QList<std::shared_ptr<Record>> fetchHistory(const MessageTableStatements& sql, int roomId,
                                            std::optional<double> firstDate, std::optional<double> secondDate) {
  if (firstDate && secondDate) return queryInPool<Record>(sql.historyBetween, {roomId, *firstDate, *secondDate});
  if (firstDate) return queryInPool<Record>(sql.historyFrom, {roomId, *firstDate});
  return queryInPool<Record>(sql.historyAll, {roomId});
}

}  // namespace messagetable
