/*
 * Turns one service entry into what a list row shows, without database or network work of its own:
 * decryption comes in as a callback and stored paths as a value. parseTopic finds the
 * conversation, decodeContent opens the envelope, and fillContent writes the fields of the
 * message's kind and reports what must still be fetched, which applyStoredPaths completes later.
 * The date texts and pendingUntil read flags that have to be on the record by then. Entry times
 * come in milliseconds and are handled as whole seconds.
 */
#include "core/schedule/ScheduleEntry.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/schedule/ScheduleFiles.h"
#include "platform/Numbers.h"

namespace scheduleentry {

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// A content value as text; JSON null and absent values give a null text.
QString valueText(const QJsonObject& object, const char* key) {
  // Callers test the result with isEmpty, so an absent key, a null and an empty text are treated
  // alike.
  const QJsonValue v = object.value(QLatin1String(key));
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toInteger());
  return QString();
}

// A whole number read exactly (a JSON integer never goes through a double); a text as a decimal
// integer. None when absent, unreadable or beyond 64 bits.
std::optional<qint64> wholeNumber(const QJsonObject& object, const char* key) {
  const QJsonValue v = object.value(QLatin1String(key));
  if (v.isDouble()) return platform::checkedInt64(v);
  if (!v.isString()) return std::nullopt;
  bool ok = false;
  const qint64 whole = v.toString().toLongLong(&ok);
  return ok ? std::optional<qint64>(whole) : std::nullopt;
}

qint64 valueNumber(const QJsonObject& object, const char* key) {
  return wholeNumber(object, key).value_or(0);
}

// A 32-bit field: a number beyond 32 bits is never cut down to its low bits.
qint32 valueInt32(const QJsonObject& object, const char* key, qint32 otherwise) {
  // For example 4294967300 is 2^32 + 4; cut to 32 bits it would pass for kind 4, a photo. Here it
  // gives the fallback instead.
  return platform::checkedInt32(wholeNumber(object, key)).value_or(otherwise);
}

// The kind of an entry whose type is no 32-bit number: it matches no kind and shows no content.
constexpr qint32 kNoKind = -1;

QDateTime momentOf(const QJsonObject& entry, const char* key) {
  // A missing or unreadable time counts as 0 and so becomes the start of 1970, not an invalid
  // moment. subString compares with that value.
  const double seconds = secondsFromMilliseconds(valueNumber(entry, key));
  return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds));
}

QString shortDate(const QDateTime& moment) {
  return BundleEx::localeInEffect().toString(moment.date(), QLocale::ShortFormat);
}
QString timeOfDay(const QDateTime& moment) {
  return BundleEx::localeInEffect().toString(moment.time(), QStringLiteral("HH:mm"));
}

bool isWildcard(const QJsonValue& v) {
  return v.isString() && v.toString() == QLatin1String("*");
}

}  // namespace

qint32 utcOffsetHours(int secondsFromGmt) {
  // Rounds to whole hours, halves away from zero: 19800 seconds is 5.5 hours and gives 6, and
  // -12600 is -3.5 and gives -4.
  return static_cast<qint32>(std::round(secondsFromGmt / 3600.0));
}

qint32 utcOffsetHours(const QDateTime& moment) {
  return utcOffsetHours(moment.toLocalTime().offsetFromUtc());
}

QString timeValue(double seconds) {
  // The format writes all digits with no exponent or decimals, so the text can be read back as an
  // integer, as the queries do.
  return QString::asprintf("%.0f", seconds * 1000.0);
}

double secondsFromMilliseconds(qint64 milliseconds) {
  // The division is on integers, so the fraction is dropped before the conversion: 1999 gives 1.0.
  return static_cast<double>(milliseconds / 1000);
}

// A topic that can't be used returns with its kind untouched, and createMeDetailMessage drops the
// entry. "chatroom/42/MessageBox" gives group 42, while "chatroom/42" has only two parts and is
// refused; a user topic needs just two.
Topic parseTopic(const QString& topic, const QString& loginAccountName) {
  Topic out;
  const QStringList parts = topic.split(u'/');
  if (topic.startsWith(QLatin1String("chatroom"))) {
    if (parts.size() <= 2) return out;
    bool ok = false;
    const qint64 id = parts.at(1).toLongLong(&ok);
    if (!ok) return out;
    out.kind = Topic::Kind::Group;
    out.groupId = id;
  } else if (topic.startsWith(QLatin1String("user"))) {
    if (parts.size() < 2 || topic.endsWith(QLatin1String("SecretBase"))) return out;
    const QString account = parts.at(1);
    // The signed-in account's own topic is no conversation partner, so it is refused like an empty
    // name.
    if (account.isEmpty() || account == loginAccountName) return out;
    out.kind = Topic::Kind::User;
    out.accountName = account;
  }
  return out;
}

std::optional<QJsonObject> decodeContent(const QJsonObject& envelope, const Decrypt& decrypt) {
  const QJsonValue typeValue = envelope.value(QLatin1String("hash_type"));
  // An absent or null type means 7, plain Base64. A type that is present but unreadable becomes 0
  // and is refused below, rather than being taken for the default.
  const qint64 hashType = typeValue.isUndefined() || typeValue.isNull() ? 7 : valueNumber(envelope, "hash_type");
  const QString content = valueText(envelope, "hash_content");
  QByteArray json;
  if (hashType == 7) {
    json = QByteArray::fromBase64(content.toUtf8());
  } else if (hashType == 8 && decrypt) {
    const auto plain = decrypt(valueText(envelope, "user_id"), content, valueText(envelope, "hash_content_key"));
    if (!plain) return std::nullopt;
    json = plain->toUtf8();
  } else {
    return std::nullopt;
  }
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  // Arrays and broken JSON are refused, so the caller gets either an object to read fields from or
  // nothing.
  if (!doc.isObject()) return std::nullopt;
  return doc.object();
}

// The record's globalId must be set beforehand, as it decides where media comes from. An unsent
// message takes the keys in its content; a sent one takes local paths from the stored row. Both go
// into the same fields, so topImageKey and gifKey hold a key or a path depending on globalId.
Pending fillContent(BVMeDetailMessageUIModel& record, const QJsonObject& envelope,
                    const std::optional<QJsonObject>& content, const std::optional<StoredMedia>& stored) {
  Pending pending;
  // Set before the content is checked, so a message that can't be decoded still has its kind.
  record.msgType = valueInt32(envelope, "type", kNoKind);
  if (!content) return pending;
  const QJsonObject& c = *content;
  const bool sent = record.globalId.has_value();
  // A sent photo or video shows the stored row's thumbnail, fetched first when not yet here.
  const auto thumbFromRow = [&] {
    if (!stored) return;
    if (!stored->thumbPath.isEmpty())
      record.topImageKey = stored->thumbPath;
    else
      pending.thumbDownload = true;
  };
  switch (record.msgType) {
    case 0:
    case 600:
      record.topString = c.value(QLatin1String("msg")).toString();
      break;
    case 33:
    case 7:
      record.topString = (record.msgType == 33 ? text(kSticker) : QStringLiteral("GIF")) + text(kMessages);
      // The whole content is kept as compact JSON, since only the label is worked out here for
      // these two kinds.
      record.msgInfo = QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact));
      break;
    case 4:
    case 604:
      record.topString = text(kPhotoMessage);
      if (!sent) {
        record.topImageKey = valueText(c, "thumb_key");
        record.zipPassword = valueText(c, "zip_password");
        record.fileKey = valueText(c, "image_key");
        const QString gif = valueText(c, "gif_key");
        if (!gif.isEmpty()) record.gifKey = gif;
      } else if (stored) {
        // The content and the row must both name a gif before one is expected. If its path is
        // still empty, a fetch is asked for even when the thumbnail is already there, and
        // gifFromRow tells applyStoredPaths to take the gif path as well.
        if (stored->hasGifKey && !valueText(c, "gif_key").isEmpty()) {
          if (!stored->gifPath.isEmpty()) {
            record.gifKey = stored->gifPath;
          } else {
            pending.thumbDownload = true;
            pending.gifFromRow = true;
          }
        }
        thumbFromRow();
      }
      break;
    case 6:
    case 606:
      record.topString = text(kVideoMessage);
      record.videoDuration = valueInt32(c, "video_duration", 0);
      if (!sent) {
        record.topImageKey = valueText(c, "thumb_key");
        record.zipPassword = valueText(c, "zip_password");
        record.fileKey = valueText(c, "video_key");
      } else {
        thumbFromRow();
      }
      break;
    case 5:
    case 605:
      record.topString = text(kVoiceMessage);
      // The content gives milliseconds and the record holds whole seconds, rounded down: 2900
      // gives 2 and 999 gives 0. The division comes before the 32-bit check, so the seconds are
      // what must fit.
      record.voiceDuration =
          platform::checkedInt32(std::optional<qint64>(valueNumber(c, "voice_duration") / 1000)).value_or(0);
      record.zipPassword = valueText(c, "zip_password");
      record.fileKey = valueText(c, "voice_key");
      break;
    case 8:
    case 608: {
      record.topString = text(kFileMessage);
      record.fileName = valueText(c, "file_name");
      const QJsonValue size = c.value(QLatin1String("file_size"));
      // Kept as a variant so that a size sent as a number or as a text survives as it came; an
      // absent or null size leaves the field unset.
      if (!size.isNull() && !size.isUndefined()) record.fileSize = size.toVariant();
      record.zipPassword = valueText(c, "zip_password");
      record.fileKey = valueText(c, "file_key");
      break;
    }
    default:
      break;
  }
  return pending;
}

// Second half of fillContent, run once the download has filled the row. Without a pending download
// the record is left alone; the gif path is written only if fillContent was waiting for it.
void applyStoredPaths(BVMeDetailMessageUIModel& record, const Pending& pending, const StoredMedia& stored) {
  if (!pending.thumbDownload) return;
  if (pending.gifFromRow) record.gifKey = stored.gifPath;
  record.topImageKey = stored.thumbPath;
}

QString subString(const BVMeDetailMessageUIModel& record, const QJsonObject& entry, const QDateTime& now) {
  const QDateTime first = momentOf(entry, "firstTime");
  const QDateTime end = momentOf(entry, "endDate");
  // Tested before isRepeat, so a sent repetition that ends within a day, or has ended, shows one
  // moment instead of a range. With now at 10 May 12:00, an end of 11 May 00:00 gives the first
  // date and time, while an end of 20 May falls through to "first - end". A missing end counts as
  // 1970 and so passes.
  if (record.globalId && end < now.addSecs(86400))
    return QStringLiteral("%1 %2").arg(shortDate(first), timeOfDay(first));
  if (record.isRepeat) return QStringLiteral("%1 - %2").arg(shortDate(first), shortDate(end));
  return QStringLiteral("%1 %2").arg(shortDate(first), timeOfDay(first));
}

// A repetition waits for its end date, a single message for its sending time. The type check keeps
// an absent field from becoming the year 1970: it gives none, and the room list then ignores the
// record.
std::optional<double> pendingUntil(const BVMeDetailMessageUIModel& record, const QJsonObject& entry) {
  const char* key = record.isRepeat ? "endDate" : "firstTime";
  const QJsonValue v = entry.value(QLatin1String(key));
  if (!v.isDouble() && !v.isString()) return std::nullopt;
  return secondsFromMilliseconds(valueNumber(entry, key));
}

QString repeatString(const QJsonObject& entry) {
  const QJsonValue month = entry.value(QLatin1String("month"));
  const QJsonValue date = entry.value(QLatin1String("date"));
  const QJsonValue dayOfWeek = entry.value(QLatin1String("dayOfWeek"));
  // The fields work as a repetition pattern in which "*" matches every value. No pattern handled
  // here fixes the month, so any other month gives the empty text.
  if (!isWildcard(month)) return QString();
  const QDateTime first = momentOf(entry, "firstTime");
  const QString time = timeOfDay(first);
  // Has to come before the weekly case: "*" is a string too, so a daily pattern would otherwise be
  // taken for a weekly one.
  if (isWildcard(date) && isWildcard(dayOfWeek)) return text(kEveryDay) + u' ' + time;
  if (isWildcard(date) && dayOfWeek.isString()) {
    // Qt counts Monday as 1 to Sunday as 7, so the remainder puts Sunday at 0 and leaves Wednesday
    // at 3. The day is taken from firstTime; the dayOfWeek field only selects this case.
    const int weekday = first.date().dayOfWeek() % 7;  // Sunday first
    return text(kEveryWeekday[weekday]) + u' ' + time;
  }
  // As in the weekly case, the field only selects the pattern, and the day number shown is that of
  // firstTime in local time.
  if (isWildcard(dayOfWeek) && (date.isDouble() || date.isString()))
    return QStringLiteral("%1 %2th %3").arg(text(kEveryMonth)).arg(first.date().day()).arg(time);
  return QString();
}

QString thumbFileName(const QString& taskId, bool gif) {
  return schedulefiles::thumbnailName(taskId, gif ? QStringLiteral("gif") : QStringLiteral("jpg"));
}

// Only the kinds 604, 605, 606 and 608 have a local copy. Their counterparts 4, 5, 6 and 8 get the
// empty text, as does any other kind.
QString localCopyName(const BVMeDetailMessageUIModel& record) {
  switch (record.msgType) {
    case 604:
      return schedulefiles::copyName(record.uuid,
                                     record.gifKey.isEmpty() ? QStringLiteral("jpg") : QStringLiteral("gif"));
    case 606:
      return schedulefiles::copyName(record.uuid, QStringLiteral("mp4"));
    case 605:
      return schedulefiles::copyName(record.uuid, QStringLiteral("m4a"));
    case 608:
      // The suffix is what follows the last dot, so "a.tar.gz" gives "gz" and a name without a dot
      // gives an empty suffix.
      return schedulefiles::copyName(record.uuid, QFileInfo(record.fileName).suffix());
    default:
      return QString();
  }
}

}  // namespace scheduleentry
