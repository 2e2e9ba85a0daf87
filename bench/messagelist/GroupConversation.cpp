/*
 * Builds a reproducible group conversation and writes it into a keyed SQLite file. A message's
 * sender, picture, kind, text and unique id are computed from its index with no random input, so a
 * checker can recompute what a stored message should show. The writer uses the same functions:
 * contacts first, then messages, then the group row that points at the last message, in one
 * transaction. Changing a formula changes both the stored data and what checks expect.
 */
#include "GroupConversation.h"
#include "../common/BareSql.h"

#include <sqlite3.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace bench {

namespace {

// Message i is stamped i * 20 seconds after the base, so index order is time order and 4320
// messages span one day.
constexpr double kBaseTime = 1766200000.0;
constexpr double kSecondsApart = 20.0;
constexpr double kServerDelay = 0.25;
constexpr qint64 kFirstGlobalId = 60000000;
// One message in eight shows a picture; one in six is the account's own.
constexpr int kPictureEvery = 8;
constexpr int kOwnEvery = 6;

const QString kUniquePrefix = QStringLiteral("group-");

const char kInsertContact[] =
    "INSERT INTO Contact (id, account_name, display_name, favorite, friend, block) VALUES(?, ?, ?, 0, ?, 0)";
// Binds count the question marks, not the columns: owner is the fourth column but parameter 3,
// because read_count is a literal. A new ? in the middle shifts the later binds.
const char kInsertMessage[] =
    "INSERT INTO GroupMessage (status, read_count, msg, owner, group_id, time, msg_type, show, server_time, global_id, "
    "from_device, hash_type, receiver, unique_id, send_time) VALUES(?, 1, ?, ?, ?, ?, ?, 1, ?, ?, ?, 1, '*', ?, ?)";
const char kInsertGroup[] =
    "INSERT INTO GroupInfo (id, last_update_time, input_text, last_msg_id, member_list, group_name, favorite, show, "
    "status, inviter, relation, type, member_count, switch_chat) VALUES(?, ?, NULL, ?, ?, ?, 0, 1, 1, ?, 1, 0, ?, 1)";

QString memberList(int members, const QString& account) {
  QJsonArray list;
  for (int m = 0; m < members; ++m)
    list.append(QJsonObject{{QStringLiteral("userName"), groupMemberAccount(m, account)},
                            {QStringLiteral("userId"), 100000 + m},
                            {QStringLiteral("displayName"), groupMemberDisplayName(m)}});
  return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

struct Statements {
  sqlite3_stmt* contact = nullptr;
  sqlite3_stmt* message = nullptr;
  sqlite3_stmt* group = nullptr;
  ~Statements() {
    sqlite3_finalize(contact);
    sqlite3_finalize(message);
    sqlite3_finalize(group);
  }
};

}  // namespace

QString groupMemberAccount(int m, const QString& account) {
  return m == 0 ? account : QStringLiteral("member%1").arg(m, 4, 10, QLatin1Char('0'));
}

// The number keeps names distinct once the ten first names repeat: member 2 is "Chen 2", member 12
// is "Chen 12".
QString groupMemberDisplayName(int m) {
  static const QStringList first = {QStringLiteral("Ana"),  QStringLiteral("Bảo"),  QStringLiteral("Chen"),
                                    QStringLiteral("Dara"), QStringLiteral("Emi"),  QStringLiteral("Farid"),
                                    QStringLiteral("Gao"),  QStringLiteral("Hnin"), QStringLiteral("Isra"),
                                    QStringLiteral("Jun")};
  return m == 0 ? QStringLiteral("Me") : QStringLiteral("%1 %2").arg(first.at(m % first.size())).arg(m);
}

// Indexes 2, 8, 14 and so on go to the account, the rest to members 1 to members - 1: with 101
// members, message 3 gives 1 + 111 % 100 = 12. The early return also keeps the modulus from being
// zero in a group of one.
int groupSenderOf(int i, int members) {
  if (members <= 1 || i % kOwnEvery == 2) return 0;
  return 1 + (i * 37) % (members - 1);
}

// Message 13 (13 % 8 = 5) takes picture number 13 / 8 = 1. Picture indexes are odd and the
// account's own are even, so in a group of two or more no picture is the account's own.
int groupAssetOf(int i, const std::vector<MediaAsset>& assets) {
  return i % kPictureEvery == 5 ? mediaAssetOf(i / kPictureEvery, assets) : -1;
}

int groupMessageType(int i, const std::vector<MediaAsset>& assets) {
  const int a = groupAssetOf(i, assets);
  return a < 0 ? 0 : storedMessageType(assets[static_cast<size_t>(a)].kind);
}

QString groupMessageText(int i, const std::vector<MediaAsset>& assets) {
  return groupAssetOf(i, assets) < 0 ? conversationText(i) : QString();
}

QString groupUniqueId(int i) {
  return kUniquePrefix + QString::number(i);
}

// "group-42" gives 42; "group-x" fails the conversion and "group--3" is negative, so both give -1.
int groupIndexOfUniqueId(const QString& uniqueId) {
  if (!uniqueId.startsWith(kUniquePrefix)) return -1;
  bool ok = false;
  const int i = uniqueId.mid(kUniquePrefix.size()).toInt(&ok);
  return ok && i >= 0 ? i : -1;
}

bool writeGroupConversation(const QString& path, const QByteArray& passPhrase, const QString& account, int members,
                            int messages, const std::vector<MediaAsset>& assets, GroupConversation& group,
                            QString& error) {
  sqlite3* db = sqlOpenKeyed(path, passPhrase, error);
  if (!db) return false;
  // An empty table gives 0, so its first group gets id 1. The caller's group is filled before the
  // inserts and keeps these values even when a later step fails.
  group = {std::max<qint64>(sqlScalar(db, "SELECT IFNULL(MAX(id), 0) FROM GroupInfo"), 0) + 1,
           QStringLiteral("Company all hands"), members, messages};
  qint64 contactId = std::max<qint64>(sqlScalar(db, "SELECT IFNULL(MAX(id), 0) FROM Contact"), 0);
  Statements s;
  // Set before BEGIN, as SQLite does not change the synchronous level inside a transaction. The
  // negative cache size counts KiB: 128 MiB.
  bool ok = sqlExec(db, "PRAGMA cache_size = -131072", error) && sqlExec(db, "PRAGMA synchronous = OFF", error);
  ok = ok && sqlite3_prepare_v2(db, kInsertContact, -1, &s.contact, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db, kInsertMessage, -1, &s.message, nullptr) == SQLITE_OK &&
       sqlite3_prepare_v2(db, kInsertGroup, -1, &s.group, nullptr) == SQLITE_OK;
  if (!ok && error.isEmpty()) error = QString::fromUtf8(sqlite3_errmsg(db));
  ok = ok && sqlExec(db, "BEGIN", error);
  // The members the account knows have contacts: every one here, one in ten a friend.
  for (int m = 1; ok && m < members; ++m) {
    sqlite3_bind_int64(s.contact, 1, ++contactId);
    sqlBindText(s.contact, 2, groupMemberAccount(m, account));
    sqlBindText(s.contact, 3, groupMemberDisplayName(m));
    sqlite3_bind_int(s.contact, 4, m % 10 == 0 ? 1 : 0);
    ok = sqlStepOnce(db, s.contact, error);
  }
  for (int i = 0; ok && i < messages; ++i) {
    const int member = groupSenderOf(i, members);
    const bool own = member == 0;
    const int a = groupAssetOf(i, assets);
    const QJsonObject payload = a < 0 ? QJsonObject{{QStringLiteral("msg"), conversationText(i)}}
                                      : mediaPayload(i, assets[static_cast<size_t>(a)]);
    const int status = a < 0 ? (own ? 2 : 0) : mediaStatus(assets[static_cast<size_t>(a)].kind, own);
    // Message 3 gets time base + 60, server time base + 60.25 and send time base + 59.5.
    const double time = kBaseTime + i * kSecondsApart;
    sqlite3_bind_int(s.message, 1, status);
    sqlBindText(s.message, 2, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
    sqlBindText(s.message, 3, groupMemberAccount(member, account));
    sqlite3_bind_int64(s.message, 4, group.groupId);
    sqlite3_bind_double(s.message, 5, time);
    sqlite3_bind_int(s.message, 6, groupMessageType(i, assets));
    sqlite3_bind_double(s.message, 7, time + kServerDelay);
    sqlite3_bind_int64(s.message, 8, kFirstGlobalId + i);
    sqlite3_bind_int(s.message, 9, own ? 1 : 0);
    sqlBindText(s.message, 10, groupUniqueId(i));
    sqlite3_bind_double(s.message, 11, time - 0.5);
    ok = sqlStepOnce(db, s.message, error);
  }
  if (ok) {
    sqlite3_bind_int64(s.group, 1, group.groupId);
    sqlite3_bind_double(s.group, 2, kBaseTime + messages * kSecondsApart);
    // Read before the group row is inserted, while the connection's last insert is still the
    // newest message.
    sqlite3_bind_int64(s.group, 3, sqlite3_last_insert_rowid(db));
    sqlBindText(s.group, 4, memberList(members, account));
    sqlBindText(s.group, 5, group.name);
    sqlBindText(s.group, 6, groupMemberAccount(1, account));
    sqlite3_bind_int(s.group, 7, members);
    ok = sqlStepOnce(db, s.group, error);
  }
  ok = ok && sqlExec(db, "COMMIT", error);
  if (!ok) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  // The statements are finalized when s leaves scope, after this call. sqlite3_close_v2 keeps the
  // connection alive until then, where sqlite3_close would refuse with SQLITE_BUSY and leave it
  // open.
  sqlite3_close_v2(db);
  return ok;
}

}  // namespace bench
