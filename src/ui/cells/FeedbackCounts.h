#pragma once
// The reaction counts of a message as the reaction bar and the album tiles read them from a row's
// reaction summary, and the one test of whether a row has reactions at all (shared by the row
// height and the bar).
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

namespace cells {

// A summary's "feedback_value" as counts by reaction type in decimal: a dictionary is handed over
// unchanged; the older text "a,b,c" gives {"1": a, "2": b, "3": c}, a part that is missing or not
// a number reading as 0 (so "5" gives 5, 0, 0). Anything else gives no counts.
QVariantMap feedbackCounts(const QJsonValue& feedbackValue);
// The same for a whole stored summary (JSON text with "feedback_type" and "feedback_value");
// no counts for a null text or one that is not a JSON object.
QVariantMap feedbackCountsOfRecord(const QString& feedbackRecord);
// True when the summary is of the counting type and some count is above 0 (the records' own rule).
bool hasReactions(const QString& feedbackRecord);

}  // namespace cells
