#pragma once
// The data both sides of the database benchmark store and read: received one-to-one and group
// messages, made deterministically so that every run (and both sides of one run) stores the same
// rows, and the answers the reads must give, worked out from the data itself.
#include <QString>
#include <QVector>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace bench {

struct Sizes {
  int messages = 0;  // one-to-one messages the store step stores
  int rooms = 0;
  int groupMessages = 0;
  int groups = 0;
  // Rows of other rooms and groups already in the tables before the store steps, stored untimed
  // in bulk; the pages are read from the room (group) in the middle of its table.
  int historyMessages = 0;
  int historyRooms = 0;
  int historyGroupMessages = 0;
  int historyGroups = 0;
  int pageSize = 50;
  // The older page starts this many listed rows below the newest.
  int olderOffset = 0;
  // Pages of one topic are at most this long; each page is one transaction, as the receiver
  // writes them.
  int transactionPage = 1000;
};
Sizes shortSizes();
Sizes fullSizes();

// One message row as the receiver stores it. Every value both sides bind comes from here.
struct MessageValues {
  qint64 room = 0;  // chat_room_id, or group_id for a group row
  int status = 0;
  int readCount = 0;
  QString owner;
  QString msg;
  double time = 0;
  int msgType = 0;
  std::optional<double> duedate;
  int show = 1;
  qint64 trId = 0;
  double trTime = 0;
  qint64 hashType = 0;
  qint64 hashId = 0;
  QString hashContentKey;
  int fromDevice = 0;
  double sendTime = 0;
  int edited = 0;
  std::optional<qint64> globalId;
  std::optional<double> serverTime;
  qint64 readToDeleteSecond = 0;
  std::optional<double> burnTime;
  QString fromUuid;
  int playStatus = 0;
  QString feedbackRecord;  // null: none
  int noteType = 0;
  QString uniqueId;
  std::optional<qint64> topicSequenceId;
  // Group rows only.
  QString receiver;
  QString receivedMember;
};

// All rows of one kind (one-to-one or group), in insertion order: the row id of rows[i] in a
// fresh table is i + 1. Rows of one room are contiguous, in the order the room's topic delivers
// them.
struct MessageSet {
  // The row id of rows[0] in the table; the ids of a set's rows follow each other.
  qint64 firstId = 1;
  std::vector<MessageValues> rows;
  // For each room, its [first, end) range in rows.
  std::vector<std::pair<int, int>> roomRanges;
  std::vector<qint64> roomIds;
};

// `count` rows in `rooms` rooms with ids from firstRoomId; each room's rows depend on the seed and
// the room's index only, so that one room can be made again on its own (makeRoom).
MessageSet makeMessages(const QString& account, int count, int rooms, qint64 firstRoomId, bool group, quint32 seed);
// Room `index` of that set alone, firstId set to its first row's id in a table that holds the
// set from `firstId` on.
MessageSet makeRoom(const QString& account, int count, int rooms, qint64 firstRoomId, bool group, quint32 seed,
                    int index, qint64 firstId);
// Calls `add` with the set's rooms in order, a few at a time (the rows of `chunk` rooms each
// call), without holding more of them at once.
void forEachChunk(const QString& account, int count, int rooms, qint64 firstRoomId, bool group, quint32 seed, int chunk,
                  const std::function<bool(const MessageSet&)>& add);

// What the reads must answer, from the data alone.
// Unread per room as the grouped count reads it: read_count 0 and shown (or not decrypted yet,
// when the edition shows such rows).
std::map<qint64, qint64> expectedUnread(const MessageSet& set, bool withUndecrypted);
// The newest page of the room as the chat view asks for it: row ids, oldest first. Rows that are
// shown and not pins, reactions or undecryptable ones, plus (when the edition shows them) the rows
// not decrypted yet or undecryptable whatever their show, except pins, reactions and hidden ones;
// newest first by server time (local time when there is none), then local time.
QVector<qint64> expectedNewestPage(const MessageSet& set, int roomIndex, int pageSize, bool withUndecrypted);
// The same, `offset` listed rows below the newest.
QVector<qint64> expectedPage(const MessageSet& set, int roomIndex, int offset, int pageSize, bool withUndecrypted);

}  // namespace bench
