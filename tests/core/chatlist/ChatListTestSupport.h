/*
 * Stores conversations with plain SQL and turns the rows the chat list loads from them into short
 * strings a test can compare. The row structs default to an ordinary visible conversation, so a
 * test sets only the fields it is about. Each writer goes through insert(), and the ids chain: a
 * contact's id goes into its room, the room's id into its messages. snapshot() fixes account,
 * options and tag entries at the moment of the call, so a tag stored afterwards is not in it.
 * describe(), together with r() and g(), gives the loaded order in a readable form.
 */
#pragma once
// Fixture of the chat-list tests: a signed-in account on a real keyed database, with helpers
// that store contacts, rooms, groups, messages and tags as plain rows, and readers of a row list.
#include <QStringList>
#include <QVariant>

#include "RecordTestSupport.h"
#include "core/chatlist/ChatListData.h"
#include "core/database/DataBaseManager.h"

namespace chatlisttest {

// A one-to-one room row; unset values are NULL (or the column's default).
struct RoomRow {
  qint64 type = 0;
  // Lies before the default message time of 1700000000, and addMessage() does not raise it; a test
  // that needs the two to agree updates the room itself.
  QVariant lastUpdateTime = 1600000000.0;
  QVariant inputText;
  QVariant draftServerTime;
  QVariant show = 1;  // listed even without messages
  qint64 lastMsg = -1;
};

// A group row.
struct GroupRow {
  QString name = QStringLiteral("group");
  int relation = 1;  // 1 joined, 0 invited
  int type = 0;      // 0 group, 1 anonymous group
  bool favorite = false;
  QVariant show = 1;
  QVariant lastUpdateTime = 1600000000.0;
  QVariant inputText;
  QVariant draftServerTime;
};

// A message row of a room or group.
struct MessageRow {
  QString owner = QStringLiteral("peer");
  // 0 makes the message unread; the default is a message already read.
  int readCount = 1;
  int show = 1;
  int status = 2;
  int kind = 0;
  double time = 1700000000.0;
  QVariant fromDevice;
  // Not unique: messages left at the default share the value 1. An invalid QVariant is stored as
  // NULL.
  QVariant globalId = 1;
};

inline MessageRow unreadMessage(const QString& owner = QStringLiteral("peer")) {
  MessageRow m;
  m.owner = owner;
  m.readCount = 0;
  return m;
}

inline GroupRow groupRow(const QString& name, int relation = 1, int type = 0, bool favorite = false) {
  GroupRow g;
  g.name = name;
  g.relation = relation;
  g.type = type;
  g.favorite = favorite;
  return g;
}

inline RoomRow roomOfType(qint64 type) {
  RoomRow r;
  r.type = type;
  return r;
}

// A draft longer than 20 characters, as the input field stores it.
inline QString longDraft() {
  // The text alone has 37 characters, so the draft is long enough whether the text or the whole
  // JSON is measured.
  return QStringLiteral("{\"type\":0,\"text\":\"a draft longer than twenty characters\"}");
}

class ChatListTest : public recordtest::SignedInTest {
 protected:
  // The new id is read on the same connection inside the same block, and returning it relies on
  // inDB having run that block to its end. A failed statement is recorded without stopping the
  // test, and the id then means nothing.
  qint64 insert(const QString& sql, const QVariantList& args) {
    qint64 id = 0;
    inDB([&](database::Connection& db) {
      EXPECT_TRUE(db.executeUpdate(sql, args)) << sql.toStdString();
      id = db.lastInsertRowId();
    });
    return id;
  }
  void exec(const QString& sql, const QVariantList& args = {}) { insert(sql, args); }
  // Gives an invalid QVariant when no row matches, so isValid() tells a missing row from a stored
  // 0, which toInt() alone cannot.
  QVariant value(const QString& sql, const QVariantList& args = {}) {
    QVariant result;
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(sql, args);
      if (rs.next()) result = rs.objectForColumn(0);
      rs.close();
    });
    return result;
  }

  qint64 addContact(const QString& name, bool favorite = false) {
    // The display name differs from the account name, bob becoming bob-display, so a test cannot
    // mistake one for the other.
    return insert(
        QStringLiteral("INSERT INTO Contact (account_name, display_name, friend, favorite) VALUES (?, ?, 1, ?)"),
        {name, name + QStringLiteral("-display"), favorite ? 1 : 0});
  }
  qint64 addRoom(qint64 contactId, const RoomRow& r = {}) {
    return insert(QStringLiteral("INSERT INTO ChatRoom (contact_id, type, last_msg_id, input_text, show, "
                                 "last_update_time, draft_server_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {contactId, r.type, r.lastMsg, r.inputText, r.show, r.lastUpdateTime, r.draftServerTime});
  }
  // A contact with its person room.
  qint64 addPerson(const QString& name, const RoomRow& r = {}, bool favorite = false) {
    return addRoom(addContact(name, favorite), r);
  }
  // Writes the message row alone; last_msg_id and last_update_time of the room stay as addRoom()
  // stored them.
  qint64 addMessage(qint64 roomId, const MessageRow& m = {}) {
    return insert(QStringLiteral("INSERT INTO Message (chat_room_id, msg_type, show, time, read_count, status, owner, "
                                 "from_device, global_id, msg) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '{\"msg\":\"hi\"}')"),
                  {roomId, m.kind, m.show, m.time, m.readCount, m.status, m.owner, m.fromDevice, m.globalId});
  }
  // The caller picks the id here, while a room gets its id from the database.
  void addGroup(qint64 id, const GroupRow& g = {}) {
    exec(
        QStringLiteral("INSERT INTO GroupInfo (id, group_name, relation, type, favorite, status, show, last_msg_id, "
                       "last_announce_id, last_update_time, input_text, draft_server_time) VALUES (?, ?, ?, ?, ?, 1, "
                       "?, -1, -1, ?, ?, ?)"),
        {id, g.name, g.relation, g.type, g.favorite ? 1 : 0, g.show, g.lastUpdateTime, g.inputText, g.draftServerTime});
  }
  qint64 addGroupMessage(qint64 groupId, const MessageRow& m = {}) {
    return insert(QStringLiteral("INSERT INTO GroupMessage (group_id, msg_type, show, time, read_count, status, owner, "
                                 "from_device, global_id, tr_id, msg) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 5, '')"),
                  {groupId, m.kind, m.show, m.time, m.readCount, m.status, m.owner, m.fromDevice, m.globalId});
  }
  void addTag(int tagId, const QString& name) {
    exec(QStringLiteral("INSERT INTO Tag (tag_id, tag_name, member_count, status) VALUES (?, ?, 0, 1)"), {tagId, name});
  }
  // A person is given by userName with contactType 1 and userId 0; a group by its id in userId
  // with contactType 2 and a null userName.
  void addTagMember(int tagId, const QString& userName, int userId, int contactType) {
    exec(QStringLiteral("INSERT INTO TagContact (tag_id, user_name, user_id, contact_type, status) VALUES (?, ?, ?, ?, "
                        "1)"),
         {tagId, userName, userId, contactType});
  }
  // An own text message of this device that never reached the server (expired long ago).
  MessageRow expiredOwnMessage() const {
    MessageRow m;
    m.owner = accountName;
    m.status = 1;
    m.fromDevice = 1;
    m.globalId = QVariant();
    m.time = 1000.0;
    return m;
  }

 public:
  // "r<room id>" / "g<group id>" / "t<tag id>" per row, in order.
  static QStringList describe(const QList<chatlist::ChatListRow>& rows) {
    QStringList out;
    for (const chatlist::ChatListRow& row : rows) {
      const auto id = chatlist::rowId(row);
      // A row without an id still takes its place in the output, so the rows after it do not shift
      // in the comparison.
      const QString number = id ? QString::number(*id) : QStringLiteral("?");
      switch (chatlist::rowKind(row)) {
        case chatlist::RowKind::Room:
          out << QStringLiteral("r") + number;
          break;
        case chatlist::RowKind::Group:
          out << QStringLiteral("g") + number;
          break;
        case chatlist::RowKind::Tag:
          out << QStringLiteral("t") + number;
          break;
        default:
          out << QStringLiteral("-");
      }
    }
    return out;
  }
  static QString r(qint64 id) { return QStringLiteral("r%1").arg(id); }
  static QString g(qint64 id) { return QStringLiteral("g%1").arg(id); }

 protected:
  // A snapshot of the given filter for the signed-in account.
  chatlist::ChatListFilterSnapshot snapshot(std::optional<int> tagIndex = std::nullopt,
                                            chatlist::ChatListOptions options = {}) {
    chatlist::ChatListFilterSnapshot s;
    s.accountName = accountName;
    s.options = options;
    // tagIndex counts within these entries, the fixed filters first: with one stored tag there are
    // five, and the stored one has index 4. No index means the whole list.
    s.tags = chatlist::buildTagEntries(accountName, options);
    s.tagIndex = tagIndex;
    return s;
  }
};

}  // namespace chatlisttest
