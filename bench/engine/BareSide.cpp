/*
 * Fetches and sends messages with plain Qt requests and writes the results with bare SQLite
 * statements. A fetch reads the last finished position, asks which topics have news, records an
 * unfinished cycle, pages each topic into the file, then swaps the cycle row for a finished one.
 * The prepared statements are shared by the methods through a cache, and positions_ mirrors the
 * stored topic positions, which decides between insert and update. The file must be opened before
 * anything is stored, and the certificate authority added before the first request that needs it.
 */
#include "BareSide.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <cstring>

#include "core/database/Connection.h"
#include "core/database/records/SequenceId.h"
#include "core/engine/UpdateMessageTask.h"

namespace bench {

namespace {

constexpr int kPageSize = 1000;             // what the program asks for per request
constexpr qint64 kServerTimeMargin = 5000;  // the program asks from a little before the stored time
// Limits one whole request, connection setup included, not the pause between bytes.
constexpr int kRequestTimeoutMs = 30000;
const char kBegin[] = "BEGIN EXCLUSIVE TRANSACTION";  // as the access layer's write queue begins
const char kCommit[] = "COMMIT TRANSACTION";
const char kRollback[] = "ROLLBACK TRANSACTION";

// The UTF-8 bytes die on return, so SQLite is told to take its own copy. Parameters count from 1,
// while the columns read by text count from 0.
int bindText(sqlite3_stmt* s, int i, const QString& value) {
  const QByteArray bytes = value.toUtf8();
  return sqlite3_bind_text(s, i, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// Steps a statement that returns no rows and resets it.
bool done(sqlite3_stmt* s) {
  // The result is kept before the reset, since that is what tells success. Clearing the bindings
  // means a caller must bind each value again before the next use. A statement that yields a row
  // counts as failed.
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_DONE;
}

// A NULL column gives a null string. The length comes from SQLite, so text with a zero byte inside
// is not cut short.
QString text(sqlite3_stmt* s, int i) {
  if (sqlite3_column_type(s, i) == SQLITE_NULL) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}

// The cycle's work list as the task rows hold it.
QString listText(const QJsonArray& list) {
  return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

}  // namespace

// The header value is built once for all requests: a token "abc" becomes "Bearer YWJj". Nothing is
// opened here, and db_ stays null until open.
BareSide::BareSide(QString account, const QString& token, QString baseUrl)
    : account_(std::move(account)),
      authorization_("Bearer " + token.toUtf8().toBase64()),
      baseUrl_(std::move(baseUrl)),
      ssl_(QSslConfiguration::defaultConfiguration()) {}

// Statements go first, because sqlite3_close_v2 keeps a connection alive for as long as it has
// unfinalized ones.
BareSide::~BareSide() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  if (db_) sqlite3_close_v2(db_);
}

// Each request copies ssl_, so this affects only requests made afterwards.
bool BareSide::trust(const QString& caFile, QString& error) {
  if (!ssl_.addCaCertificates(caFile)) {
    error = QStringLiteral("bare side: the certificate authority file did not load");
    return false;
  }
  return true;
}

// Returns false so that callers can return it directly or put it after ||. The SQLite text
// describes the latest call on the connection, so another statement run in between can replace it.
bool BareSide::fail(const QString& what, QString& error) const {
  error = QStringLiteral("bare side: %1: %2").arg(what, db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString());
  return false;
}

bool BareSide::open(const QString& path, const QByteArray& passPhrase, QString& error) {
  if (passPhrase.isEmpty()) {
    error = QStringLiteral("bare side: no pass phrase");
    return false;
  }
  // Without the create flag a missing file is an error, not a new empty database. SQLite normally
  // hands back a handle even on failure, which fail reads the message from and the destructor
  // closes.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return fail(QStringLiteral("open"), error);
  // The key must be set before the first access to the file. Setting it does not test it: a wrong
  // pass phrase shows up when the table is created below, the first statement to read the file.
  if (sqlite3_key(db_, passPhrase.constData(), static_cast<int>(passPhrase.size())) != SQLITE_OK)
    return fail(QStringLiteral("key"), error);
  sqlite3_busy_timeout(db_, database::Connection::kBusyTimeoutMs);
  if (!run(sql::kCreateReceived)) return fail(QStringLiteral("the receiver's table"), error);
  return true;
}

// Finds statements by the address of the text, not its content, so callers pass constants that
// outlive this object. The same statement comes back each time and must have been reset by its
// last user. A failed prepare is not cached, and the next call tries again.
sqlite3_stmt* BareSide::prepare(const char* sql) {
  const auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, static_cast<int>(std::strlen(sql)), &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  statements_.emplace(sql, statement);
  return statement;
}

bool BareSide::run(const char* sql) {
  sqlite3_stmt* s = prepare(sql);
  return s && done(s);
}

// Waits for the answer in a local event loop, so the call blocks while Qt still handles network
// events. Only HTTP 200 without a network error succeeds; otherwise reply is left as it was and
// error is filled.
bool BareSide::request(const QByteArray& body, const QString& pathAndQuery, const QByteArray& topic, QByteArray& reply,
                       QString& error) {
  QNetworkRequest request(QUrl(baseUrl_ + pathAndQuery));
  request.setSslConfiguration(ssl_);
  request.setRawHeader("Authorization", authorization_);
  if (!topic.isEmpty()) request.setRawHeader("topic", topic);
  // Null and empty differ here: an empty body that is not null is still sent as a POST.
  const bool post = !body.isNull();
  if (post) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
  QNetworkReply* answer = post ? network_.post(request, body) : network_.get(request);
  // If the reply had already finished, its signal would not come again and the loop would sit
  // until the timeout.
  if (!answer->isFinished()) {
    QEventLoop loop;
    QObject::connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer belongs to the loop, so it goes away with it when the answer comes first.
    QTimer::singleShot(kRequestTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  // After a timeout the abort sets an error on the reply, so the checks below report failure.
  if (!answer->isFinished()) answer->abort();
  const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool ok = answer->error() == QNetworkReply::NoError && status == 200;
  if (ok) {
    reply = answer->readAll();
  } else {
    error = QStringLiteral("bare side: %1 %2 failed: HTTP %3, %4")
                .arg(post ? QStringLiteral("POST") : QStringLiteral("GET"), pathAndQuery)
                .arg(status)
                .arg(answer->errorString());
  }
  delete answer;
  return ok;
}

bool BareSide::get(const QString& pathAndQuery, const QByteArray& topic, QByteArray& body, QString& error) {
  return request(QByteArray(), pathAndQuery, topic, body, error);
}

// Succeeds on the HTTP status alone; the answer is not parsed and nothing is stored.
bool BareSide::warmUp(QString& error) {
  QByteArray body;
  return get(QStringLiteral("/message/have_new_message/%1/sequence_id/0").arg(account_), {}, body, error);
}

bool BareSide::reset(QString& error) {
  // Has to go along with the stored positions: a topic still known here would get an update that
  // matches no row, which SQLite reports as success.
  positions_.clear();
  const bool ok = run(kBegin) && run(sql::kClearReceived) && run(sql::kClearPositions) && run(sql::kClearTasks);
  sqlite3_stmt* insert = ok ? prepare(UpdateMessageTask::kInsertSQL) : nullptr;
  if (!insert) {
    run(kRollback);
    return fail(QStringLiteral("reset"), error);
  }
  // A finished cycle at sequence 0 with an empty topic list, so the next fetch asks from 0. It
  // shares the transaction with the deletes, so the file never shows the tables emptied without
  // it.
  sqlite3_bind_int64(insert, 1, UpdateMessageTask::kTypeFinished);
  sqlite3_bind_int64(insert, 2, QDateTime::currentSecsSinceEpoch());
  sqlite3_bind_int64(insert, 3, 0);
  bindText(insert, 4, QStringLiteral("[]"));
  if (!done(insert) || !run(kCommit)) {
    run(kRollback);
    return fail(QStringLiteral("reset"), error);
  }
  return true;
}

bool BareSide::fetch(QString& error) {
  // Where the device stands: the last finished cycle's position.
  sqlite3_stmt* where = prepare(sql::kFinishedPosition);
  if (!where) return fail(QStringLiteral("read the finished cycle"), error);
  sqlite3_bind_int64(where, 1, UpdateMessageTask::kTypeFinished);
  // No finished row counts as position 0.
  const qint64 from = sqlite3_step(where) == SQLITE_ROW ? sqlite3_column_int64(where, 0) : 0;
  // Ends the read, so that no lock on the file is held while the requests are out.
  sqlite3_reset(where);

  QByteArray body;
  if (!get(QStringLiteral("/message/have_new_message/%1/sequence_id/%2").arg(account_).arg(from), {}, body, error))
    return false;
  // A body that is not JSON parses to an empty object, whose status reads as 0, so it ends in the
  // same error.
  const QJsonObject answer = QJsonDocument::fromJson(body).object();
  if (answer.value(QStringLiteral("status")).toInteger() != 1) {
    error = QStringLiteral("bare side: have_new_message did not answer status 1");
    return false;
  }
  const qint64 current = answer.value(QStringLiteral("current_sequence_id")).toInteger();
  QJsonArray list;
  for (const QJsonValue& entry : answer.value(QStringLiteral("new_messages")).toArray()) {
    const QString topic = entry[QStringLiteral("topic")].toString();
    // Each topic starts at the higher of the two positions: with from at 120, a topic stored at
    // 150 starts at 150 and an unknown one at 120. If its target is also 150, no page is asked
    // for.
    list.append(QJsonObject{{QStringLiteral("topic"), topic},
                            {QStringLiteral("sequence_id"), entry[QStringLiteral("sequence_id")].toInteger()},
                            {QStringLiteral("finished_sequence_id"), std::max(from, positions_.value(topic))}});
  }
  sqlite3_stmt* insertTask = prepare(UpdateMessageTask::kInsertSQL);
  if (!insertTask) return fail(QStringLiteral("prepare the cycle row"), error);
  // Stored before any page, because fetchTopic updates this row with each page it commits.
  sqlite3_bind_int64(insertTask, 1, UpdateMessageTask::kTypeUnfinished);
  sqlite3_bind_int64(insertTask, 2, QDateTime::currentSecsSinceEpoch());
  sqlite3_bind_int64(insertTask, 3, current);
  bindText(insertTask, 4, listText(list));
  if (!done(insertTask)) return fail(QStringLiteral("store the cycle row"), error);

  for (const QJsonValue& entry : std::as_const(list)) {
    // A failed topic ends the fetch with the finished row untouched. Pages committed so far stay,
    // and positions_ lets a later fetch resume those topics where they stopped.
    if (!fetchTopic(entry[QStringLiteral("topic")].toString(),
                    entry[QStringLiteral("finished_sequence_id")].toInteger(),
                    entry[QStringLiteral("sequence_id")].toInteger(), current, error))
      return false;
  }

  // The cycle ends: its row becomes the finished one.
  QJsonArray finishedList;
  // The targets are kept, but the positions are read again, since fetchTopic has moved them.
  for (const QJsonValue& entry : std::as_const(list)) {
    QJsonObject item = entry.toObject();
    item.insert(QStringLiteral("finished_sequence_id"),
                positions_.value(item.value(QStringLiteral("topic")).toString()));
    finishedList.append(item);
  }
  sqlite3_stmt* remove = prepare(UpdateMessageTask::kDeleteSQL);
  if (!remove || !run(kBegin)) return fail(QStringLiteral("end the cycle"), error);
  // The old finished row must go before the new one is inserted, as the same delete afterwards
  // would match both. One transaction covers the three steps, so other connections see either the
  // old state or the new one.
  sqlite3_bind_int64(remove, 1, UpdateMessageTask::kTypeFinished);
  bool ok = done(remove);
  // The earlier run cleared the bindings, so the unchanged values are bound again too.
  sqlite3_bind_int64(insertTask, 1, UpdateMessageTask::kTypeFinished);
  sqlite3_bind_int64(insertTask, 2, QDateTime::currentSecsSinceEpoch());
  sqlite3_bind_int64(insertTask, 3, current);
  bindText(insertTask, 4, listText(finishedList));
  ok = ok && done(insertTask);
  sqlite3_bind_int64(remove, 1, UpdateMessageTask::kTypeUnfinished);
  ok = ok && done(remove) && run(kCommit);
  if (!ok) {
    run(kRollback);
    return fail(QStringLiteral("end the cycle"), error);
  }
  return true;
}

// Each round asks for a page after `position`, then commits its rows, the topic's new position and
// the cycle row together, so an interruption loses at most the page in hand. A topic already at
// its target needs no request.
bool BareSide::fetchTopic(const QString& topic, qint64 from, qint64 target, qint64 current, QString& error) {
  sqlite3_stmt* insertRow = prepare(sql::kInsertReceived);
  sqlite3_stmt* insertPosition = prepare(SequenceId::kInsertSQL);
  sqlite3_stmt* updatePosition = prepare(SequenceId::kUpdateSQL);
  sqlite3_stmt* updateTask = prepare(UpdateMessageTask::kUpdateSQL);
  if (!insertRow || !insertPosition || !updatePosition || !updateTask)
    return fail(QStringLiteral("prepare the page statements"), error);
  const QByteArray topicHeader = topic.toUtf8();
  qint64 position = from;
  qint64 serverTime = 0;
  while (position < target) {
    // The first page asks with time 0. Later ones step back by the margin without going below
    // zero: 12000 gives 7000, and 3000 gives 0.
    const qint64 askedTime = serverTime != 0 ? std::max(serverTime, kServerTimeMargin) - kServerTimeMargin : 0;
    QByteArray body;
    if (!get(QStringLiteral("/message/get_message/%1/sequence_id/%2?count=%3&server_time=%4")
                 .arg(account_)
                 .arg(position)
                 .arg(kPageSize)
                 .arg(askedTime),
             topicHeader, body, error))
      return false;
    const QJsonObject page = QJsonDocument::fromJson(body).object();
    if (page.value(QStringLiteral("status")).toInteger() != 1) {
      error = QStringLiteral("bare side: get_message did not answer status 1");
      return false;
    }
    const QJsonArray messages = page.value(QStringLiteral("new_messages")).toArray();

    // Begins only once the page has arrived, so the exclusive lock is not held across the network
    // wait.
    if (!run(kBegin)) return fail(QStringLiteral("begin a page"), error);
    // Taken as maxima over the page, so the result does not depend on the order of its messages.
    qint64 maxSequenceId = 0;
    qint64 maxServerTime = 0;
    bool ok = true;
    for (const QJsonValue& value : messages) {
      const QJsonObject m = value.toObject();
      const qint64 sequenceId = m.value(QStringLiteral("sequence_id")).toInteger();
      const qint64 time = m.value(QStringLiteral("server_time")).toInteger();
      bindText(insertRow, 1, m.value(QStringLiteral("topic")).toString());
      sqlite3_bind_int64(insertRow, 2, sequenceId);
      sqlite3_bind_int64(insertRow, 3, m.value(QStringLiteral("global_id")).toInteger());
      bindText(insertRow, 4, m.value(QStringLiteral("sender")).toString());
      sqlite3_bind_int64(insertRow, 5, time);
      bindText(insertRow, 6, m.value(QStringLiteral("payload")).toString());
      if (!done(insertRow)) {
        ok = false;
        break;
      }
      maxSequenceId = std::max(maxSequenceId, sequenceId);
      maxServerTime = std::max(maxServerTime, time);
    }
    // As the program: a short page means the server has nothing more for the topic.
    qint64 next = messages.isEmpty() ? target : maxSequenceId;
    if (messages.size() < kPageSize && next < target) next = target;

    const bool known = positions_.contains(topic);
    // The two statements take their values in different orders: the update has the topic last, the
    // insert has it first.
    sqlite3_stmt* s = known ? updatePosition : insertPosition;
    if (known) {
      sqlite3_bind_int64(s, 1, next);
      sqlite3_bind_int64(s, 2, maxServerTime);
      bindText(s, 3, topic);
    } else {
      bindText(s, 1, topic);
      sqlite3_bind_int64(s, 2, next);
      sqlite3_bind_int64(s, 3, maxServerTime);
    }
    ok = ok && done(s);
    // Names only the topic being paged, with the position this page reaches.
    const QJsonArray list{QJsonObject{{QStringLiteral("topic"), topic},
                                      {QStringLiteral("sequence_id"), target},
                                      {QStringLiteral("finished_sequence_id"), next}}};
    sqlite3_bind_int64(updateTask, 1, QDateTime::currentSecsSinceEpoch());
    sqlite3_bind_int64(updateTask, 2, current);
    bindText(updateTask, 3, listText(list));
    sqlite3_bind_int64(updateTask, 4, UpdateMessageTask::kTypeUnfinished);
    ok = ok && done(updateTask) && run(kCommit);
    if (!ok) {
      // The message is taken before the rollback, which would replace SQLite's last error with its
      // own result.
      const bool failed = fail(QStringLiteral("store a page"), error);
      run(kRollback);
      return failed;
    }
    // Moved only after the commit, so memory never runs ahead of the file and a failed page is
    // asked for again from the old position.
    positions_.insert(topic, next);
    position = next;
    serverTime = maxServerTime;
  }
  return true;
}

// Runs as a transaction of its own and leaves the stored positions and cycle rows as they are.
bool BareSide::clearReceived(QString& error) {
  return run(sql::kClearReceived) || fail(QStringLiteral("empty the receiver's table"), error);
}

// The request comes first because the row needs the global id and server time from its reply. body
// must not be null, or request would turn it into a GET. Topic positions are not touched.
bool BareSide::sendAndStore(const QByteArray& body, qint64 sequenceId, const QString& topic, const QString& payload,
                            QString& error) {
  QByteArray reply;
  if (!request(body, QStringLiteral("/message/send_message/%1").arg(account_), {}, reply, error)) return false;
  const QJsonObject answer = QJsonDocument::fromJson(reply).object();
  // A missing or empty results array gives an empty object here, so its result reads as 0 and is
  // reported as not delivered.
  const QJsonObject result = answer.value(QStringLiteral("results")).toArray().at(0).toObject();
  if (answer.value(QStringLiteral("status")).toInteger() != 1 ||
      result.value(QStringLiteral("result")).toInteger() != 1) {
    error = QStringLiteral("bare side: send_message did not deliver the envelope");
    return false;
  }
  sqlite3_stmt* insertRow = prepare(sql::kInsertReceived);
  if (!insertRow || !run(kBegin)) return fail(QStringLiteral("begin the row"), error);
  bindText(insertRow, 1, topic);
  sqlite3_bind_int64(insertRow, 2, sequenceId);
  sqlite3_bind_int64(insertRow, 3, result.value(QStringLiteral("global_id")).toInteger());
  // The sender is the account itself, taken from here rather than from the reply.
  bindText(insertRow, 4, account_);
  sqlite3_bind_int64(insertRow, 5, result.value(QStringLiteral("server_time")).toInteger());
  bindText(insertRow, 6, payload);
  if (!done(insertRow) || !run(kCommit)) {
    const bool failed = fail(QStringLiteral("store the row"), error);
    run(kRollback);
    return failed;
  }
  return true;
}

// Appends to `out` without clearing it, so callers pass an empty one; after a failure it may hold
// part of the data.
bool BareSide::snapshot(Snapshot& out, QString& error) {
  sqlite3_stmt* rows = prepare(sql::kAllReceived);
  sqlite3_stmt* positions = prepare(sql::kAllPositions);
  sqlite3_stmt* tasks = prepare(sql::kAllTasks);
  if (!rows || !positions || !tasks) return fail(QStringLiteral("read back"), error);
  int rc;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    out.rows.push_back({text(rows, 0), sqlite3_column_int64(rows, 1), sqlite3_column_int64(rows, 2), text(rows, 3),
                        sqlite3_column_int64(rows, 4), text(rows, 5)});
  }
  sqlite3_reset(rows);
  // The loop ends on an error as well as on the last row, and only SQLITE_DONE means the table was
  // read to its end. The resets leave the cached statements ready for the next call.
  bool ok = rc == SQLITE_DONE;
  while ((rc = sqlite3_step(positions)) == SQLITE_ROW)
    out.positions.push_back(
        {text(positions, 0), sqlite3_column_int64(positions, 1), sqlite3_column_int64(positions, 2)});
  sqlite3_reset(positions);
  ok = ok && rc == SQLITE_DONE;
  while ((rc = sqlite3_step(tasks)) == SQLITE_ROW)
    out.tasks.push_back({sqlite3_column_int64(tasks, 0), sqlite3_column_int64(tasks, 1)});
  sqlite3_reset(tasks);
  ok = ok && rc == SQLITE_DONE;
  return ok || fail(QStringLiteral("read back"), error);
}

}  // namespace bench
