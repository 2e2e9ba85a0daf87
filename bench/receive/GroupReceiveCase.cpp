// The group case of the receive benchmark: text envelopes of several members, fetched from the
// groups' "chatroom/<id>/MessageBox" topics in pages of 1,000, sealed with the group's own key of
// its key version (cipher code 9) and a few with the key-table group key (code 6).
//
// Program: the engine's page dispatch into the receive servicer's group entry, one unit of work
// per page on the account's write queue (the group and invite check, the receiver list, deletion
// marks, duplicate checks, the encrypted row, the group's key, decryption, the decoded row, the
// group's last message, earlier reactions, the announcement to the message hub). The read times
// the entry queues per group afterwards run untimed between pages: they are units of work of
// their own, not part of the page's.
// Bare: per envelope, the statements that work needs, once each, with the sqlite3 C API on a
// keyed SQLCipher file of the same schema; the key-table digest, the key and IV digests and
// AES-256-CBC with OpenSSL; the payload parsed; the row appended to an announcement list. One
// transaction per page.
#include "GroupReceiveCase.h"

#include <openssl/evp.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "../common/BareCrypto.h"
#include "../database/BareSqlCipher.h"
#include "../database/Statements.h"
#include "MinimalFloor.h"
#include "ReceiveSupport.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/Deployment.h"

namespace receivebench {
namespace {

using bench::BareDatabase;

constexpr int kPage = 1000;
constexpr int kGroups = 4;
constexpr qint64 kFirstGroupId = 5100;
constexpr qint64 kFirstKeyVersion = 1700000000100;
constexpr int kMembers = 6;
// Every this many envelopes one is sealed with the key-table group key (code 6).
constexpr int kKeyTableEvery = 25;

struct GroupEnvelope {
  std::shared_ptr<GetMessageResult> result;
  QString plain;  // the text inside
};

struct Page {
  QString topic;
  engine::FetchedPage records;
};

struct GroupWorld {
  explicit GroupWorld(QStringList& list) : problems(list) {}
  QStringList& problems;
  void problem(const QString& text) { problems.append(text); }

  QString account = QStringLiteral("benchgroupreceiver");
  QString bareAccount = QStringLiteral("benchgroupbarereceiver");
  QString minimalAccount = QStringLiteral("benchgroupminimalreceiver");
  std::map<qint64, QString> groupKeys;  // group id to its own key of its key version
  std::vector<GroupEnvelope> envelopes;
  std::vector<Page> pages;
  bare::Cipher cipher;
  QStringList keyTable;    // the deployment's key table, for the code-6 key
  qint64 accountLifetime;  // seconds a received message lives, the account's setting
};

qint64 groupIdOf(int index) {
  return kFirstGroupId + index;
}
qint64 keyVersionOf(qint64 groupId) {
  return kFirstKeyVersion + groupId;
}
QString memberName(int index) {
  return QStringLiteral("benchmember%1").arg(index);
}
QString topicOf(qint64 groupId) {
  return QStringLiteral("chatroom/%1/MessageBox").arg(groupId);
}

// --- Set-up: the groups with their keys, and the envelopes ---

// The groups the account belongs to (joined a day before the envelopes), each with its own key.
bool seedGroups(GroupWorld& w, database::DatabaseQueue& queue) {
  bool stored = true;
  const double invited = QDateTime::currentSecsSinceEpoch() - 86400.0;
  queue.inDatabase([&](database::Connection& db) {
    for (const auto& [id, key] : w.groupKeys) {
      auto group = std::make_shared<GroupInfo>();
      group->groupId = id;
      group->type = 0;
      group->relation = 1;
      group->joinStaus = 1;
      group->groupName = QStringLiteral("bench group %1").arg(id);
      group->receiveInviteTime = invited;
      group->keyVer = keyVersionOf(id);
      stored = group->createWithDB(db) && stored;
      group->addGroupEncrypt(key, db);
      stored = group->getGroupEncryptWithDB(db) == key && stored;
    }
  });
  return stored;
}

bool setUp(GroupWorld& w, int count) {
  LoginManager::instance().setLoginAccountName(w.account);
  auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) {
    w.problem(QStringLiteral("group program: the account database did not open"));
    return false;
  }
  for (int g = 0; g < kGroups; ++g) w.groupKeys[groupIdOf(g)] = randomHex(32);
  if (!seedGroups(w, *queue)) {
    w.problem(QStringLiteral("group program: the groups and their keys were not stored"));
    return false;
  }
  const auto keyDigits = bare::table("messageCipherKeyDigits", 64);
  const auto ivDigits = bare::table("messageCipherIvDigits", 32);
  if (!keyDigits || !ivDigits) {
    w.problem(QStringLiteral("the deployment's cipher tables are missing"));
    return false;
  }
  w.cipher = {*keyDigits, *ivDigits};
  w.keyTable = platform::Deployment::objectForKey(QStringLiteral("messageKeyTable")).toStringList();
  if (w.keyTable.size() != 100) {
    w.problem(QStringLiteral("the deployment's key table is missing"));
    return false;
  }
  w.accountLifetime = AccountPreferenceManager::instance().getAutoDeleteTimeByAccountName(w.account);

  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  std::map<qint64, qint64> topicSequence;
  for (int first = 0; first < count; first += kPage) {
    const qint64 groupId = groupIdOf((first / kPage) % kGroups);
    Page page{topicOf(groupId), {}};
    for (int i = first; i < std::min(count, first + kPage); ++i) {
      const bool keyTable = i % kKeyTableEvery == kKeyTableEvery - 1;
      const QString sender = memberName(i % kMembers);
      const QString plain =
          QStringLiteral("group message %1 of the receive benchmark, a line of ordinary length").arg(i);
      const QString payload =
          QString::fromUtf8(QJsonDocument(QJsonObject{{"msg", plain}}).toJson(QJsonDocument::Compact));
      const QString contentKey = randomHex(20);
      const QString key = keyTable ? HashKey::getGroupAESByGroupId(groupId) : w.groupKeys[groupId];
      // Both codes seal with the derived key and IV; they differ in where the key comes from.
      const QString sealed = HashKey::encodeStr(payload, key, contentKey, 6);
      if (sealed.isEmpty()) {
        w.problem(QStringLiteral("a group envelope could not be sealed"));
        return false;
      }
      const qint64 serverTime = now - (count - i) * 10;
      // Most go to everyone; some name their receivers, the account among them.
      const QString receiver =
          i % 10 == 0 ? QStringLiteral("%1,%2").arg(memberName((i + 1) % kMembers), w.account) : QStringLiteral("*");
      QJsonObject envelope{{"type", 0},
                           {"user_id", sender},
                           {"receiver", receiver},
                           {"id", i + 1},
                           {"time", serverTime - 5},
                           {"from", 2},
                           {"uuid", QStringLiteral("member-device")},
                           {"hash_content", sealed},
                           {"hash_content_key", contentKey},
                           {"hash_type", keyTable ? 6 : 9},
                           {"duplicate_check_mode", 1},
                           {"read_to_delete_millisecond", 0},
                           {"send_time", serverTime - 5}};
      if (!keyTable) envelope.insert("hash_id", keyVersionOf(groupId));
      const qint64 sequence = ++topicSequence[groupId];
      auto result = GetMessageResult::initWithDictionary(QJsonObject{{"topic", page.topic},
                                                                     {"sender", sender},
                                                                     {"payload", envelope},
                                                                     {"global_id", 200000 + i},
                                                                     {"sequence_id", sequence},
                                                                     {"topicSequenceId", sequence},
                                                                     {"server_time", serverTime}});
      if (!result) {
        w.problem(QStringLiteral("a group envelope could not be made a fetched record"));
        return false;
      }
      w.envelopes.push_back({result, plain});
      page.records.append(result);
    }
    w.pages.push_back(std::move(page));
  }
  return true;
}

// --- The program side ---

struct ProgramSide {
  std::shared_ptr<DNMRIMMessageReceiveServicer> servicer;
  std::shared_ptr<database::DatabaseQueue> queue;
  double heldSeconds = 0;  // the pages' units of work on the write queue
};

// One page as the engine hands it over: decrypted ahead (the first page on its own, every later
// one beside the unit of work of the page before it, as the engine's fetch does with a topic's
// pages), then one unit of work on the write queue. The clock stops only once the next page's
// decryption and the read times and announcements the page posted have run.
double runProgramPage(GroupWorld& w, ProgramSide& side, size_t index) {
  const Page& page = w.pages[index];
  QElapsedTimer timer;
  timer.start();
  if (index == 0) side.servicer->preparePage(page.records, page.topic);
  std::future<void> next;
  if (index + 1 < w.pages.size())
    next = prepareBeside(side.servicer, w.pages[index + 1].records, w.pages[index + 1].topic);
  bool taken = false;
  QElapsedTimer held;
  held.start();
  side.queue->inTransaction([&](database::Connection& db, bool&) {
    taken = engine::dispatchPage(*side.servicer, page.records, page.topic, db);
  });
  side.heldSeconds += held.nsecsElapsed() / 1e9;
  if (next.valid()) next.wait();
  side.servicer->internalQueue()->sync([] {});
  IMManager::instance().messageNotifyQueue()->sync([] {});
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (!taken) w.problem(QStringLiteral("group program: a page was not taken"));
  return seconds;
}

// --- The bare side: the floor ---

// The code-6 key: the SHA-256 hex digest of the group's key-table entry followed by its id.
std::string keyTableKey(const QStringList& table, qint64 groupId) {
  const std::string input =
      (table.at(static_cast<qsizetype>(groupId % table.size())) + QString::number(groupId)).toStdString();
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(input.data(), input.size(), md, &length, EVP_sha256(), nullptr) != 1) return {};
  static const char* const kHex = "0123456789abcdef";
  std::string hex(2 * length, '\0');
  for (unsigned int b = 0; b < length; ++b) {
    hex[2 * b] = kHex[md[b] >> 4];
    hex[2 * b + 1] = kHex[md[b] & 0xf];
  }
  return hex;
}

bool addressed(const std::string& receiver, const std::string& account) {
  if (receiver == "*") return true;
  size_t start = 0;
  while (start <= receiver.size()) {
    const size_t end = std::min(receiver.find(',', start), receiver.size());
    if (receiver.compare(start, end - start, account) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The least work that stores the same rows: the group's row (invite time, lifetimes) read once per
// page and its key once per group and key version, as the servicer keeps it; per envelope the
// checks on the envelope itself (invite time, sender, receivers), decryption, the payload parsed
// and the decoded row inserted once; the group's last message set once per page; one transaction
// per page. Announcing is an append to a list in memory.
struct BareSide {
  explicit BareSide(sqlite3* db)
      : handle(db),
        group(db, "SELECT receive_invite_time, msg_delete_time, send_due_date FROM GroupInfo WHERE id=?"),
        insert(db, bench::sql::kInsertGroupChat),
        groupKey(db, "SELECT key FROM GroupKey WHERE group_id=? AND hash_id=? AND hash_type=?"),
        lastMessage(db, "UPDATE GroupInfo SET last_update_time = ?, last_msg_id = ?, show = ? WHERE id = ?") {}
  bool ok() const { return group.ok() && insert.ok() && groupKey.ok() && lastMessage.ok(); }
  sqlite3* handle;
  Bare group;
  Bare insert;
  Bare groupKey;
  Bare lastMessage;
  std::map<std::pair<qint64, qint64>, std::string> keys;  // (group, key version) to the group's key
};

double runBarePage(GroupWorld& w, BareSide& bare, const Page& page, std::vector<Announced>& announced) {
  sqlite3* handle = bare.handle;
  const std::string account = w.account.toStdString();
  const auto fail = [&](const char* step) {
    w.problem(QStringLiteral("group bare: %1 failed: %2")
                  .arg(QLatin1String(step), QString::fromUtf8(sqlite3_errmsg(handle))));
  };
  QElapsedTimer timer;
  timer.start();
  // The write lock at once, as the program's units take it: a deferred transaction that read
  // first fails its first insert outright ("database is locked") when another connection of the
  // file, such as its search indexer, committed meanwhile; the busy time-out does not cover that.
  sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  const qint64 groupId = QStringView(page.topic).split(u'/').at(1).toLongLong();
  double invited = 0;
  qint64 groupLifetime = 0;
  qint64 sendLifetime = 0;
  if (bare.group.run({groupId}, [&](sqlite3_stmt* row) {
        invited = sqlite3_column_double(row, 0);
        groupLifetime = sqlite3_column_int64(row, 1);
        sendLifetime = sqlite3_column_int64(row, 2);
      }) != 1)
    fail("the group");
  qint64 lifetime = w.accountLifetime;
  if (groupLifetime != 0 && groupLifetime < lifetime) lifetime = groupLifetime;
  if (sendLifetime != 0 && sendLifetime < lifetime) lifetime = sendLifetime;
  double lastTime = 0;
  qint64 lastRow = 0;
  for (const GetMessageResultPtr& record : page.records) {
    const GetMessageResult& r = *record;
    const QJsonObject& e = r.payload;
    const double serverTime = r.serverTime / 1000.0;
    if (invited * 1000.0 > static_cast<double>(r.serverTime)) continue;
    const std::string sender = e.value("user_id").toString().toStdString();
    const std::string receiver = e.value("receiver").toString().toStdString();
    if (sender != r.sender.toStdString() || !addressed(receiver, account)) continue;
    const std::string contentKey = e.value("hash_content_key").toString().toStdString();
    const std::string sealed = e.value("hash_content").toString().toStdString();
    const qint64 code = e.value("hash_type").toInteger();
    const QJsonValue keyVersion = e.value("hash_id");
    std::string key;
    if (code == 6) {
      key = keyTableKey(w.keyTable, groupId);
    } else {
      std::string& known = bare.keys[{groupId, keyVersion.toInteger()}];
      if (known.empty() && bare.groupKey.run({groupId, keyVersion.toInteger(), qint64(GroupInfo::kGroupKeyHashType)},
                                             [&](sqlite3_stmt* keyRow) {
                                               known.assign(
                                                   reinterpret_cast<const char*>(sqlite3_column_text(keyRow, 0)),
                                                   static_cast<size_t>(sqlite3_column_bytes(keyRow, 0)));
                                             }) != 1)
        fail("the group's key");
      key = known;
    }
    const auto plain = bare::decode(w.cipher, sealed, key, contentKey);
    if (!plain) continue;
    const QJsonObject payload = QJsonDocument::fromJson(QByteArray::fromStdString(*plain)).object();
    const std::string text =
        QJsonDocument(QJsonObject{{"msg", payload.value("msg")}}).toJson(QJsonDocument::Compact).toStdString();
    const double time = e.value("time").toDouble() / 1000.0;
    std::vector<Value> row{qint64(2),
                           qint64(0),
                           sender,
                           text,
                           groupId,
                           time,
                           qint64(0),
                           serverTime + static_cast<double>(lifetime),
                           e.value("id").toInteger(),
                           qint64(1),
                           time,
                           receiver,
                           std::string(),
                           std::monostate{},
                           contentKey,
                           keyVersion.isUndefined() ? Value{} : Value{keyVersion.toInteger()},
                           code,
                           e.value("from").toInteger(),
                           e.value("send_time").toDouble() / 1000.0,
                           std::monostate{},
                           r.globalId,
                           serverTime,
                           e.value("read_to_delete_millisecond").toInteger() / 1000,
                           std::monostate{},
                           e.value("uuid").toString().toStdString(),
                           qint64(1),
                           std::monostate{},
                           std::monostate{},
                           r.topicSequenceId};
    if (bare.insert.run(row) < 0) {
      fail("the insert");
      continue;
    }
    lastRow = sqlite3_last_insert_rowid(handle);
    lastTime = serverTime;
    announced.push_back({r.globalId, payload.value("msg").toString().toStdString()});
  }
  if (lastRow != 0 && bare.lastMessage.run({lastTime, lastRow, qint64(1), groupId}) < 0)
    fail("the group's last message");
  sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
  return timer.nsecsElapsed() / 1e9;
}

struct Seconds {
  double program = 0;
  double bare = 0;
  double minimal = 0;
  double held = 0;
  double indexing = 0;  // the program's index after each of its pages, outside every side's time
};

// Page by page, the program, the floor and the minimal floor take turns, each page starting with
// the next one, so that none profits from running after the others.
void runSides(GroupWorld& w, BareDatabase& db, BareDatabase& minimalDb, std::vector<Announced>& announced,
              std::vector<Announced>& minimalAnnounced, Seconds& seconds) {
  BareSide bare(db.handle());
  BareSide minimal(minimalDb.handle());
  if (!bare.ok() || !minimal.ok()) {
    w.problem(QStringLiteral("group bare: a statement did not prepare: %1 / %2")
                  .arg(QString::fromUtf8(sqlite3_errmsg(db.handle())),
                       QString::fromUtf8(sqlite3_errmsg(minimalDb.handle()))));
    return;
  }
  ProgramSide program{std::make_shared<DNMRIMMessageReceiveServicer>(), DataBaseManager::instance().getDBQueue()};
  program.servicer->setUserName(w.account);
  program.servicer->setUuid(QStringLiteral("receiver-device"));
  IMManager::instance();  // the hub the rows are announced to
  // The account's read-only pool is open before its first fetch, as the chat list opens it at
  // sign-in: deriving the file's key is set-up, like the floor's opening of its file.
  DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(w.account);
  for (size_t i = 0; i < w.pages.size(); ++i) {
    for (size_t turn = 0; turn < 3; ++turn) {
      switch ((i + turn) % 3) {
        case 0:
          seconds.program += runProgramPage(w, program, i);
          seconds.indexing += indexAfterwards(w.account, w.problems);
          break;
        case 1:
          seconds.bare += runBarePage(w, bare, w.pages[i], announced);
          break;
        default:
          seconds.minimal += runBarePage(w, minimal, w.pages[i], minimalAnnounced);
      }
    }
  }
  seconds.held = program.heldSeconds;
  program.servicer->terminateSchedule();
}

// --- Checks: both sides hold every text decoded, in the same rows, and each group's last message ---

// Every group row as both sides should agree on it, by global id; only the local row id is left
// out.
constexpr char kRowsSQL[] =
    "SELECT global_id, status, read_count, owner, msg, group_id, time, msg_type, duedate, tr_id, show, tr_time, "
    "receiver, received_member, read_member, hash_content_key, hash_id, hash_type, from_device, send_time, edited, "
    "server_time, read_to_delete_second, burn_time, from_uuid, play_status, note_type, unique_id, topic_sequence_id "
    "FROM GroupMessage ORDER BY global_id";
constexpr char kLastSQL[] =
    "SELECT g.id, m.global_id FROM GroupInfo g JOIN GroupMessage m ON m.id = g.last_msg_id ORDER BY g.id";

void verify(GroupWorld& w, BareDatabase& bareDb, BareDatabase& minimalDb, const std::vector<Announced>& announced,
            const std::vector<Announced>& minimalAnnounced) {
  const auto count = static_cast<qsizetype>(w.envelopes.size());
  QStringList texts;
  DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
    auto rs = db.executeQuery(QStringLiteral("SELECT msg FROM GroupMessage WHERE status = 2 ORDER BY global_id"));
    while (rs.next())
      texts << QJsonDocument::fromJson(rs.stringForColumn(QStringLiteral("msg")).toUtf8())
                   .object()
                   .value("msg")
                   .toString();
  });
  if (texts.size() != count)
    w.problem(QStringLiteral("group program: %1 of %2 envelopes stored decoded").arg(texts.size()).arg(count));
  const auto bareDecoded = bareDb.scalar("SELECT count(*) FROM GroupMessage WHERE status = 2");
  if (bareDecoded.value_or(-1) != count || static_cast<qsizetype>(announced.size()) != count)
    w.problem(QStringLiteral("group bare: %1 rows and %2 announced of %3")
                  .arg(bareDecoded.value_or(-1))
                  .arg(announced.size())
                  .arg(count));
  for (qsizetype i = 0; i < std::min(texts.size(), count); ++i) {
    const auto at = static_cast<size_t>(i);
    if (texts[i] != w.envelopes[at].plain ||
        (at < announced.size() && QString::fromStdString(announced[at].text) != texts[i])) {
      w.problem(QStringLiteral("the group sides disagree on text %1").arg(i));
      break;
    }
  }
  const QStringList program = programRows(kRowsSQL);
  compareRows(QStringLiteral("the group floor"), program, bareRows(bareDb, kRowsSQL), w.problems);
  compareRows(QStringLiteral("the group minimal floor"), program, bareRows(minimalDb, kRowsSQL), w.problems);
  if (static_cast<qsizetype>(minimalAnnounced.size()) != count)
    w.problem(QStringLiteral("group minimal floor: %1 announced of %2").arg(minimalAnnounced.size()).arg(count));
  // Each group's last message is the last envelope of its topic on both sides.
  QStringList expected;
  std::map<qint64, qint64> last;
  for (const GroupEnvelope& e : w.envelopes)
    last[QStringView(e.result->topic).split(u'/').at(1).toLongLong()] = e.result->globalId;
  for (const auto& [id, globalId] : last) expected << QStringLiteral("%1|%2").arg(id).arg(globalId);
  if (programRows(kLastSQL) != expected || bareRows(bareDb, kLastSQL) != expected ||
      bareRows(minimalDb, kLastSQL) != expected)
    w.problem(QStringLiteral("a group's last message is not its newest envelope"));
}

}  // namespace

void runGroupCase(int count, QStringList& problems) {
  GroupWorld w(problems);
  if (!setUp(w, count)) return;
  // The bare side's file gets the schema from the same schema step, with the same pass phrase.
  DataBaseManager::instance().createDBWithAccountName(w.bareAccount);
  const auto bareQueue = DataBaseManager::instance().getDBQueueWithAccountName(w.bareAccount);
  if (!bareQueue || !seedGroups(w, *bareQueue)) {
    w.problem(QStringLiteral("group bare: the groups and their keys were not stored"));
    return;
  }
  settleBareIndex(w.bareAccount, problems);
  DataBaseManager::instance().createDBWithAccountName(w.minimalAccount);
  const auto minimalQueue = DataBaseManager::instance().getDBQueueWithAccountName(w.minimalAccount);
  BareDatabase minimalDb;
  if (!openMinimalFile(w.minimalAccount, minimalDb, minimalQueue && seedGroups(w, *minimalQueue), problems)) return;
  BareDatabase bareDb;
  if (!bareDb.open(DataBaseManager::databasePathForAccount(w.bareAccount), DataBaseManager::getSecureUUID().toUtf8(),
                   database::Connection::kOpenReadWrite | database::Connection::kOpenCreate)) {
    w.problem(QStringLiteral("group bare: the database did not open: %1").arg(QString::fromStdString(bareDb.error())));
    return;
  }
  std::vector<Announced> announced;
  std::vector<Announced> minimalAnnounced;
  announced.reserve(w.envelopes.size());
  minimalAnnounced.reserve(w.envelopes.size());
  Seconds seconds;
  runSides(w, bareDb, minimalDb, announced, minimalAnnounced, seconds);
  const double indexSeconds = seconds.indexing + indexAfterwards(w.account, problems);
  verify(w, bareDb, minimalDb, announced, minimalAnnounced);
  const QByteArray title =
      QStringLiteral("Receive path, %1 group envelopes in %2 groups (group key, one in %3 key-table key)")
          .arg(count)
          .arg(std::min<int>(kGroups, static_cast<int>(w.pages.size())))
          .arg(kKeyTableEvery)
          .toUtf8();
  printSides(title.constData(), count, seconds.program, seconds.bare, seconds.held);
  printMinimal(count, seconds.program, seconds.minimal);
  printIndexing(count, indexSeconds);
  bareDb.close();
  minimalDb.close();
}

}  // namespace receivebench
