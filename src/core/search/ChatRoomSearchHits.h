#pragma once
// A one-to-one room's text search kept small: the rows and order of Chat::searchTextMessageInChat
// (the same statement, index and seen-text check), each match kept as its id, sender and server
// time. Each candidate reads only the columns the check and the hit need, not a whole record, and
// ASCII texts skip the full folding: a common word makes every message of the room a candidate.
// The rows shown read their records by id. Reads the read-only pool: call it off the GUI thread.
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Chat;

namespace chatroomsearch {

struct Hit {
  qint64 id = 0;   // the message's row id
  QString sender;  // its owner; null for none
  std::optional<double> serverTime;
};

// The room's messages whose seen text holds the keyword (`owner`'s alone when not empty), newest
// first. An empty keyword finds nothing (the records' form lists the owner's messages then).
QList<Hit> searchRoomHits(const QString& keyword, int roomId, const QString& owner);
// The same, and the records of the first `recorded` hits (id -> record, of those still there)
// read with them: the rows shown first need them at once, and a read of their own would take a
// connection and a read lock again.
struct RecordedHits {
  QList<Hit> hits;
  QHash<qint64, std::shared_ptr<Chat>> records;
};
RecordedHits searchRoomHits(const QString& keyword, int roomId, const QString& owner, qsizetype recorded);

// The seen text of a row as messagetable::seenText gives it. A text, picture or card notice whose
// payload is just {"msg":"..."} with nothing the JSON parse would change inside is answered
// without the parse: a common word makes every message of the room a candidate.
QString seenTextOf(const Chat& row);

// Whether a row's seen text holds the keyword, as messagetable::seenTextMatches decides
// (searchindex::foldedContains); `asciiKeyword`: the keyword is ASCII alone.
bool seenTextHolds(const QString& seenText, const QString& keyword, bool asciiKeyword);

// The records' statement reading the hit's columns in place of every column; null when the
// statement does not read every column of its table.
QString hitStatement(const char* recordSql);

// The narrowed statement reading its candidates by id and then sorting them, in the order the
// room's rows walked in order give (searchindex::RoomPlan::ById); the statement as it is when it
// is not the room's narrowed hit statement.
QString byIdStatement(const QString& narrowedSql);

}  // namespace chatroomsearch
