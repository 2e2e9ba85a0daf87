#pragma once
// What every record of the account database shares: the record interface, running a form
// without a handle on the logged-in account's write queue or read pool, binding missing values
// as NULL, and the texts of the write log lines.
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/database/Connection.h"
#include "core/database/ResultSet.h"
#include "core/foundation/Log.h"

// The interface of every record: one object per row, one property per column. Records are
// held by std::shared_ptr; a copy (copy()) is what crosses threads.
class DNMRModelProtocol {
 public:
  virtual ~DNMRModelProtocol() = default;

  // Fills the properties present in the dictionary (keyed by column name); false when the
  // class makes no record from a dictionary.
  virtual bool initWithDictionary(const QVariantMap& dict) = 0;
  // The insert, run synchronously on the logged-in account's write queue.
  [[nodiscard]] virtual bool create() = 0;
  // Every present property under its column name, then every non-null entry of the template
  // over it (template values win).
  virtual QVariantMap toDictionaryWithTemplate(const QVariantMap& tmpl) const = 0;
  QVariantMap toDictionary() const { return toDictionaryWithTemplate({}); }

  // Statements on an open handle; a class without the statement answers false.
  [[nodiscard]] virtual bool createWithDB(database::Connection& db);
  [[nodiscard]] virtual bool updateWithDB(database::Connection& db);
  virtual bool deleteWithDB(database::Connection& db);

  // Same class and equal keys; without keys, only the same object.
  virtual bool isEqual(const DNMRModelProtocol& other) const { return this == &other; }

 protected:
  DNMRModelProtocol() = default;
  DNMRModelProtocol(const DNMRModelProtocol&) = default;
  DNMRModelProtocol& operator=(const DNMRModelProtocol&) = default;
};

namespace records {

// A record whose writes run only on an open handle, inside a block the caller already holds on
// the account's write queue: its forms without a handle do nothing. create and deleteRecord
// answer false; update and deleteAll do nothing.
class HandleOnlyRecord : public DNMRModelProtocol {
 public:
  [[nodiscard]] bool create() override { return false; }
  void update() {}
  bool deleteRecord() { return false; }
  static void deleteAll() {}

 protected:
  HandleOnlyRecord() = default;
  HandleOnlyRecord(const HandleOnlyRecord&) = default;
  HandleOnlyRecord& operator=(const HandleOnlyRecord&) = default;
};

// The same for a record of class T that has the list forms too: createModels writes nothing and
// the dictionary lists answer List{} (nil for an optional list, else an empty one).
template <typename T, typename List = std::optional<QVariantList>>
class HandleOnlyListRecord : public HandleOnlyRecord {
 public:
  static void createModels(const QList<std::shared_ptr<T>>&) {}
  static List allConvertToDictionary() { return List{}; }
  static List allConvertToDictionaryWithTemplate(const QVariantMap&) { return List{}; }

 protected:
  HandleOnlyListRecord() = default;
  HandleOnlyListRecord(const HandleOnlyListRecord&) = default;
  HandleOnlyListRecord& operator=(const HandleOnlyListRecord&) = default;
};

// Outcome words of the write log lines, as the other clients write them.
inline constexpr char kSuccessText[] = "sccess";
inline constexpr char kFailText[] = "fail";
inline const char* outcomeText(bool ok) {
  return ok ? kSuccessText : kFailText;
}

// Write log lines of Setting and the deletion markers.
inline constexpr char kDBCreateLog[] = "#DB create %@ - %@";
inline constexpr char kDBUpdateLog[] = "#DB update %@ - %@";
inline constexpr char kDBDeleteLog[] = "#DB delete %@ - %@";
inline constexpr char kDBDeleteAllLog[] = "#DB delete All %@ - %@";
// Write log lines of the other records.
inline constexpr char kCreateLog[] = "create %@ - %@";
inline constexpr char kUpdateLog[] = "update %@ - %@";
inline constexpr char kDeleteLog[] = "delete %@ - %@";
inline constexpr char kDeleteAllLog[] = "delete All %@ - %@";
// Warning of an update form without a handle whose row was not written.
inline constexpr char kNotUpdatedLog[] = "update %@ - not written";

// Forms without a handle. Each runs its block synchronously on the logged-in account's
// read-write queue (or read-only pool) and answers false when the block did not run: no
// account, its database did not open, or the caller already runs inside that queue.
bool inWriteQueue(const std::function<void(database::Connection&)>& block);
bool inReadPool(const std::function<void(database::Connection&)>& block);

// Runs a handle form on the write queue (or pool) and carries its result out; `fallback` when
// the block did not run.
template <typename R>
R fromWriteQueue(const std::function<R(database::Connection&)>& form, R fallback = R{}) {
  R result = fallback;
  inWriteQueue([&](database::Connection& db) { result = form(db); });
  return result;
}
template <typename R>
R fromReadPool(const std::function<R(database::Connection&)>& form, R fallback = R{}) {
  R result = fallback;
  inReadPool([&](database::Connection& db) { result = form(db); });
  return result;
}

// The whole-row update of a form without a handle, whose callers take no outcome: run on the
// write queue like fromWriteQueue, and a row that was not written (or a block that did not run)
// is logged as a warning naming the record's table.
void updateInWriteQueue(const QString& table, const std::function<bool(database::Connection&)>& update);

// `createModels`: runs insert(db, i) for i = 0 .. count-1 on the write queue, each in a
// transaction of its own, so that one failure keeps the others; failed(i) is called for each
// insert that failed (the caller logs it with the record's key).
void createEachInOwnTransaction(qsizetype count, const std::function<bool(database::Connection&, qsizetype)>& insert,
                                const std::function<void(qsizetype)>& failed);

// Every row of the result set as a record of class T (setDataWithDBResult), in order; the
// result set is closed.
template <typename T>
QList<std::shared_ptr<T>> readAll(database::ResultSet& rs) {
  QList<std::shared_ptr<T>> list;
  while (rs.next()) {
    auto record = std::make_shared<T>();
    record->setDataWithDBResult(rs);
    list.append(std::move(record));
  }
  rs.close();
  return list;
}
// The last row read as a record of class T, or nullptr; the result set is closed.
template <typename T>
std::shared_ptr<T> readLast(database::ResultSet& rs) {
  std::shared_ptr<T> record;
  while (rs.next()) {
    record = std::make_shared<T>();
    record->setDataWithDBResult(rs);
  }
  rs.close();
  return record;
}

// Bound values: a null text and an empty optional go in as NULL.
inline QVariant bindValue(const QString& text) {
  return text.isNull() ? QVariant() : QVariant(text);
}
template <typename T>
QVariant bindValue(const std::optional<T>& value) {
  return value ? QVariant::fromValue(*value) : QVariant();
}

// Dictionary values, null-safe: an absent or null value is std::nullopt (or a null QString);
// a number given as text counts by its leading integer.
QString textFrom(const QVariantMap& dict, const QString& key);
std::optional<qint64> longLongFrom(const QVariantMap& dict, const QString& key);
// A whole number beyond 32 bits is absent from intFrom, never its low bits.
std::optional<int> intFrom(const QVariantMap& dict, const QString& key);
bool boolFrom(const QVariantMap& dict, const QString& key);

// Copies every non-null entry of the template into the dictionary (template values win).
void mergeTemplate(QVariantMap& dict, const QVariantMap& tmpl);

}  // namespace records

// One debug line with the table or class name and "sccess" or "fail", written where the
// statement ran.
#define DNMR_LOG_DB_WRITE(format, name, ok) DLogDebug(format, QString(name), ::records::outcomeText(ok))
