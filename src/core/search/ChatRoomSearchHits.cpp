#include "core/search/ChatRoomSearchHits.h"

#include <QStringList>
#include <algorithm>

#include "core/database/MessageSearchGrams.h"
#include "core/database/MessageSearchSchema.h"
#include "core/database/records/Chat.h"
#include "core/database/records/ChatSearch.h"
#include "core/search/SeenTextQuickCheck.h"

namespace chatroomsearch {

namespace {

const QString kEveryColumn = QStringLiteral("SELECT * FROM ");
// In the order Candidate::read takes them.
const QString kHitColumns = QStringLiteral("SELECT id, owner, msg, msg_type, status, server_time FROM ");

// What the seen-text check reads of a row (kind, status, payload) and the hit's own columns. One
// object serves every row of a search: a whole record per candidate cost as much as the check.
// The payload is kept as SQLite's bytes, made a text only for a row the quick check leaves open.
class Candidate : public Chat {
 public:
  void read(const database::ResultSet& rs) {
    rowId = rs.longLongIntForColumn(0);
    payload = rs.utf8ForColumn(2);
    // NULL numbers read as 0, as the record reads them.
    messageType = static_cast<int>(rs.longLongIntForColumn(3));
    sendStatus = static_cast<int>(rs.longLongIntForColumn(4));
    server_time = rs.columnIsNull(5) ? std::nullopt : std::optional<double>(rs.doubleForColumn(5));
  }
  void readText() { setText(payload.isNull() ? QString() : QString::fromUtf8(payload)); }
  // A room has few senders: each one's name is made once a search.
  void readSender(const database::ResultSet& rs) {
    const QByteArrayView owner = rs.utf8ForColumn(1);
    if (owner.isNull() != ownerBytes_.isNull() || owner != QByteArrayView(ownerBytes_)) {
      ownerBytes_ = owner.isNull() ? QByteArray() : owner.toByteArray();
      sender = owner.isNull() ? QString() : QString::fromUtf8(owner);
    }
  }
  qint64 rowId = 0;
  QByteArrayView payload;  // valid until the next step

 private:
  QByteArray ownerBytes_;
};

using searchindex::isAscii;

const QString kPlainHead = QStringLiteral(R"({"msg":")");
const QString kPlainTail = QStringLiteral(R"("})");

// Characters that the parse gives back as they are inside a JSON string: not a quote, a
// backslash or a control character, and none that UTF-8 cannot carry or that a parser may refuse
// (surrogates, noncharacters).
bool keptByTheParse(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x20 || u == u'"' || u == u'\\') return false;
  if (u < 0x80) return true;
  return !c.isSurrogate() && !(u >= 0xFDD0 && u <= 0xFDEF) && u != 0xFFFE && u != 0xFFFF;
}

// The "msg" of a payload that is exactly {"msg":"..."} with only such characters inside; null
// otherwise.
QString plainMsg(const QString& payload) {
  if (payload.size() < kPlainHead.size() + kPlainTail.size() || !payload.startsWith(kPlainHead) ||
      !payload.endsWith(kPlainTail))
    return QString();
  const QStringView inside =
      QStringView(payload).mid(kPlainHead.size(), payload.size() - kPlainHead.size() - kPlainTail.size());
  if (!std::all_of(inside.cbegin(), inside.cend(), keptByTheParse)) return QString();
  return inside.toString();
}

// A keyword LIKE cannot narrow binds "%" for both patterns (messagetable::searchArguments): the
// condition then drops only a NULL payload, and without it SQLite no longer uppercases every
// payload of the room.
const QString kPayloadPatterns = QStringLiteral(" AND (UPPER(msg) LIKE ? OR msg LIKE ?)");
void dropCatchAllPatterns(QString& sql, QVariantList& values) {
  const QString every = QStringLiteral("%");
  if (values.size() < 2 || values.at(values.size() - 1) != every || values.at(values.size() - 2) != every) return;
  const qsizetype at = sql.lastIndexOf(kPayloadPatterns);
  if (at < 0) return;
  sql.replace(at, kPayloadPatterns.size(), QStringLiteral(" AND msg IS NOT NULL"));
  values.resize(values.size() - 2);
}

}  // namespace

QString seenTextOf(const Chat& row) {
  if (seenTextIsMsg(row)) {
    QString plain = plainMsg(row.text());
    if (!plain.isNull()) return plain;
  }
  return messagetable::seenText(row);
}

bool seenTextHolds(const QString& seenText, const QString& keyword, bool asciiKeyword) {
  if (seenText.isNull()) return false;
  // Folding ASCII is lower-casing it, and a case-blind comparison of ASCII is that: the same
  // answer as the full folding without its three copies of every candidate's text.
  if (asciiKeyword && isAscii(seenText)) return seenText.contains(keyword, Qt::CaseInsensitive);
  return searchindex::foldedContains(seenText, keyword);
}

QString byIdStatement(const QString& narrowedSql) {
  static const QString from = QStringLiteral(" FROM Message WHERE id IN (");
  static const QString order = QStringLiteral(" ORDER BY IFNULL(server_time, time) DESC, time DESC");
  // The statement's own FROM comes first, before those of its candidates.
  const qsizetype at = narrowedSql.indexOf(from);
  if (at < 0 || !narrowedSql.endsWith(order)) return narrowedSql;
  QString sql = narrowedSql;
  // Only the ids: an index of the kinds or the room would be probed per candidate.
  sql.insert(at + QStringLiteral(" FROM Message").size(), QStringLiteral(" NOT INDEXED"));
  // The ties in the order of the room's rows walked backwards on message_page_idx (chat_room_id,
  // IFNULL(server_time, time), time, show, msg_type, status), the row id last.
  return sql + QStringLiteral(", show DESC, msg_type DESC, status DESC, id DESC");
}

QString hitStatement(const char* recordSql) {
  QString sql = QString::fromLatin1(recordSql);
  if (!sql.startsWith(kEveryColumn)) return QString();
  return sql.replace(0, kEveryColumn.size(), kHitColumns);
}

QList<Hit> searchRoomHits(const QString& keyword, int roomId, const QString& owner) {
  return searchRoomHits(keyword, roomId, owner, 0).hits;
}

RecordedHits searchRoomHits(const QString& keyword, int roomId, const QString& owner, qsizetype recorded) {
  RecordedHits out;
  QList<Hit>& hits = out.hits;
  if (keyword.isEmpty()) return out;
  const auto& statements = messagetable::kChatStatements;
  QString sql = hitStatement(owner.isEmpty() ? statements.searchInRoom : statements.searchInRoomByOwner);
  if (sql.isNull()) {
    const QList<ChatPtr> records = owner.isEmpty() ? Chat::searchTextMessageInChat(keyword, roomId)
                                                   : Chat::searchTextMessageInChat(keyword, roomId, owner);
    for (const ChatPtr& record : records) {
      hits.append({record->chatId().value_or(0), record->sender, record->server_time});
      if (hits.size() <= recorded && record->chatId()) out.records.insert(*record->chatId(), record);
    }
    return out;
  }
  QVariantList values{roomId};
  if (!owner.isEmpty()) values.append(records::bindValue(owner));
  values.append(messagetable::searchArguments(keyword));
  dropCatchAllPatterns(sql, values);
  // Read as messagetable::forEachCandidate reads: the index's candidates once it is ready, else
  // the scan; then the seen-text check. Once it is ready, the cheapest of the room's plans
  // (searchindex::RoomPlan) reads the same rows in the same order.
  const std::optional<QString> match = searchindex::matchExpressionFor(keyword);
  const bool asciiKeyword = isAscii(keyword);
  const SeenTextQuickCheck quick(keyword);
  records::inReadPool([&](database::Connection& db) {
    db.beginTransaction();
    database::ResultSet rs = [&] {
      if (!match || searchindex::stateOf(db, searchindex::kMessageTable) != searchindex::State::Ready)
        return db.executeQuery(sql, values);
      const searchindex::RoomPlan plan =
          searchindex::roomPlanFor(db, searchindex::kMessageTable, "chat_room_id", roomId, *match);
      if (plan == searchindex::RoomPlan::Scan) return db.executeQuery(sql, values);
      const bool localized = messagetable::localizedSeenTextMayHold(keyword);
      QVariantList narrowedValues = searchindex::narrowedValues(*match, localized);
      narrowedValues.append(values);
      const QByteArray scan = sql.toLatin1();
      const QString narrowed = searchindex::narrowed(scan.constData(), searchindex::kMessageTable, localized);
      return db.executeQuery(plan == searchindex::RoomPlan::ById ? byIdStatement(narrowed) : narrowed, narrowedValues);
    }();
    Candidate row;
    while (rs.next()) {
      row.read(rs);
      const std::optional<bool> holds = quick.holds(row, row.payload);
      // The full check may name the sender, the quick one never.
      if (!holds) {
        row.readText();
        row.readSender(rs);
      }
      if (holds ? !*holds : !seenTextHolds(seenTextOf(row), keyword, asciiKeyword)) continue;
      if (holds) row.readSender(rs);
      hits.append({row.rowId, row.sender, row.server_time});
    }
    rs.close();
    const qsizetype first = std::min(recorded, hits.size());
    if (first > 0) {
      QStringList marks;
      QVariantList ids;
      for (qsizetype i = 0; i < first; ++i) {
        marks << QStringLiteral("?");
        ids << hits.at(i).id;
      }
      const QString records = QStringLiteral("SELECT * FROM Message WHERE id IN (%1)").arg(marks.join(u','));
      for (const ChatPtr& record : messagetable::queryAll<Chat>(db, records, ids))
        if (record->chatId()) out.records.insert(*record->chatId(), record);
    }
    db.commit();
  });
  messagetable::kickSearchIndex();
  return out;
}

}  // namespace chatroomsearch
