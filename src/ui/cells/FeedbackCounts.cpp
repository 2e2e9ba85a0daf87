/*
 * Reads the two stored forms of a reaction summary, a dictionary or comma-separated text, into one
 * map of counts; the record function unpacks the JSON and passes its value on.
 */
#include "ui/cells/FeedbackCounts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "core/database/records/MessageTable.h"
#include "core/foundation/MiscUtil.h"

namespace cells {

QVariantMap feedbackCounts(const QJsonValue& feedbackValue) {
  if (feedbackValue.isObject()) return feedbackValue.toObject().toVariantMap();
  if (!feedbackValue.isString()) return {};
  const QStringList parts = feedbackValue.toString().split(QLatin1Char(','));
  QVariantMap counts;
  for (int i = 0; i < 3; ++i) {
    // toLongLong() gives 0 for what it cannot read, so "4,x" becomes 4, 0, 0 and the three keys
    // are present whatever the text holds.
    const qint64 count = i < parts.size() ? parts.at(i).trimmed().toLongLong() : 0;
    counts.insert(QString::number(i + 1), count);
  }
  return counts;
}

QVariantMap feedbackCountsOfRecord(const QString& feedbackRecord) {
  if (feedbackRecord.isNull()) return {};
  const QJsonDocument document = MiscUtil::receiveJson(feedbackRecord);
  if (!document.isObject()) return {};
  return feedbackCounts(document.object().value(QStringLiteral("feedback_value")));
}

bool hasReactions(const QString& feedbackRecord) {
  return messagetable::feedbackHaveValue(feedbackRecord);
}

}  // namespace cells
