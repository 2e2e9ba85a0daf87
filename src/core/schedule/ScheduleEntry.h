#pragma once
// Reading the service's scheduled-message entries into display records: the request's time and
// offset values, the message box a topic names, the decoded content and the fields it fills, the
// date line and the repetition text, and the names of a schedule's local media files. Pure
// functions; the schedule model adds the database and network parts around them.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "core/schedule/BVMeDetailMessageUIModel.h"

namespace scheduleentry {

// Interface-text keys of the records' lines; the kind labels are the message tables' keys.
inline constexpr char kPhotoMessage[] = "photo_message";
inline constexpr char kVideoMessage[] = "video_message";
inline constexpr char kVoiceMessage[] = "voice_message";
inline constexpr char kFileMessage[] = "file_message";
inline constexpr char kSticker[] = "Sticker";
inline constexpr char kMessages[] = "Messages";
inline constexpr char kEveryDay[] = "Every Day";
inline constexpr char kEveryMonth[] = "Every Month";
// By the first sending's weekday, Sunday first.
inline constexpr const char* kEveryWeekday[] = {"Every Week: Sunday",    "Every Week: Monday",   "Every Week: Tuesday",
                                                "Every Week: Wednesday", "Every Week: Thursday", "Every Week: Friday",
                                                "Every Week: Saturday"};

// The zone's distance from GMT in whole hours, halves away from zero (+5:30 gives 6).
qint32 utcOffsetHours(int secondsFromGmt);
// The system zone's offset at `moment`.
qint32 utcOffsetHours(const QDateTime& moment);
// A date (seconds since 1970) as the "time" value: milliseconds written with no fraction.
QString timeValue(double seconds);
// A millisecond value of the service as seconds since 1970, the milliseconds cut off.
double secondsFromMilliseconds(qint64 milliseconds);

// The message box a topic names.
struct Topic {
  enum class Kind { None, Group, User };
  Kind kind = Kind::None;
  qint64 groupId = 0;
  QString accountName;
};
// Group boxes ("chatroom/%lld/MessageBox") and other people's boxes ("user/%@/MessageBox"); a
// secret box, the login account's own box, anonymous and bot boxes, and malformed topics give None.
Topic parseTopic(const QString& topic, const QString& loginAccountName);

// The content of an envelope as a JSON object: hash type 7 (the default) is Base64 of the JSON
// text; 8 is cipher text that `decrypt` (given "user_id", "hash_content" and "hash_content_key")
// turns into the JSON text. None for other types, a failed decryption or text that is no object.
using Decrypt =
    std::function<std::optional<QString>(const QString& userId, const QString& content, const QString& key)>;
std::optional<QJsonObject> decodeContent(const QJsonObject& envelope, const Decrypt& decrypt);

// What the stored row of a sent photo or video holds: its text JSON's "thumb_path", "gif_path" and
// whether it has a "gif_key".
struct StoredMedia {
  QString thumbPath;
  QString gifPath;
  bool hasGifKey = false;
};
// What `fillContent` leaves to the caller: the row's thumbnail still to be downloaded, after which
// the record takes the row's paths again.
struct Pending {
  bool thumbDownload = false;
  bool gifFromRow = false;
};
// Fills the type, the first line and the media fields from the envelope's type and its decoded
// content; `stored` is the row of a sent message (none when it is not stored).
Pending fillContent(BVMeDetailMessageUIModel& record, const QJsonObject& envelope,
                    const std::optional<QJsonObject>& content, const std::optional<StoredMedia>& stored);
// After the row's thumbnail download: the paths the row holds now.
void applyStoredPaths(BVMeDetailMessageUIModel& record, const Pending& pending, const StoredMedia& stored);

// The date line: a sent message whose end lies within a day shows its first date and time, an
// unsent repetition its first and end dates, anything else its first date and time.
QString subString(const BVMeDetailMessageUIModel& record, const QJsonObject& entry, const QDateTime& now);
// Seconds since 1970 after which the entry has no sending left: the first sending of a one-off,
// the end of a repetition; none when the entry lacks that time.
std::optional<double> pendingUntil(const BVMeDetailMessageUIModel& record, const QJsonObject& entry);
// The repetition text of a repeating entry, or a null text when its rule has no text.
QString repeatString(const QJsonObject& entry);

// The thumbnail cache's name of a row ("schedule-thumb-%@.gif" or ".jpg"), safe as
// schedulefiles makes it; a null text when nothing is left of the id.
QString thumbFileName(const QString& taskId, bool gif);
// The local copy's name of a row's media by its type ("schedule-%@.%@", ".mp4", ".m4a").
QString localCopyName(const BVMeDetailMessageUIModel& record);

}  // namespace scheduleentry
