/*
 * Turns a message's stored JSON payload and status fields into display text, quote and style
 * details, yes-or-no checks and lists of media files. Most functions take a MessageProtocol and
 * call back into its own methods, so each record can supply its own variant of a check while
 * sharing the logic here. The payload is fetched through txtDict() on each call and isn't kept;
 * the sole cache is the tag-free text, which the caller owns. Missing or wrongly typed values lead
 * to a null, empty or false result. File removal takes two steps: collect the names from the
 * payload, then pass them to deleteMediaFiles.
 */
#include "core/database/records/MessagePayload.h"

#include <QFileInfo>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace messagepayload {
namespace {
const QString kQuote = QStringLiteral("quote");
const QString kParseMode = QStringLiteral("parse_mode");
const QString kParseModeHTML = QStringLiteral("HTML");
const QString kParseModeCustomStyle = QStringLiteral("CUSTOM_STYLE");
const QString kCustomStyleFontSize = QStringLiteral("CUSTOM_STYLE_FONTSIZE");

using foundation::kTypeAlbum;
using foundation::kTypeAlbumCoverChanged;
using foundation::kTypeAlbumPosted;
using foundation::kTypeContactCard;
using foundation::kTypeDecodeFailed;
using foundation::kTypeFile;
using foundation::kTypeGif;
using foundation::kTypeHidden;
using foundation::kTypeImage;
using foundation::kTypeKanbanCardAdded;
using foundation::kTypeKanbanCardShared;
using foundation::kTypePin;
using foundation::kTypePostAdded;
using foundation::kTypePostCommented;
using foundation::kTypeStatusNotice;
using foundation::kTypeSticker;
using foundation::kTypeText;
using foundation::kTypeVideo;
using foundation::kTypeVoice;

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

QString localizedText(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

// The payload's "quote" object, for the kinds that carry one.
std::optional<QJsonObject> quoteOf(const MessageProtocol& message, std::initializer_list<int> kinds) {
  // The kind is tested before the payload is fetched, so other kinds never reach txtDict().
  if (!kindIn(message.messageType, kinds)) return std::nullopt;
  const std::optional<QJsonObject> payload = message.txtDict();
  if (!payload) return std::nullopt;
  const QJsonValue quote = payload->value(kQuote);
  if (!quote.isObject()) return std::nullopt;
  return quote.toObject();
}

// The text without its tags, a tag being "<", at least one character other than ">", then ">".
// One pass from left to right: every "<" before the current position is directly followed by
// ">" (else it would have opened a tag), so removing a tag never completes another one behind
// it, and the result is that of removing the leftmost tag again and again.
QString withoutTags(const QString& text) {
  // Null stays null, while any other input gives a non-null result even if nothing but tags was in
  // it. htmlMessageWithoutTag relies on this to tell a cached empty text from no cache.
  if (text.isNull()) return text;
  QString kept(QLatin1String(""));
  kept.reserve(text.size());
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    if (text.at(i) == u'<') {
      const qsizetype close = text.indexOf(u'>', i + 1);
      if (close < 0) break;  // no ">" left: the rest holds no tag
      // An empty pair "<>" is no tag and is kept. For "a<>b<i>c" the scan copies "a<>b", jumps
      // over "<i>" and copies "c", giving "a<>bc".
      if (close > i + 1) {
        i = close + 1;
        continue;
      }
    }
    kept.append(text.at(i));
    ++i;
  }
  // Reached with text left over only after the break above: for "x<y" the loop stops at the "<"
  // and "<y" is copied unchanged.
  if (i < n) kept.append(QStringView(text).mid(i));
  return kept;
}

// A name that stays inside the folder it is joined to.
bool isBareFileName(const QString& name) {
  // Both kinds of slash are refused on every platform, so "a/b" and "a\b" fail alike. An empty
  // name fails too, since joined to a folder it would stand for the folder itself.
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0)) &&
         !QFileInfo(name).isAbsolute();
}
}  // namespace

bool kindIn(std::optional<int> kind, std::initializer_list<int> kinds) {
  if (!kind) return false;
  for (int k : kinds)
    if (*kind == k) return true;
  return false;
}

QString textOf(const QJsonValue& value) {
  return value.isString() ? value.toString() : QString();
}

std::optional<qint64> numberOf(const QJsonValue& value) {
  return platform::checkedInt64(value);
}

// The order of the tests matters: an undecoded message gets the failure text whatever its kind,
// and a passed-through kind returns its stored text before the switch could give it a label.
QString messageString(const MessageProtocol& message, std::initializer_list<int> passThrough) {
  if (message.notDecoded()) return localizedText("msg_message_decode_fail");
  // A missing kind becomes -1 so that the switch can work on a plain int.
  const int kind = message.messageType.value_or(-1);
  if (kindIn(kind, passThrough)) return message.text();
  const std::optional<QJsonObject> payload = message.txtDict();
  switch (kind) {
    case kTypeText:
    case kTypePin:
      return payload ? textMessageString(*payload) : message.text();
    case kTypeImage:
      return localizedText("Photo");
    case kTypeVoice: {
      const QString voice = localizedText("voice_message");
      const std::optional<qint64> seconds =
          payload ? numberOf(payload->value(QStringLiteral("voice_duration"))) : std::nullopt;
      if (!seconds) return voice;
      // Minutes aren't padded and seconds have two digits: 125 seconds gives "2:05" after the
      // label.
      return platform::stringWithFormat("%@ %01i:%02i", voice, *seconds / 60, *seconds % 60);
    }
    case kTypeVideo:
      return localizedText("video_message");
    case kTypeGif:
      return localizedText("GIF");
    case kTypeFile: {
      // Presence of the key decides, not its content: an empty file_name is returned as it is,
      // without falling back to the label.
      if (payload && payload->contains(QStringLiteral("file_name")))
        return payload->value(QStringLiteral("file_name")).toVariant().toString();
      return localizedText("file_message");
    }
    case kTypeSticker:
      return localizedText("Sticker");
    case kTypeContactCard:
      return localizedText("contact");
    default:
      break;
  }
  // These are inclusive ranges over the kind numbers, so a new kind numbered between the two ends
  // takes the same label.
  if (kind >= kTypePostAdded && kind <= kTypePostCommented) return localizedText("Post");
  if (kind >= kTypeAlbumPosted && kind <= kTypeAlbumCoverChanged) return localizedText("Album");
  if (kind >= kTypeKanbanCardAdded && kind <= kTypeKanbanCardShared) return localizedText("Card");
  return QString("");
}

QString htmlMessageWithoutTag(const MessageProtocol& message, QString& cache) {
  if (message.getParseMode() != 1) return message.getMessageString();
  // A null cache means not computed yet. Nothing here clears it, so whoever changes the text or
  // parse mode must reset the cache, or the old text keeps coming back.
  if (!cache.isNull()) return cache;
  const QString stripped = withoutTags(message.getMessageString());
  cache = stripped;
  return stripped;
}

QString quoteText(const MessageProtocol& message, const QString& key) {
  const std::optional<QJsonObject> quote = quoteOf(message, {kTypeText});
  return quote ? textOf(quote->value(key)) : QString();
}

std::optional<qint64> quoteGlobalID(const MessageProtocol& message) {
  const std::optional<QJsonObject> quote = quoteOf(message, {kTypeText, kTypeSticker});
  if (!quote) return std::nullopt;
  // If "qoute_global_id" is present but holds no usable number, the result is nullopt; "global_id"
  // is tried only when the first key is absent.
  if (quote->contains(QStringLiteral("qoute_global_id")))
    return numberOf(quote->value(QStringLiteral("qoute_global_id")));
  return numberOf(quote->value(QStringLiteral("global_id")));
}

// Undefined stands for both a wrong kind and a missing key. It is neither a string nor an object,
// so the type tests in actionSheetInfo, parseModeOf and customStyleInfo reject it without a
// separate check.
QJsonValue textMessageValue(const MessageProtocol& message, const QString& key) {
  if (message.messageType != kTypeText) return QJsonValue(QJsonValue::Undefined);
  const std::optional<QJsonObject> payload = message.txtDict();
  return payload ? payload->value(key) : QJsonValue(QJsonValue::Undefined);
}

std::optional<QJsonObject> actionSheetInfo(const MessageProtocol& message) {
  const QJsonValue markup = textMessageValue(message, QStringLiteral("reply_markup"));
  if (!markup.isObject()) return std::nullopt;
  return markup.toObject();
}

std::optional<QJsonObject> pinInfo(const MessageProtocol& message) {
  if (message.messageType != kTypePin) return std::nullopt;
  const std::optional<QJsonObject> payload = message.txtDict();
  if (!payload || !payload->contains(QStringLiteral("global_id"))) return std::nullopt;
  QJsonObject info;
  // The id is copied as the raw JSON value, with no conversion, so a reader has to handle both
  // number and text.
  info.insert(QStringLiteral("global_id"), payload->value(QStringLiteral("global_id")));
  return info;
}

int parseMode(const MessageProtocol& message) {
  return parseModeOf(textMessageValue(message, kParseMode));
}

int parseModeOf(const QJsonValue& mode) {
  if (!mode.isString()) return 0;
  // The comparison is exact and case-sensitive: "html" counts as plain, mode 0.
  if (mode.toString() == kParseModeHTML) return 1;
  if (mode.toString() == kParseModeCustomStyle) return 2;
  return 0;
}

QString textMessageString(const QJsonObject& payload) {
  const QJsonValue msg = payload.value(QStringLiteral("msg"));
  if (msg.isString()) return msg.toString();
  // A structured "msg" is written back out as text instead of being dropped.
  if (msg.isObject()) return MiscUtil::dictionaryToString(msg.toObject());
  return QString("");
}

// Unlike htmlMessageWithoutTag, this works from the payload alone: no cache, no pass-through kinds
// and no decode check.
QString shownTextMessage(const QJsonObject& payload) {
  const QString text = textMessageString(payload);
  return parseModeOf(payload.value(kParseMode)) == 1 ? withoutTags(text) : text;
}

std::optional<QJsonObject> customStyleInfo(const MessageProtocol& message) {
  const QJsonValue mode = textMessageValue(message, kParseMode);
  if (!mode.isString() || mode.toString() != kParseModeCustomStyle) return std::nullopt;
  QJsonObject info;
  info.insert(kParseMode, kParseModeCustomStyle);
  const std::optional<QJsonObject> payload = message.txtDict();
  // The font size is optional; without it the result still holds the parse mode, so callers can't
  // count on the key being there.
  if (payload && payload->contains(kCustomStyleFontSize))
    info.insert(kCustomStyleFontSize, payload->value(kCustomStyleFontSize));
  return info;
}

QString payloadText(const MessageProtocol& message, const QString& key) {
  const std::optional<QJsonObject> payload = message.txtDict();
  return payload ? textOf(payload->value(key)) : QString();
}

QString feedbackRecord(std::optional<int> kind, const QString& stored) {
  if (kind == kTypeHidden) return QString();
  const QJsonDocument document = MiscUtil::receiveJson(stored);
  // Text that isn't a JSON object is handed back untouched rather than lost.
  if (!document.isObject()) return stored;
  QJsonObject summary = document.object();
  const QJsonValue value = summary.value(QStringLiteral("feedback_value"));
  // Only a text value is in the older form. An object here already has the shape readers expect,
  // so the stored text is returned unchanged.
  if (!value.isString()) return stored;
  // Older rows keep the counts as "a,b[,c]"; readers parse the result as JSON and expect the
  // object keyed "1", "2", "3".
  const QStringList parts = value.toString().split(QLatin1Char(','));
  QJsonObject counts;
  // All three keys are always written. "3,1" becomes "1": 3, "2": 1, "3": 0; a part that isn't a
  // number counts as 0, and parts after the third are dropped.
  for (int i = 0; i < 3; ++i) {
    const qint64 count = i < parts.size() ? parts.at(i).trimmed().toLongLong() : 0;
    counts.insert(QString::number(i + 1), count);
  }
  summary.insert(QStringLiteral("feedback_value"), counts);
  return MiscUtil::dictionaryToString(summary);
}

bool isSending(const MessageProtocol& message) {
  // A message with a global id is no longer sending, whatever its status says. Messages whose
  // fromDevice isn't 1 or that have no status don't count either.
  if (message.global_id || message.fromDevice != 1 || !message.sendStatus) return false;
  const int status = *message.sendStatus;
  // Status numbers have to be read together with the kind: 2 still means sending for an image but
  // not for a voice message. A new kind with its own upload steps needs a case here, or it falls
  // to the default, where only 1 counts.
  switch (message.messageType.value_or(-1)) {
    case kTypeImage:
    case kTypeAlbum:
      return status >= 0 && status <= 2;
    case kTypeVoice:
      return status == 0 || status == 1;
    case kTypeVideo:
      // A cancelled upload still counts as sending for videos and files.
      return (status >= 0 && status <= 3) || status == MessageProtocol::kStatusUploadCancelled;
    case kTypeFile:
      return status == 0 || status == 1 || status == MessageProtocol::kStatusUploadCancelled;
    case kTypeGif:
      return status == -1;
    case kTypeSticker:
    case kTypeContactCard:
      return status == 0;
    case kTypeDecodeFailed:
      return false;
    default:
      return status == 1;
  }
}

bool isReaded(const MessageProtocol& message) {
  const QString account = LoginManager::instance().loginAccountName();
  // The empty-sender test comes first because an empty sender would otherwise match an empty
  // account name.
  if (message.sender.isEmpty() || message.sender != account || !message.sendStatus) return false;
  const int status = *message.sendStatus;
  // Each group of kinds has one exact read status, not a threshold: 4 means read for a file but
  // not for a video, which needs 6. Unlisted kinds are never reported as read.
  switch (message.messageType.value_or(-1)) {
    case kTypeText:
    case kTypeVoice:
    case kTypeFile:
      return status == 4;
    case kTypeImage:
      return status == 5;
    case kTypeVideo:
      return status == 6;
    case kTypeGif:
      return status == 2;
    case kTypeSticker:
    case kTypeContactCard:
      return status == 3;
    default:
      return false;
  }
}

bool isExpired(const MessageProtocol& message, double graceSeconds) {
  if (!message.checkIsSending() || !message.time) return false;
  // Age is measured against the network clock, not the device's. The comparison is strict, so a
  // message exactly graceSeconds old has not expired yet.
  return MiscUtil::secondsBetweenDate(*message.time, networkNow()) > graceSeconds;
}

bool fileAliveByDays(const MessageProtocol& message, int days) {
  // Kinds outside this list have no age limit here and count as alive at any age.
  if (!kindIn(message.messageType, {kTypeImage, kTypeVoice, kTypeVideo, kTypeFile})) return true;
  // A row without a time has nothing that marks it old.
  if (!message.time) return true;
  // The limit is inclusive: with days = 30, a message 30 days old is alive and one 31 days old is
  // not.
  return days >= MiscUtil::daysBetweenDate(*message.time, networkNow());
}

bool canForward(const MessageProtocol& message) {
  // The message's own methods are called rather than the functions above, because the records
  // differ in which kinds they let through.
  return message.checkChatTypeCanForward() && !message.checkIsSending() && message.checkFileAliveByDays(30) &&
         !message.isReadToDeleteMsg();
}

bool canKeep(const MessageProtocol& message) {
  const int kind = message.messageType.value_or(-1);
  if (!kindIn(kind, {kTypeText, kTypeImage, kTypeVoice, kTypeVideo, kTypeFile})) return false;
  if (message.checkIsSending() || message.isReadToDeleteMsg()) return false;
  if (message.checkFileAliveByDays(30)) return true;
  const std::optional<QJsonObject> payload = message.txtDict();
  // Past the 30 days, an image, file or video can be kept only if its payload names the media; a
  // video needs both the clip and its thumbnail. Only the key is tested, not the disk.
  auto has = [&](const char* key) { return payload && payload->contains(QString::fromLatin1(key)); };
  if (kind == kTypeImage) return has("image_path");
  if (kind == kTypeFile) return has("file_path");
  if (kind == kTypeVideo) return has("video_path") && has("thumb_path");
  return true;
}

QString readToDeleteCountString(std::optional<qint64> readToDeleteTime, std::optional<double> burnTime) {
  if (readToDeleteTime.value_or(0) == 0) return QString("");
  // With a burn time set, x is the seconds left until then; before that it is the full configured
  // duration. A burn time already past gives a negative x, which the next line shows as "1s".
  const double x = burnTime ? *burnTime - networkNow() : static_cast<double>(*readToDeleteTime);
  if (x <= 1) return QStringLiteral("1s");
  if (x < 60) return platform::stringWithFormat("%.0fs", x);
  // Truncating first stops the format from rounding up: 119 seconds is 1.98 minutes and must read
  // "1m+", not "2m+".
  if (x < 3600) return platform::stringWithFormat("%.0fm+", std::trunc(x / 60));
  if (x < 86400) return platform::stringWithFormat("%.0fh+", std::trunc(x / 3600));
  // Whole seconds 604,800 to 691,199; compared as reals, since x may lie beyond any integer.
  if (x >= 604800 && x < 691200) return QStringLiteral("1w+");
  // Covers one day up to a week and everything from eight days on: 172,800 gives "2d+" and 691,200
  // gives "8d+", while seven days was caught above as "1w+".
  return platform::stringWithFormat("%.0fd+", std::trunc(x / 86400));
}

QStringList mediaFileNames(const QJsonObject& payload, int kind, const QString& originalKey) {
  QStringList keys;
  switch (kind) {
    case kTypeImage:
      keys = {QStringLiteral("thumb_path"), QStringLiteral("image_path")};
      break;
    case kTypeVoice:
      keys = {QStringLiteral("voice_path")};
      break;
    case kTypeVideo:
      keys = {QStringLiteral("thumb_path"), QStringLiteral("video_path"), originalKey};
      break;
    case kTypeFile:
      keys = {QStringLiteral("file_path")};
      break;
    case kTypeStatusNotice:
      keys = {QStringLiteral("thumb_path")};
      break;
    default:
      break;
  }
  QStringList names;
  for (const QString& key : keys) {
    if (!payload.contains(key)) continue;
    const QString name = payload.value(key).toVariant().toString();
    // Only the original's name is dropped when empty. Other empty names stay in the list and are
    // refused later by isBareFileName.
    if (key == originalKey && name.isEmpty()) continue;
    names.append(name);
  }
  return names;
}

namespace {
void deleteBareMediaFiles(const QStringList& names, const std::optional<QString>& logId) {
  for (const QString& name : names) {
    // The names come from a payload another device wrote: only a file of the media folder may go.
    if (!isBareFileName(name)) {
      // The same log line stands for a refused name, an empty path and a failed removal, so it
      // doesn't tell which one happened. One bad name doesn't stop the rest.
      DLogDebug("no ori photo to delete");
      continue;
    }
    const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
    if (path.isEmpty()) {
      DLogDebug("no ori photo to delete");
      continue;
    }
    DNMRMediaFileManager::instance().deleteFileByPath(
        path, [logged = logId.value_or(path)](const std::optional<platform::Error>& error) {
          if (error) {
            DLogDebug("no ori photo to delete");
          } else {
            DLogDebug("delte file %@", logged);
          }
        });
  }
}
}  // namespace

void deleteMediaFiles(const QStringList& names, const QString& logId) {
  deleteBareMediaFiles(names, logId);
}

void deleteMediaFiles(const QStringList& names) {
  // Passing nullopt, not an empty string, is what selects the path for the log; an empty logId
  // would be logged as given.
  deleteBareMediaFiles(names, std::nullopt);
}

}  // namespace messagepayload

namespace messagestore {
std::optional<double> dateColumn(const database::ResultSet& rs, const QString& column) {
  // The NULL test keeps a missing date apart from a stored 0, which is a valid time.
  if (rs.columnIsNull(column)) return std::nullopt;
  return rs.doubleForColumn(column);
}
}  // namespace messagestore
