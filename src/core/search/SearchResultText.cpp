/*
 * Produces the text pieces of a search result row: the line a message record is shown as, the part
 * of it around the match, and its date. The functions keep no state and can be called separately.
 * Record types with a JSON payload take their wording from it and fall back to the record's own
 * message string when it gives none.
 */
#include "core/search/SearchResultText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"

namespace searchtext {

namespace {

const QString kPhotoKey = QStringLiteral("Photo");
const QString kFileKey = QStringLiteral("File");
const QString kYesterdayKey = QStringLiteral("date_yesterday");
// Counted in QString's UTF-16 units, not in visible characters.
constexpr qsizetype kContextUnits = 10;

QString bracketed(const QString& key) {
  return QStringLiteral("[") + foundation::localized(key) + QStringLiteral("]");
}

QString payloadValue(const MessageProtocol& record, const QString& key) {
  const std::optional<QJsonObject> payload = record.txtDict();
  if (!payload || !payload->contains(key)) return QString();
  // Going through QVariant also turns a number into text, such as 5 into "5", where
  // QJsonValue::toString would give an empty string.
  return payload->value(key).toVariant().toString();
}

}  // namespace

std::optional<QJsonObject> convertToDictionaryWithText(const QString& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    DLogDebug("search result payload does not parse: %@", error.errorString());
    return std::nullopt;
  }
  // Valid JSON that is an array is refused as well.
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

QString resultText(const MessageProtocol* record) {
  // Only one-to-one and group records have a shown text; anything else, null included, gives an
  // empty string that is not null.
  if (!record || (!dynamic_cast<const Chat*>(record) && !dynamic_cast<const GroupChat*>(record))) return QString("");
  QString shown = record->getMessageString();
  if (shown.isNull()) shown = QString("");
  switch (record->messageType.value_or(-1)) {
    // The message string becomes the bracketed label: "Photo" with a msg of "hi" gives
    // "[Photo]hi". When the payload does not parse, the message string is returned without
    // brackets.
    case foundation::kTypeImage: {
      const std::optional<QJsonObject> payload = convertToDictionaryWithText(record->text());
      if (!payload || shown.isEmpty()) return shown;
      const QString caption = payload->contains(QStringLiteral("msg"))
                                  ? payload->value(QStringLiteral("msg")).toVariant().toString()
                                  : shown;
      return QStringLiteral("[") + shown + QStringLiteral("]") + caption;
    }
    case foundation::kTypeFile:
      return bracketed(kFileKey) + shown;
    case foundation::kTypePostCommented: {
      const QString comment = payloadValue(*record, QStringLiteral("comment_msg"));
      // Null signals a missing payload or key, hence the fallback.
      return comment.isNull() ? shown : comment;
    }
    case foundation::kTypeKanbanCardEvent: {
      const QString notice = payloadValue(*record, QStringLiteral("msg"));
      return notice.isNull() ? shown : notice;
    }
    default:
      return shown;
  }
}

Excerpt excerpt(const QString& text, const QString& query) {
  const qsizetype at = query.isEmpty() ? -1 : text.indexOf(query, 0, Qt::CaseInsensitive);
  if (at < 0) return {text, 0, 0};
  // A match at 25 starts the cut at 15, and with the three dots in front matchStart becomes 13. A
  // match at 10 starts at 0, so no dots are added and matchStart stays 10.
  const qsizetype start = at >= kContextUnits ? at - kContextUnits : at;
  Excerpt result;
  const QString lead = start == 0 ? QString() : QStringLiteral("...");
  result.text = lead + text.mid(start);
  result.matchStart = result.text.indexOf(query, 0, Qt::CaseInsensitive);
  result.matchLength = query.size();
  return result;
}

QString dateText(const QDateTime& date, const QDateTime& now) {
  // Counts calendar days, not 24-hour spans: 23:59 seen at 00:01 is already yesterday. An invalid
  // date counts as 0 days and formats to an empty string.
  const qint64 days = date.date().daysTo(now.date());
  if (days == 0) return date.toString(QStringLiteral("HH:mm"));
  if (days == 1) return foundation::localized(kYesterdayKey);
  if (days >= 2 && days <= 6) {
    // Weeks are ISO weeks, starting on Monday. On a Friday, the Tuesday before shows its day name;
    // on a Wednesday, the Sunday before is also three days back but in the previous week, so it
    // shows month and day.
    int nowYear = 0;
    int dateYear = 0;
    const int nowWeek = now.date().weekNumber(&nowYear);
    const int dateWeek = date.date().weekNumber(&dateYear);
    if (nowWeek == dateWeek && nowYear == dateYear) return QLocale().toString(date.date(), QStringLiteral("dddd"));
    return date.toString(QStringLiteral("MM/dd"));
  }
  // Compares year numbers, not elapsed time: December 2023 seen in January 2024 omits the year,
  // while any date in 2022 shows it. Future dates also land here and omit it.
  if (now.date().year() - date.date().year() < 2) return date.toString(QStringLiteral("MM/dd"));
  return date.toString(QStringLiteral("yyyy/MM/dd"));
}

}  // namespace searchtext
