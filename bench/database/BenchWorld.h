#pragma once
// The database benchmark's state shared by its steps and its checks: the data of both kinds of
// message, what each side stored of them, the two sides' connections, and the problems found.
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "BareSqlCipher.h"
#include "Workload.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"

namespace dbbench {

// One kind of message (one-to-one or group): its rows and what each side stored of them.
struct Kind {
  bool group = false;
  bench::MessageSet set;
  const char* bareInsertSql = nullptr;
  const char* countSql = nullptr;
  const char* allSql = nullptr;  // the rows from an id on, in id order
  // Stored ids per side; empty until that side stored its rows.
  std::vector<qint64> recordIds;
  std::vector<qint64> bareIds;

  // The rows of other rooms stored in bulk before `set` (ids 1 to historyRows): made again room by
  // room when needed, never held whole.
  qint64 historyRows = 0;
  int historyRooms = 0;
  qint64 historyFirstRoomId = 0;
  quint32 historySeed = 0;
  std::map<qint64, qint64> historyUnread;  // their unread counts, worked out while storing them
  // The room in the middle of the table, whose pages the page steps read.
  int middleRoom = 0;
  qint64 middleRoomId = 0;
  bench::MessageSet middleSet;  // that room's rows alone

  QString name() const { return group ? QStringLiteral("group messages") : QStringLiteral("one-to-one messages"); }
};

struct World {
  bench::Sizes sizes;
  bool full = false;
  bool withUndecrypted = true;  // the edition counts and pages rows not decrypted yet
  QString recordAccount = QStringLiteral("benchrecord");
  QString bareAccount = QStringLiteral("benchbare");
  QString barePath;
  QByteArray passPhrase;
  Kind chats;
  Kind groups;
  std::vector<ChatRoomPtr> rooms;        // the record side's rooms, one per room of `chats`
  std::vector<GroupInfoPtr> groupInfos;  // and its groups, one per group of `groups`
  ChatRoomPtr middleRoom;                // the middle rooms of the tables
  GroupInfoPtr middleGroup;

  // The bare side's connections: read-write as the queue opens it, read-only as the pool does.
  bench::BareDatabase bareWrite;
  bench::BareDatabase bareRead;

  QStringList problems;
  void problem(const QString& text) {
    if (!problems.contains(text)) problems.append(text);
  }
};

World& world();

// Each side's part of the steps, which the checks call again.
bool storeRecord(Kind& kind);
bool storeBare(Kind& kind);
QList<ChatPtr> recordChatPage(const ChatRoomPtr& room, qint64 offset);
QList<GroupChatPtr> recordGroupPage(const GroupInfoPtr& group, qint64 offset);
// Oldest first, as the records answer.
bool barePage(const Kind& kind, qint64 roomId, qint64 offset, std::vector<bench::PlainMessage>& rows);
std::map<qint64, qint64> recordUnreadChats();
std::map<qint64, qint64> bareUnreadChats();
qint64 recordUnreadOneRoom(qint64 roomId);
qint64 bareUnreadOneRoom(qint64 roomId);
std::map<qint64, qint64> recordUnreadGroups();
std::map<qint64, qint64> bareUnreadGroups();
qint64 recordUnreadOneGroup(qint64 groupId);
qint64 bareUnreadOneGroup(qint64 groupId);

// After the timings: both sides stored and read the same rows, and the rows the data calls for.
void verify();

}  // namespace dbbench
