#pragma once
// The time line of a reminder record: "To remind me at <end>" for oneself, else the interval with
// its start and end. A record's date texts ("2026/05/01 09:30") show only their part after the
// last blank.
#include <QString>
#include <QVariantMap>

namespace merows {

// The part of a date text after its last blank; the whole text when it has none.
QString timeOfDateText(const QString& dateText);
QString reminderTimeText(const QVariantMap& record);

}  // namespace merows
