/*
 * Builds a reminder's time line from the record's texts, cutting its dates to the time and
 * choosing between the wording for oneself and the one for others.
 */
#include "ui/me/rows/ReminderTimeText.h"

#include "core/foundation/BundleEx.h"
#include "platform/Format.h"
#include "ui/me/rows/MeRowsTexts.h"

namespace merows {

QString timeOfDateText(const QString& dateText) {
  const qsizetype blank = dateText.lastIndexOf(QLatin1Char(' '));
  // In "2026/05/01 09:30" the last blank is at index 10, so the text from 11 on, "09:30", is
  // returned.
  return blank < 0 ? dateText : dateText.mid(blank + 1);
}

QString reminderTimeText(const QVariantMap& record) {
  const QString end = timeOfDateText(record.value(QStringLiteral("EndTime")).toString());
  if (record.value(QStringLiteral("RemindSelf")).toBool())
    return platform::stringWithFormat(foundation::localized(QString::fromUtf8(merowstexts::kRemindMeAt)), end);
  const QString start = timeOfDateText(record.value(QStringLiteral("CreateTime")).toString());
  const QString duration = record.value(QStringLiteral("Duration")).toString();
  const QString key = QString::fromUtf8(merowstexts::kRemindOthers);
  // A duration that is no whole number keeps the many form.
  bool whole = false;
  // The number only picks the plural form; the record's own text is what gets printed. "30"
  // selects the form for 30, while "1.5" does not parse and takes the plain text.
  const qint64 minutes = duration.toLongLong(&whole);
  const QString text = whole ? foundation::localizedPlural(key, minutes) : foundation::localized(key);
  return platform::stringWithFormat(text, duration, start, end);
}

}  // namespace merows
