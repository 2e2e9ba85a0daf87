/*
 * Runs the SQL that callers pass in and turns the rows into plain counts, marks rows read, and
 * judges whether a reaction summary holds a count. The count functions read columns by position,
 * so a statement must select the count alone, or the id first and the count second. Everything
 * works on the caller's handle and opens no transaction here.
 */
#include "core/database/records/MessageTable.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include "core/database/DataBaseManager.h"
#include "core/database/records/IdChunks.h"
#include "core/foundation/MiscUtil.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace messagetable {

namespace {
constexpr int kFeedbackTypeCounts = 1;
// A value that yields no 64-bit integer counts as 0, so it never makes a summary look filled.
bool countAboveZero(const QJsonValue& value) {
  return platform::checkedInt64(value).value_or(0) > 0;
}
}  // namespace

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

int countOf(database::Connection& db, const QString& sql, const QVariantList& values) {
  database::ResultSet rs = db.executeQuery(sql, values);
  int count = -1;
  if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
  rs.close();
  return count;
}

QHash<qint64, int> countsByIds(database::Connection& db, const QString& sql, const QList<qint64>& ids) {
  QHash<qint64, int> counts;
  // Zeros go in first and rows then overwrite them: ids 5 and 7 with the single row (7, 3) give 5
  // -> 0 and 7 -> 3. An id given twice stays one key.
  for (qint64 id : ids) counts.insert(id, 0);
  records::forEachIdChunk(ids, {}, [&](const QVariantList& values) {
    database::ResultSet rs = db.executeQuery(sql, values);
    while (rs.next()) counts.insert(rs.longLongIntForColumn(0), static_cast<int>(rs.longLongIntForColumn(1)));
    rs.close();
  });
  return counts;
}

QMap<QString, int> countsByRoom(database::Connection& db, const QString& sql, const QVariantList& values) {
  QMap<QString, int> counts;
  database::ResultSet rs = db.executeQuery(sql, values);
  while (rs.next()) {
    const QString roomId = QString::number(static_cast<int>(rs.longLongIntForColumn(0)));
    counts.insert(roomId, static_cast<int>(rs.longLongIntForColumn(1)));
  }
  rs.close();
  return counts;
}

void markedRead(database::Connection& db, const QString& sql, const QVariantList& values) {
  db.executeUpdate(sql, values);
  DataBaseManager::instance().setChatRoomDataUpdate(true);
}

bool feedbackHaveValue(const QString& feedbackRecord) {
  if (feedbackRecord.isNull()) return false;
  const QJsonObject summary = MiscUtil::receiveJson(feedbackRecord).object();
  const QJsonValue type = summary.value(QStringLiteral("feedback_type"));
  // The type must be a JSON number; the text "1" is refused.
  if (!type.isDouble() || type.toInteger() != kFeedbackTypeCounts) return false;
  const QJsonValue value = summary.value(QStringLiteral("feedback_value"));
  if (value.isString()) {
    const QStringList parts = value.toString().split(QLatin1Char(','));
    // "0, 2,0" is true through its second part, while "0,0,0,4" is false because a fourth part is
    // not looked at. Parts that are not numbers read as 0.
    for (int i = 0; i < 3 && i < parts.size(); ++i)
      if (parts.at(i).trimmed().toLongLong() > 0) return true;
    return false;
  }
  // Anything but an object becomes an empty one here, so the answer is false.
  const QJsonObject counts = value.toObject();
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
    if (countAboveZero(it.value())) return true;
  return false;
}

}  // namespace messagetable
