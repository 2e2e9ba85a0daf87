/*
 * Answers the per-row questions of a fetched page from sets and values read once and cached on
 * first use. PageChecks collects the page's ids, looks up which of them are stored, and falls back
 * to "not known" or to a direct query when its sets cannot answer. PageScope publishes such an
 * object in the servicer's PageSlot while the page runs and puts back the earlier one afterwards.
 * The slot shows it only to the thread that set it.
 */
#include "core/receiving/ReceivePageChecks.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <utility>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/database/records/DeletedChatroom.h"
#include "core/engine/GetMessageResult.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/settings/AccountPreferenceManager.h"

namespace receiving {

namespace {

// Bound values per statement, below the library's limit of 999.
constexpr qsizetype kChunk = 500;

// The values of `column` in `table` among `wanted`, a few hundred at a time.
QSet<qint64> presentByValue(const QSet<qint64>& wanted, const char* table, const char* column,
                            database::Connection& db) {
  QSet<qint64> present;
  const QList<qint64> ids(wanted.cbegin(), wanted.cend());
  // With 1200 ids this runs three statements, of 500, 500 and 200 values.
  for (qsizetype first = 0; first < ids.size(); first += kChunk) {
    const qsizetype count = std::min(kChunk, ids.size() - first);
    QVariantList values;
    values.reserve(count);
    QStringList marks;
    for (qsizetype i = first; i < first + count; ++i) {
      values.append(ids.at(i));
      marks.append(QStringLiteral("?"));
    }
    // Table and column names become part of the SQL text, so they must be fixed identifiers from
    // the code; the ids are bound.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)")
                            .arg(QLatin1String(column), QLatin1String(table), marks.join(QLatin1Char(',')));
    database::ResultSet rs = db.executeQuery(sql, values);
    while (rs.next()) present.insert(rs.longLongIntForColumn(0));
    rs.close();
  }
  return present;
}

// The same, read by span: a page's ids lie close together and are mostly new, so one walk of the
// column's index over their span finds every stored one, where the list of values costs a
// temporary table of a thousand entries per set. A span that holds many other rows is read by
// value instead.
QSet<qint64> presentAmong(const QSet<qint64>& wanted, const char* table, const char* column, database::Connection& db) {
  QSet<qint64> present;
  if (wanted.isEmpty()) return present;
  const auto [low, high] = std::minmax_element(wanted.cbegin(), wanted.cend());
  // The walk may read about twice as many rows as there are ids. For 100 ids the bound is 216 and
  // the LIMIT 217, so a 217th row shows that the span is too crowded.
  const qint64 most = 2 * wanted.size() + 16;
  const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 BETWEEN ? AND ? LIMIT ?")
                          .arg(QLatin1String(column), QLatin1String(table));
  database::ResultSet rs = db.executeQuery(sql, {*low, *high, most + 1});
  qint64 seen = 0;
  while (rs.next()) {
    ++seen;
    // IN matches by value: a stored fraction within the span is none of the ids.
    const qint64 id = rs.longLongIntForColumn(0);
    if (static_cast<double>(id) == rs.doubleForColumn(0) && wanted.contains(id)) present.insert(id);
  }
  // A walk that failed or hit the limit has seen only part of the span, and ids it missed would
  // wrongly count as absent, so its result is dropped.
  const bool walked = !rs.failed() && seen <= most;
  rs.close();
  return walked ? present : presentByValue(wanted, table, column, db);
}

}  // namespace

PageChecks::PageChecks(const engine::FetchedPage& page, Form form, QString account)
    : form_(form), account_(std::move(account)) {
  for (const GetMessageResultPtr& record : page) {
    if (!record) continue;
    // A global id of 0 is left out, so absent() gives no answer for it, while the sequence id is
    // kept for each non-null record.
    if (record->globalId != 0) globalIds_.insert(record->globalId);
    pageSequenceIds_.insert(record->sequenceId);
  }
}

qint64 PageChecks::autoDeleteTime() {
  // Kept for the life of this object: a setting changed while the page runs is not picked up.
  if (!autoDeleteTime_) autoDeleteTime_ = AccountPreferenceManager::instance().getAutoDeleteTimeByAccountName(account_);
  return *autoDeleteTime_;
}

QString PageChecks::displayName() {
  if (!displayName_) displayName_ = AccountPreferenceManager::instance().getDisplayNameByAccountName(account_);
  return *displayName_;
}

qint64 PageChecks::earliestSequenceId() {
  if (!earliestSequenceId_)
    earliestSequenceId_ = AccountPreferenceManager::instance().getEarliestSequenceIDByAccountName(account_);
  return *earliestSequenceId_;
}

bool PageChecks::isProcessed(qint64 sequenceId, database::Connection& db) {
  // Loaded before the check for outside ids, because recordProcessed() relies on this call to have
  // filled processed_ before it inserts.
  if (!processed_) processed_ = presentAmong(pageSequenceIds_, "ProcessedSequenceId", "sequence_id", db);
  // An id outside the page was never read into the set.
  if (!pageSequenceIds_.contains(sequenceId)) return ProcessedSequenceId::readBySequenceId(sequenceId, db) != nullptr;
  return processed_->contains(sequenceId);
}

bool PageChecks::recordProcessed(qint64 sequenceId, database::Connection& db) {
  // A sequence id met twice in the page ends here the second time, so no second mark is queued.
  if (isProcessed(sequenceId, db)) return true;
  ProcessedSequenceId row;
  row.sequence_id = sequenceId;
  row.create_time = QDateTime::currentMSecsSinceEpoch();
  if (db.autocommit()) {
    // On failure the id stays out of processed_, so a later ask still finds it unmarked.
    if (!row.createWithDB(db)) return false;
  } else {
    unwrittenProcessed_.append(row);
  }
  processed_->insert(sequenceId);
  return true;
}

bool PageChecks::writeProcessed(database::Connection& db) {
  const bool written = ProcessedSequenceId::createManyWithDB(unwrittenProcessed_, db);
  // The list is emptied even when storing failed, so a second call does not retry these marks.
  unwrittenProcessed_.clear();
  return written;
}

// True needs the page to be following, the id to be one of its own and no row noted under it. With
// page ids 10, 11 and 12 and only 11 stored, 10 gives true and 11 false; after noteWritten(10), 10
// gives false too where rowsOfThePage is set.
bool PageChecks::absent(IdSet& set, const char* table, const char* column, qint64 globalId, database::Connection& db,
                        bool rowsOfThePage) {
  if (!following_ || !globalIds_.contains(globalId)) return false;
  if (rowsOfThePage && written_.contains(globalId)) return false;
  if (!set.loaded) {
    set.ids = presentAmong(globalIds_, table, column, db);
    set.loaded = true;
  }
  return !set.ids.contains(globalId);
}

bool PageChecks::noDeletionMark(std::optional<qint64> globalId, database::Connection& db) {
  // Without a global id the answer is false, which leaves the question to the caller.
  return globalId && absent(deletionMarks_, "DeletedMessage", "global_id", *globalId, db, false);
}

bool PageChecks::noStoredMessage(qint64 globalId, database::Connection& db) {
  return absent(messages_, form_ == Form::Group ? "GroupMessage" : "Message", "global_id", globalId, db, true);
}

bool PageChecks::noAlbumItem(qint64 globalId, database::Connection& db) {
  return absent(albumItems_, "AlbumMedia", "global_id", globalId, db, true);
}

bool PageChecks::noReactions(qint64 globalId, database::Connection& db) {
  return absent(reactions_, form_ == Form::Group ? "FeedbackGroupMessge" : "FeedbackMessge", "feedback_global_id",
                globalId, db, false);
}

DeletedChatroomPtr PageChecks::clearHistory(database::Connection& db) {
  if (!following_) return DeletedChatroom::loadClearHistoryWithDB(db);
  // The outer optional tells "not read yet" from a null pointer meaning "no such mark", so a
  // missing mark is also read only once.
  if (!clearHistory_) clearHistory_ = DeletedChatroom::loadClearHistoryWithDB(db);
  return *clearHistory_;
}

DeletedChatroomPtr PageChecks::clearing(const QString& chatroomName, database::Connection& db) {
  if (!following_) return DeletedChatroom::loadByChatroomName(chatroomName, db);
  auto it = clearings_.constFind(chatroomName);
  if (it == clearings_.constEnd())
    it = clearings_.insert(chatroomName, DeletedChatroom::loadByChatroomName(chatroomName, db));
  return it.value();
}

QString PageChecks::aheadKey(const QString& name, const std::function<QString()>& read) {
  if (!following_) return read();
  auto it = aheadKeys_.constFind(name);
  // A null key is cached as well, so a name without a key does not run read again until the keys
  // are forgotten.
  if (it == aheadKeys_.constEnd()) it = aheadKeys_.insert(name, read());
  return it.value();
}

void PageChecks::noteWritten(std::optional<qint64> globalId) {
  if (globalId) written_.insert(*globalId);
}

// Members are initialised in declaration order, so checks_ is complete before its address goes
// into the slot.
PageScope::PageScope(DNMRIMMessageReceiveServicer& servicer, const engine::FetchedPage& page, PageChecks::Form form)
    : servicer_(servicer), checks_(page, form, servicer.userName()), previous_(servicer.pageSlot().set(&checks_)) {}

PageScope::~PageScope() {
  // Restores the outer page's checks when scopes are nested, or empties the slot. The scope must
  // end on the thread that opened it, since set() records its calling thread as the reader.
  servicer_.pageSlot().set(previous_);
}

PageChecks* PageSlot::current() const {
  // The thread id is compared first, so the plain pointer is read only by the thread that wrote
  // it.
  return thread_.load() == std::this_thread::get_id() ? checks_ : nullptr;
}

PageChecks* PageSlot::set(PageChecks* checks) {
  PageChecks* before = current();
  if (checks) {
    // The pointer is written before the thread id is published, and clearing goes the other way
    // round, so a matching id never goes with a pointer not yet set. A default id matches no
    // running thread.
    checks_ = checks;
    thread_.store(std::this_thread::get_id());
  } else {
    thread_.store(std::thread::id());
    checks_ = nullptr;
  }
  return before;
}

}  // namespace receiving
