// The receive path against the bare library calls doing the same work, in one run: fetched
// one-to-one envelopes (half under the hybrid post-quantum cipher, half under the per-peer key)
// decrypted, stored and announced. This file holds the one-to-one case and main; the group case
// is GroupReceiveCase.cpp.
//
// Program: the receive servicer's message-box entry, one unit of work per page of 1,000 on the
// account's write queue, exactly as the engine hands pages over (duplicate and deletion checks,
// room and key lookups, the row stored once decoded when it was decrypted ahead with the key the
// unit reads, the room's last message, the announcement to the message hub).
// Bare: the least work that stores the same rows, in plain C++ with the sqlite3 C API on a keyed
// SQLCipher file of the same schema and indexes (PlainFloor.cpp): the peer's two keys read once per
// page; per envelope HKDF (post-quantum) or the stored key, the key and IV digests and AES-256-CBC
// with OpenSSL, the decrypted text inserted once as the row's shown text and appended to an
// in-memory announcement list; the room's last message set once per page; one transaction per page.
//
// Prints messages per second for both and their ratio, per case. The short form (2,000 envelopes
// a case) runs by default and with the tests; the full form (10,000) with --full or
// DNMR_BENCH_FULL=1. The run
// fails only when a side goes wrong or the two disagree on what they stored, never on timing.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>
#include <variant>

#include "../common/BareCrypto.h"
#include "../common/BenchSupport.h"
#include "../database/BareSqlCipher.h"
#include "../database/Statements.h"
#include "GroupReceiveCase.h"
#include "MinimalFloor.h"
#include "PlainFloor.h"
#include "PushReceiveCase.h"
#include "ReceiveSupport.h"
#include "core/crypto/BVPQManager.h"
#include "core/crypto/HashKey.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/database/records/PQEncryptKey.h"
#include "core/engine/GetMessageResult.h"
#include "core/engine/IMManager.h"
#include "core/engine/MessageBoxReceiver.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"

namespace {

using bench::BareDatabase;
using receivebench::Announced;
using receivebench::randomHex;

constexpr int kPage = 1000;
constexpr qint64 kPerPeerKeyId = 1700000000001;
constexpr qint64 kOwnPQVersion = 2;
constexpr qint64 kPeerPQVersion = 1;
const char kPeer[] = "benchpeer";

struct Envelope {
  std::shared_ptr<GetMessageResult> result;
  QString plain;  // the text inside
};

struct World {
  QStringList problems;
  void problem(const QString& text) { problems.append(text); }

  QString account = QStringLiteral("benchreceiver");
  QString bareAccount = QStringLiteral("benchbarereceiver");
  QString minimalAccount = QStringLiteral("benchminimalreceiver");
  QString perPeerKey;  // 64 hex digits
  PQEncryptKey pqKey;
  std::vector<Envelope> envelopes;
  std::vector<Envelope> pushed;  // the pushed case's, one page each, after the fetched ones
  // The same envelopes as the floor takes them.
  std::vector<receivebench::PlainEnvelope> plain;
  std::vector<receivebench::PlainEnvelope> plainPushed;
  bare::Cipher cipher;
};

World& world() {
  static World w;
  return w;
}

// The envelope as the floor takes it, out of the record made from the fetched page's JSON.
receivebench::PlainEnvelope plainEnvelope(const GetMessageResult& r) {
  const QJsonObject& e = r.payload;
  receivebench::PlainEnvelope p;
  p.sealed = e.value("hash_content").toString().toStdString();
  p.contentKey = e.value("hash_content_key").toString().toStdString();
  p.code = e.value("hash_type").toInt();
  p.keyId = e.value("hash_id").toInteger();
  p.id = e.value("id").toInteger();
  p.time = e.value("time").toString().toStdString();
  p.sendTime = e.value("send_time").toString().toStdString();
  p.uuid = e.value("uuid").toString().toStdString();
  p.globalId = r.globalId;
  p.serverTime = r.serverTime;
  p.topicSequenceId = r.topicSequenceId;
  return p;
}

// --- Set-up: the receiver's account with its peer, the peer's keys, and the envelopes ---

// The peer's contact and room (room id 1 on a fresh file) and both of its keys.
bool seedPeer(database::DatabaseQueue& queue) {
  World& w = world();
  bool stored = false;
  queue.inDatabase([&](database::Connection& db) {
    const auto room = ChatRoom::getOrCreateChatRoomByAccountName(QString::fromLatin1(kPeer), 0, db);
    if (!room || !room->ownContact || room->chatRoomId() != 1) return;
    stored =
        HashKey::setHashKeyToKeyTable(w.perPeerKey, 2, kPerPeerKeyId, room->ownContact->contactId(), 1700000000.0, &db);
    w.pqKey.insertContactPQKeyWithContact(*room->ownContact, db);
  });
  return stored;
}

bool setUp(int count, int pushes) {
  World& w = world();
  LoginManager::instance().setLoginAccountName(w.account);
  auto queue = DataBaseManager::instance().getDBQueue();
  if (!queue) {
    w.problem(QStringLiteral("program: the account database did not open"));
    return false;
  }
  auto pq = BVPQManager::create();
  if (!pq) {
    w.problem(QStringLiteral("the post-quantum library is missing"));
    return false;
  }
  w.perPeerKey = randomHex(32);
  w.pqKey.ecdhSecret = QString::fromLatin1(QByteArray::fromHex(randomHex(32).toLatin1()).toBase64());
  w.pqKey.kemSecret = QString::fromLatin1(QByteArray::fromHex(randomHex(32).toLatin1()).toBase64());
  w.pqKey.selfVersion = kOwnPQVersion;
  w.pqKey.contactVersion = kPeerPQVersion;
  if (!seedPeer(*queue)) {
    w.problem(QStringLiteral("program: the peer and its keys were not stored"));
    return false;
  }

  const auto keyDigits = bare::table("messageCipherKeyDigits", 64);
  const auto ivDigits = bare::table("messageCipherIvDigits", 32);
  if (!keyDigits || !ivDigits) {
    w.problem(QStringLiteral("the deployment's cipher tables are missing"));
    return false;
  }
  w.cipher = {*keyDigits, *ivDigits};

  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const QString topic = QStringLiteral("user/%1/MessageBox").arg(w.account);
  for (int i = 0; i < count + pushes; ++i) {
    const bool postQuantum = i % 2 == 0;
    const QString plain = QStringLiteral("message %1 of the receive benchmark, a line of ordinary length").arg(i);
    const QString payload =
        QString::fromUtf8(QJsonDocument(QJsonObject{{"msg", plain}}).toJson(QJsonDocument::Compact));
    const QString contentKey = randomHex(20);
    const QString key =
        postQuantum ? pq->hkdfDeriveWithPqEncryptKey(w.pqKey, contentKey, QStringLiteral("1")) : w.perPeerKey;
    const int code = postQuantum ? 10 : 2;
    const QString sealed = HashKey::encodeStr(payload, key, contentKey, code);
    if (sealed.isEmpty()) {
      w.problem(QStringLiteral("an envelope could not be sealed"));
      return false;
    }
    const qint64 serverTime = now - (count - i) * 10;
    const QJsonObject envelope{{"type", 0},
                               {"user_id", QString::fromLatin1(kPeer)},
                               {"display_name", QStringLiteral("Bench Peer")},
                               {"id", i + 1},
                               {"time", QString::number(serverTime - 5)},
                               {"from", 1},
                               {"receiver", w.account},
                               {"uuid", QStringLiteral("peer-device")},
                               {"hash_content", sealed},
                               {"hash_content_key", contentKey},
                               {"hash_id", postQuantum ? kOwnPQVersion + kPeerPQVersion : kPerPeerKeyId},
                               {"hash_type", code},
                               {"duplicate_check_mode", 1},
                               {"read_to_delete_millisecond", 0},
                               {"send_time", QString::number(serverTime - 5)},
                               {"default_key_create_date", 0}};
    auto result = GetMessageResult::initWithDictionary(QJsonObject{{"topic", topic},
                                                                   {"sender", QString::fromLatin1(kPeer)},
                                                                   {"payload", envelope},
                                                                   {"global_id", 100000 + i},
                                                                   {"sequence_id", i + 1},
                                                                   {"topicSequenceId", i + 1},
                                                                   {"server_time", serverTime}});
    if (!result) {
      w.problem(QStringLiteral("an envelope could not be made a fetched record"));
      return false;
    }
    (i < count ? w.envelopes : w.pushed).push_back({result, plain});
    (i < count ? w.plain : w.plainPushed).push_back(plainEnvelope(*result));
  }
  return true;
}

// --- The program side ---

struct ProgramSide {
  std::shared_ptr<DNMRIMMessageReceiveServicer> servicer;
  std::shared_ptr<database::DatabaseQueue> queue;
  double heldSeconds = 0;      // the pages' units of work on the write queue
  double unitCpuSeconds = 0;   // their write thread's CPU time, commits left out
  double unitWallSeconds = 0;  // and their wall time, commits left out
  QString topic;
};

ProgramSide makeProgram() {
  World& w = world();
  ProgramSide side;
  side.servicer = std::make_shared<DNMRIMMessageReceiveServicer>();
  side.servicer->setUserName(w.account);
  side.servicer->setUuid(QStringLiteral("receiver-device"));
  IMManager::instance();  // the hub the rows are announced to
  side.queue = DataBaseManager::instance().getDBQueue();
  // The account's read-only pool is open before its first fetch, as the chat list opens it at
  // sign-in: deriving the file's key is set-up, like the floor's opening of its file.
  DataBaseManager::instance().getReadOnlyDBPoolWithAccountName(w.account);
  side.topic = QStringLiteral("user/%1/MessageBox").arg(w.account);
  return side;
}

engine::FetchedPage pageAt(size_t first) {
  World& w = world();
  engine::FetchedPage page;
  for (size_t i = first; i < std::min(w.envelopes.size(), first + kPage); ++i) page.append(w.envelopes[i].result);
  return page;
}

// One page as the engine hands it over: decrypted ahead (the first page on its own, every later
// one beside the unit of work of the page before it, as the engine's fetch does), then one unit of
// work on the write queue. The clock stops only once the next page's decryption and the read
// times and announcements the page posted have run.
double runProgramPage(ProgramSide& side, size_t first) {
  World& w = world();
  const engine::FetchedPage page = pageAt(first);
  QElapsedTimer timer;
  timer.start();
  if (first == 0) side.servicer->preparePage(page, side.topic);
  std::future<void> next;
  if (first + kPage < w.envelopes.size())
    next = receivebench::prepareBeside(side.servicer, pageAt(first + kPage), side.topic);
  bool taken = false;
  QElapsedTimer held;
  held.start();
  side.queue->inTransaction([&](database::Connection& db, bool&) {
    const double cpu = receivebench::threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    taken = side.servicer->patchReceive_receiveMessageBox(page, side.topic, db);
    side.unitCpuSeconds += receivebench::threadCpuSeconds() - cpu;
    side.unitWallSeconds += wall.nsecsElapsed() / 1e9;
  });
  side.heldSeconds += held.nsecsElapsed() / 1e9;
  if (next.valid()) next.wait();
  side.servicer->internalQueue()->sync([] {});
  IMManager::instance().messageNotifyQueue()->sync([] {});
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (!taken) w.problem(QStringLiteral("program: a page was not taken"));
  return seconds;
}

// --- The bare side: the floor (PlainFloor.cpp) ---

std::unique_ptr<receivebench::PlainFloor> makeFloor(sqlite3* db) {
  receivebench::PlainPeer peer{kPeer, 1, 1, kPerPeerKeyId, kOwnPQVersion + kPeerPQVersion};
  return std::make_unique<receivebench::PlainFloor>(db, world().cipher, std::move(peer));
}

// The floors' CPU time on the calling thread over all their pages, commits included.
double& floorCpuSeconds() {
  static double seconds = 0;
  return seconds;
}

// Envelopes [first, last) of `envelopes` through the floor, timed.
double runBarePage(receivebench::PlainFloor& floor, const std::vector<receivebench::PlainEnvelope>& envelopes,
                   size_t first, size_t last, std::vector<Announced>& announced) {
  last = std::min(envelopes.size(), last);
  std::string error;
  QElapsedTimer timer;
  timer.start();
  const double cpu = receivebench::threadCpuSeconds();
  const bool ok = floor.runPage(envelopes.data() + first, envelopes.data() + last, announced, error);
  floorCpuSeconds() += receivebench::threadCpuSeconds() - cpu;
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (!ok) world().problem(QStringLiteral("bare: %1 failed").arg(QString::fromStdString(error)));
  return seconds;
}

struct Seconds {
  double program = 0;
  double bare = 0;
  double minimal = 0;
  double held = 0;
  double unitCpu = 0;
  double unitWall = 0;
  double floorCpu = 0;  // the plain floor's, the minimal floor's left out
  double indexing = 0;  // the program's index after each of its pages, outside every side's time
};

// Page by page, the program, the floor and the minimal floor take turns, each page starting with
// the next one, so that none profits from running after the others.
void runSides(BareDatabase& db, BareDatabase& minimalDb, std::vector<Announced>& announced,
              std::vector<Announced>& minimalAnnounced, Seconds& seconds) {
  World& w = world();
  const auto bare = makeFloor(db.handle());
  const auto minimal = makeFloor(minimalDb.handle());
  if (!bare->ok() || !minimal->ok()) {
    w.problem(QStringLiteral("bare: a statement did not prepare: %1 / %2")
                  .arg(QString::fromUtf8(sqlite3_errmsg(db.handle())),
                       QString::fromUtf8(sqlite3_errmsg(minimalDb.handle()))));
    return;
  }
  ProgramSide program = makeProgram();
  for (size_t first = 0, page = 0; first < w.envelopes.size(); first += kPage, ++page) {
    for (size_t turn = 0; turn < 3; ++turn) {
      switch ((page + turn) % 3) {
        case 0:
          seconds.program += runProgramPage(program, first);
          seconds.indexing += receivebench::indexAfterwards(w.account, w.problems);
          break;
        case 1: {
          const double before = floorCpuSeconds();
          seconds.bare += runBarePage(*bare, w.plain, first, first + kPage, announced);
          seconds.floorCpu += floorCpuSeconds() - before;
          break;
        }
        default:
          seconds.minimal += runBarePage(*minimal, w.plain, first, first + kPage, minimalAnnounced);
      }
    }
  }
  seconds.held = program.heldSeconds;
  seconds.unitCpu = program.unitCpuSeconds;
  seconds.unitWall = program.unitWallSeconds;
  program.servicer->terminateSchedule();
}

// --- The pushed case: one envelope a page, as the engine takes the page a push brought ---

// As the engine's fetch takes a page: decrypted ahead off the write queue, then one unit of work
// whose rows go to the message hub once it committed.
bool runProgramPush(ProgramSide& side, const Envelope& envelope) {
  const engine::FetchedPage page{envelope.result};
  side.servicer->preparePage(page, side.topic);
  IMManager::HeldRows rows;
  bool taken = false;
  const bool committed = side.queue->inTransaction([&](database::Connection& db, bool& rollback) {
    const IMManager::PushBatch batch(&rows);
    taken = engine::dispatchPage(*side.servicer, page, side.topic, db);
    rollback = !taken;
  });
  rows.announce();
  return taken && committed;
}

void runPushSides(BareDatabase& db, std::vector<Announced>& announced) {
  World& w = world();
  const auto bare = makeFloor(db.handle());
  if (!bare->ok()) {
    w.problem(QStringLiteral("bare: a statement did not prepare"));
    return;
  }
  ProgramSide program = makeProgram();
  receivebench::PushSides sides;
  sides.programUnit = [&](int i) { return runProgramPush(program, w.pushed[static_cast<size_t>(i)]); };
  sides.bareUnit = [&](int i) {
    const size_t before = announced.size();
    runBarePage(*bare, w.plainPushed, static_cast<size_t>(i), static_cast<size_t>(i) + 1, announced);
    return announced.size() == before + 1;
  };
  sides.globalId = [&](int i) { return w.pushed[static_cast<size_t>(i)].result->globalId; };
  receivebench::runPushCase(static_cast<int>(w.pushed.size()), sides, w.problems);
  program.servicer->terminateSchedule();
}

// The pushed rows of both sides (global id and shown text, by global id) and the global id of
// each side's room's last message: the same on both, and the last push's.
void verifyPushed(BareDatabase& bareDb, const std::vector<Announced>& announced) {
  World& w = world();
  if (w.pushed.empty()) return;
  const qint64 firstId = w.pushed.front().result->globalId;
  const char* rowsSql = "SELECT global_id, msg FROM Message WHERE status = 2 AND global_id >= ? ORDER BY global_id";
  const char* lastSql = "SELECT m.global_id FROM ChatRoom r JOIN Message m ON m.id = r.last_msg_id WHERE r.id = 1";
  QList<QPair<qint64, QString>> programRows;
  QList<QPair<qint64, QString>> bareRows;
  qint64 programLast = -1;
  qint64 bareLast = -1;
  DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
    auto rs = db.executeQuery(QString::fromLatin1(rowsSql), {firstId});
    while (rs.next()) programRows.append({rs.longLongIntForColumn(0), rs.stringForColumn(QStringLiteral("msg"))});
    auto last = db.executeQuery(QString::fromLatin1(lastSql), {});
    if (last.next()) programLast = last.longLongIntForColumn(0);
  });
  sqlite3_stmt* rows = nullptr;
  if (sqlite3_prepare_v2(bareDb.handle(), rowsSql, -1, &rows, nullptr) == SQLITE_OK) {
    sqlite3_bind_int64(rows, 1, firstId);
    while (sqlite3_step(rows) == SQLITE_ROW)
      bareRows.append({sqlite3_column_int64(rows, 0),
                       QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)))});
  }
  sqlite3_finalize(rows);
  bareLast = bareDb.scalar(lastSql).value_or(-1);
  const auto count = static_cast<qsizetype>(w.pushed.size());
  if (programRows.size() != count || bareRows.size() != count || static_cast<qsizetype>(announced.size()) != count) {
    w.problem(QStringLiteral("pushed: program %1, bare %2 rows, %3 announced of %4")
                  .arg(programRows.size())
                  .arg(bareRows.size())
                  .arg(announced.size())
                  .arg(count));
    return;
  }
  for (qsizetype i = 0; i < count; ++i) {
    const QString text = QJsonDocument::fromJson(programRows[i].second.toUtf8()).object().value("msg").toString();
    if (programRows[i] != bareRows[i] || programRows[i].first != w.pushed[static_cast<size_t>(i)].result->globalId ||
        text != w.pushed[static_cast<size_t>(i)].plain) {
      w.problem(QStringLiteral("pushed: the sides disagree on row %1").arg(i));
      return;
    }
  }
  if (programLast != w.pushed.back().result->globalId || bareLast != programLast)
    w.problem(
        QStringLiteral("pushed: the room's last message is %1 (program), %2 (bare)").arg(programLast).arg(bareLast));
}

// --- Checks: both sides hold every text, decoded ---

// Every received row as the sides should agree on it, by global id; only the local row id is left out.
constexpr char kRowsSQL[] =
    "SELECT global_id, status, read_count, owner, msg, chat_room_id, time, msg_type, duedate, tr_id, show, tr_time, "
    "hash_type, hash_id, hash_content_key, from_device, send_time, edited, server_time, read_to_delete_second, "
    "burn_time, from_uuid, play_status, feedback_record, note_type, unique_id, topic_sequence_id FROM Message "
    "ORDER BY global_id";

void verify(BareDatabase& bareDb, BareDatabase& minimalDb, const std::vector<Announced>& announced,
            const std::vector<Announced>& minimalAnnounced) {
  World& w = world();
  const QStringList programSide = receivebench::programRows(kRowsSQL);
  receivebench::compareRows(QStringLiteral("the floor"), programSide, receivebench::bareRows(bareDb, kRowsSQL),
                            w.problems);
  receivebench::compareRows(QStringLiteral("the minimal floor"), programSide,
                            receivebench::bareRows(minimalDb, kRowsSQL), w.problems);
  if (minimalAnnounced.size() != w.envelopes.size())
    w.problem(QStringLiteral("minimal floor: %1 announced of %2").arg(minimalAnnounced.size()).arg(w.envelopes.size()));
  const auto count = static_cast<qint64>(w.envelopes.size());
  qint64 decoded = -1;
  QStringList texts;
  QStringList shown;  // the stored shown texts, which the floor announces
  DataBaseManager::instance().getDBQueue()->inDatabase([&](database::Connection& db) {
    auto rs =
        db.executeQuery(QStringLiteral("SELECT msg FROM Message WHERE owner = ? AND status = 2 ORDER BY global_id"),
                        {QString::fromLatin1(kPeer)});
    while (rs.next()) {
      shown << rs.stringForColumn(QStringLiteral("msg"));
      texts << QJsonDocument::fromJson(shown.last().toUtf8()).object().value("msg").toString();
    }
    decoded = texts.size();
  });
  if (decoded != count) w.problem(QStringLiteral("program: %1 of %2 envelopes stored decoded").arg(decoded).arg(count));
  const auto bareRows = bareDb.scalar("SELECT count(*) FROM Message WHERE status = 2");
  if (bareRows.value_or(-1) != count || static_cast<qint64>(announced.size()) != count)
    w.problem(QStringLiteral("bare: %1 rows and %2 announced of %3")
                  .arg(bareRows.value_or(-1))
                  .arg(announced.size())
                  .arg(count));
  for (qsizetype i = 0; i < std::min<qsizetype>(texts.size(), count); ++i) {
    if (texts[i] != w.envelopes[static_cast<size_t>(i)].plain ||
        (static_cast<size_t>(i) < announced.size() &&
         QString::fromStdString(announced[static_cast<size_t>(i)].text) != shown[i])) {
      w.problem(QStringLiteral("the sides disagree on text %1").arg(i));
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  World& w = world();
  const bool full = benchsupport::fullFormAsked(argc, argv);
  const int count = full ? 10000 : 2000;
  const int pushes = full ? 60 : 20;

  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/dnmr-bench-XXXXXX"));
  if (!root.isValid()) return 2;
  benchsupport::useRunFolder(root.path());

  QCoreApplication app(argc, argv);
  const auto logger = benchsupport::silenceLogs();
  std::srand(0x5eed);

  if (setUp(count, pushes)) {
    // The bare side's file gets the schema from the same schema step, with the same pass phrase.
    DataBaseManager::instance().createDBWithAccountName(w.bareAccount);
    const auto bareQueue = DataBaseManager::instance().getDBQueueWithAccountName(w.bareAccount);
    if (!bareQueue || !seedPeer(*bareQueue)) w.problem(QStringLiteral("bare: the peer and its keys were not stored"));
    receivebench::settleBareIndex(w.bareAccount, w.problems);
    DataBaseManager::instance().createDBWithAccountName(w.minimalAccount);
    const auto minimalQueue = DataBaseManager::instance().getDBQueueWithAccountName(w.minimalAccount);
    BareDatabase minimalDb;
    receivebench::openMinimalFile(w.minimalAccount, minimalDb, minimalQueue && seedPeer(*minimalQueue), w.problems);
    BareDatabase bareDb;
    if (!w.problems.isEmpty()) {
    } else if (!bareDb.open(DataBaseManager::databasePathForAccount(w.bareAccount),
                            DataBaseManager::getSecureUUID().toUtf8(),
                            database::Connection::kOpenReadWrite | database::Connection::kOpenCreate)) {
      w.problem(QStringLiteral("bare: the database did not open: %1").arg(QString::fromStdString(bareDb.error())));
    } else {
      std::vector<Announced> announced;
      std::vector<Announced> minimalAnnounced;
      announced.reserve(w.envelopes.size());
      minimalAnnounced.reserve(w.envelopes.size());
      Seconds seconds;
      runSides(bareDb, minimalDb, announced, minimalAnnounced, seconds);
      const double indexSeconds = seconds.indexing + receivebench::indexAfterwards(w.account, w.problems);
      verify(bareDb, minimalDb, announced, minimalAnnounced);
      const int n = static_cast<int>(w.envelopes.size());
      const QByteArray title =
          QStringLiteral("Receive path, %1 one-to-one envelopes (half hybrid post-quantum, half per-peer key)")
              .arg(n)
              .toUtf8();
      // The floor is plain C++ on the bare libraries; the program's layers are aimed at 0.70 of it.
      receivebench::printSides(title.constData(), n, seconds.program, seconds.bare, seconds.held, 0.70);
      receivebench::printMinimal(n, seconds.program, seconds.minimal);
      std::printf(
          "  the program's units without their commits: %.3f s, %.3f s of it on the CPU; the floor's pages on the CPU: "
          "%.3f s\n",
          seconds.unitWall, seconds.unitCpu, seconds.floorCpu);
      receivebench::printIndexing(n, indexSeconds);
      // The pushed case's rows come after the fetched ones, whose checks counted every row.
      if (w.problems.isEmpty()) {
        std::vector<Announced> pushedAnnounced;
        runPushSides(bareDb, pushedAnnounced);
        verifyPushed(bareDb, pushedAnnounced);
      }
      bareDb.close();
    }
    minimalDb.close();
  }
  // The group case signs its own account in, so it comes after the one-to-one case's checks.
  receivebench::runGroupCase(count, w.problems);
  const int status = w.problems.isEmpty() ? 0 : 1;
  std::fflush(stdout);
  if (!w.problems.isEmpty()) {
    std::fprintf(stderr, "\nThe benchmark failed:\n");
    for (const QString& p : w.problems.mid(0, 20)) std::fprintf(stderr, "  %s\n", qPrintable(p));
  } else {
    std::printf(
        "\nChecks passed: in both cases the program, the floor and the minimal floor stored every envelope "
        "decoded, in the same rows column by column.\n");
  }
  DataBaseManager::instance().resetForTesting();
  dnmrlog::uninstall(logger.get());
  return status;
}
