#include "core/search/ChatRoomSearchHits.h"

#include <algorithm>

#include "core/database/MessageSearchGrams.h"
#include "core/database/MessageSearchSchema.h"
#include "core/database/records/Chat.h"
#include "core/database/records/ChatSearch.h"

namespace chatroomsearch {

namespace {

const QString kEveryColumn = QStringLiteral("SELECT * FROM ");
// In the order Candidate::read takes them.
const QString kHitColumns = QStringLiteral("SELECT id, owner, msg, msg_type, status, server_time FROM ");

// What the seen-text check reads of a row (kind, status, payload) and the hit's own columns. One
// object serves every row of a search: a whole record per candidate cost as much as the check.
class Candidate : public Chat {
 public:
  void read(const database::ResultSet& rs) {
    rowId = rs.longLongIntForColumn(0);
    sender = rs.stringForColumn(1);
    setText(rs.stringForColumn(2));
    // NULL numbers read as 0, as the record reads them.
    messageType = static_cast<int>(rs.longLongIntForColumn(3));
    sendStatus = static_cast<int>(rs.longLongIntForColumn(4));
    server_time = rs.columnIsNull(5) ? std::nullopt : std::optional<double>(rs.doubleForColumn(5));
  }
  qint64 rowId = 0;
};

bool isAscii(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

bool seenTextHolds(const QString& seenText, const QString& keyword, bool asciiKeyword) {
  if (seenText.isNull()) return false;
  // Folding ASCII is lower-casing it, and a case-blind comparison of ASCII is that: the same
  // answer as the full folding without its three copies of every candidate's text.
  if (asciiKeyword && isAscii(seenText)) return seenText.contains(keyword, Qt::CaseInsensitive);
  return searchindex::foldedContains(seenText, keyword);
}

QString hitStatement(const char* recordSql) {
  QString sql = QString::fromLatin1(recordSql);
  if (!sql.startsWith(kEveryColumn)) return QString();
  return sql.replace(0, kEveryColumn.size(), kHitColumns);
}

QList<Hit> searchRoomHits(const QString& keyword, int roomId, const QString& owner) {
  if (keyword.isEmpty()) return {};
  const auto& statements = messagetable::kChatStatements;
  const QString sql = hitStatement(owner.isEmpty() ? statements.searchInRoom : statements.searchInRoomByOwner);
  QList<Hit> hits;
  if (sql.isNull()) {
    const QList<ChatPtr> records = owner.isEmpty() ? Chat::searchTextMessageInChat(keyword, roomId)
                                                   : Chat::searchTextMessageInChat(keyword, roomId, owner);
    for (const ChatPtr& record : records)
      hits.append({record->chatId().value_or(0), record->sender, record->server_time});
    return hits;
  }
  QVariantList values{roomId};
  if (!owner.isEmpty()) values.append(records::bindValue(owner));
  values.append(messagetable::searchArguments(keyword));
  // Read as messagetable::forEachCandidate reads: the index's candidates once it is ready, else
  // the scan; then the seen-text check.
  const std::optional<QString> match = searchindex::matchExpressionFor(keyword);
  const bool asciiKeyword = isAscii(keyword);
  records::inReadPool([&](database::Connection& db) {
    db.beginTransaction();
    database::ResultSet rs = [&] {
      if (!match || searchindex::stateOf(db, searchindex::kMessageTable) != searchindex::State::Ready)
        return db.executeQuery(sql, values);
      QVariantList narrowedValues{*match, searchindex::localizedEntry()};
      narrowedValues.append(values);
      const QByteArray scan = sql.toLatin1();
      return db.executeQuery(searchindex::narrowed(scan.constData(), searchindex::kMessageTable), narrowedValues);
    }();
    Candidate row;
    while (rs.next()) {
      row.read(rs);
      if (seenTextHolds(messagetable::seenText(row), keyword, asciiKeyword))
        hits.append({row.rowId, row.sender, row.server_time});
    }
    rs.close();
    db.commit();
  });
  messagetable::kickSearchIndex();
  return hits;
}

}  // namespace chatroomsearch
