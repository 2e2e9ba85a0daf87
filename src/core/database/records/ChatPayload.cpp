// How a one-to-one message's payload reads for the interface, and the checks on its state.
#include <QRegularExpression>
#include <cmath>

#include "core/database/records/Chat.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"
#include "platform/NetworkClock.h"

namespace {
const QString kQuote = QStringLiteral("quote");
const QString kParseMode = QStringLiteral("parse_mode");
const QString kParseModeHTML = QStringLiteral("HTML");
const QString kParseModeCustomStyle = QStringLiteral("CUSTOM_STYLE");
const QString kCustomStyleFontSize = QStringLiteral("CUSTOM_STYLE_FONTSIZE");

double networkNow() { return platform::NetworkClock::sharedNetworkClock().networkDate(); }

bool isOneOf(std::optional<int> value, std::initializer_list<int> list) {
  if (!value) return false;
  for (int v : list)
    if (*value == v) return true;
  return false;
}

// The payload's "quote" object, for the kinds that carry one.
std::optional<QJsonObject> quoteOf(const Chat& chat, std::initializer_list<int> kinds) {
  if (!isOneOf(chat.messageType, kinds)) return std::nullopt;
  const std::optional<QJsonObject> payload = chat.txtDict();
  if (!payload) return std::nullopt;
  const QJsonValue quote = payload->value(kQuote);
  if (!quote.isObject()) return std::nullopt;
  return quote.toObject();
}

QString textOf(const QJsonValue& value) { return value.isString() ? value.toString() : QString(); }

QString quoteText(const Chat& chat, const QString& key) {
  const std::optional<QJsonObject> quote = quoteOf(chat, {Chat::kTypeText});
  return quote ? textOf(quote->value(key)) : QString();
}

// A payload value of a text message; undefined otherwise.
QJsonValue textMessageValue(const Chat& chat, const QString& key) {
  if (chat.messageType != Chat::kTypeText) return QJsonValue(QJsonValue::Undefined);
  const std::optional<QJsonObject> payload = chat.txtDict();
  return payload ? payload->value(key) : QJsonValue(QJsonValue::Undefined);
}

QString payloadText(const Chat& chat, const QString& key) {
  const std::optional<QJsonObject> payload = chat.txtDict();
  return payload ? textOf(payload->value(key)) : QString();
}

std::optional<qint64> numberOf(const QJsonValue& value) {
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  bool ok = false;
  const qint64 number = value.toVariant().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

QString localizedText(const char* key) { return foundation::localized(QString::fromLatin1(key)); }
}  // namespace

// --- Payload fields ---

QString Chat::getMessageString() const {
  if (notDecoded()) return localizedText("msg_message_decode_fail");
  const int kind = messageType.value_or(-1);
  const std::optional<QJsonObject> payload = txtDict();
  switch (kind) {
    case kTypeText:
    case kTypePin: {
      if (!payload) return text();
      const QJsonValue msg = payload->value(QStringLiteral("msg"));
      if (msg.isString()) return msg.toString();
      if (msg.isObject()) return MiscUtil::dictionaryToString(msg.toObject());
      return QString("");
    }
    case kTypeCall:
    case 4:
    case 300:
    case 507:
      return text();
    case kTypeImage:
      return localizedText("Photo");
    case kTypeVoice: {
      const QString voice = localizedText("voice_message");
      const QJsonValue duration = payload ? payload->value(QStringLiteral("voice_duration")) : QJsonValue();
      if (duration.isUndefined() || duration.isNull()) return voice;
      const auto seconds = static_cast<qint64>(std::trunc(duration.toVariant().toDouble()));
      return platform::stringWithFormat("%@ %01i:%02i", voice, seconds / 60, seconds % 60);
    }
    case kTypeVideo:
      return localizedText("video_message");
    case kTypeGif:
      return localizedText("GIF");
    case kTypeFile: {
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
  if (kind >= 700 && kind <= 702) return localizedText("Post");
  if (kind >= 710 && kind <= 715) return localizedText("Album");
  if (kind >= 900 && kind <= 906) return localizedText("Card");
  return QString("");
}

QString Chat::getQouteDisplayName() const { return quoteText(*this, QStringLiteral("display_name")); }

QString Chat::getQouteAccountName() const { return quoteText(*this, QStringLiteral("account_name")); }

QString Chat::getQuoteMessageString() const { return quoteText(*this, QStringLiteral("content")); }

std::optional<qint64> Chat::getQuoteGlobalID() const {
  const std::optional<QJsonObject> quote = quoteOf(*this, {kTypeText, kTypeSticker});
  if (!quote) return std::nullopt;
  if (quote->contains(QStringLiteral("qoute_global_id"))) return numberOf(quote->value(QStringLiteral("qoute_global_id")));
  return numberOf(quote->value(QStringLiteral("global_id")));
}

std::optional<QJsonObject> Chat::getActionSheetInfo() const {
  const QJsonValue markup = textMessageValue(*this, QStringLiteral("reply_markup"));
  if (!markup.isObject()) return std::nullopt;
  return markup.toObject();
}

QJsonValue Chat::getLocationInfo() const { return textMessageValue(*this, QStringLiteral("location_info")); }

QJsonValue Chat::getPostbackInfo() const { return textMessageValue(*this, QStringLiteral("postback")); }

std::optional<QJsonObject> Chat::getPinInfo() const {
  if (messageType != kTypePin) return std::nullopt;
  const std::optional<QJsonObject> payload = txtDict();
  if (!payload || !payload->contains(QStringLiteral("global_id"))) return std::nullopt;
  QJsonObject info;
  info.insert(QStringLiteral("global_id"), payload->value(QStringLiteral("global_id")));
  return info;
}

int Chat::getParseMode() const {
  const QJsonValue mode = textMessageValue(*this, kParseMode);
  if (!mode.isString()) return 0;
  if (mode.toString() == kParseModeHTML) return 1;
  if (mode.toString() == kParseModeCustomStyle) return 2;
  return 0;
}

std::optional<QJsonObject> Chat::getCustomStyleInfo() const {
  const QJsonValue mode = textMessageValue(*this, kParseMode);
  if (!mode.isString() || mode.toString() != kParseModeCustomStyle) return std::nullopt;
  QJsonObject info;
  info.insert(kParseMode, kParseModeCustomStyle);
  const std::optional<QJsonObject> payload = txtDict();
  if (payload->contains(kCustomStyleFontSize)) info.insert(kCustomStyleFontSize, payload->value(kCustomStyleFontSize));
  return info;
}

QString Chat::getHTMLMessageWithoutTag() const {
  if (getParseMode() != 1) return getMessageString();
  if (!cacheWithoutTagHTMLString.isNull()) return cacheWithoutTagHTMLString;
  static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
  QString stripped = getMessageString();
  // One match at a time: removing a tag can join the pieces of another.
  for (QRegularExpressionMatch match = tag.match(stripped); match.hasMatch(); match = tag.match(stripped))
    stripped.remove(match.capturedStart(), match.capturedLength());
  cacheWithoutTagHTMLString = stripped;
  return stripped;
}

bool Chat::isBigDisplayImage() const {
  if (messageType != kTypeImage) return false;
  const std::optional<QJsonObject> payload = txtDict();
  if (!payload) return false;
  const QJsonValue flag = payload->value(QStringLiteral("image_full_display"));
  if (flag.isBool()) return flag.toBool();
  return flag.isDouble() && flag.toDouble() != 0;
}

QString Chat::getForwardFromAccountName() const { return payloadText(*this, QStringLiteral("forward_from")); }

QString Chat::getForwardFromDisplayName() const {
  return payloadText(*this, QStringLiteral("forward_from_display_name"));
}

// --- Checks ---

bool Chat::checkIsSending() const {
  if (global_id || fromDevice != 1 || !sendStatus) return false;
  const int status = *sendStatus;
  switch (messageType.value_or(-1)) {
    case kTypeImage:
    case kTypeAlbum:
      return status >= 0 && status <= 2;
    case kTypeVoice:
      return status == 0 || status == 1;
    case kTypeVideo:
      return (status >= 0 && status <= 3) || status == kStatusUploadCancelled;
    case kTypeFile:
      return status == 0 || status == 1 || status == kStatusUploadCancelled;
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

bool Chat::isReadedMsg() const {
  const QString account = LoginManager::instance().loginAccountName();
  if (sender.isEmpty() || sender != account || !sendStatus) return false;
  switch (messageType.value_or(-1)) {
    case kTypeText:
    case kTypeVoice:
    case kTypeFile:
      return *sendStatus == 4;
    case kTypeImage:
      return *sendStatus == 5;
    case kTypeVideo:
      return *sendStatus == 6;
    case kTypeGif:
      return *sendStatus == 2;
    case kTypeSticker:
    case kTypeContactCard:
      return *sendStatus == 3;
    default:
      return false;
  }
}

bool Chat::checkChatIsExpired() const {
  if (!checkIsSending() || !time) return false;
  return MiscUtil::secondsBetweenDate(*time, networkNow()) > kSendingGraceSeconds;
}

bool Chat::isReadToDeleteMsg() const { return readToDeleteTime.value_or(0) != 0; }

QString Chat::getReadToDeleteCountString() const {
  if (!isReadToDeleteMsg()) return QString("");
  const double x = burnTime ? *burnTime - networkNow() : static_cast<double>(*readToDeleteTime);
  if (x <= 1) return QStringLiteral("1s");
  if (x < 60) return platform::stringWithFormat("%.0fs", x);
  if (x < 3600) return platform::stringWithFormat("%.0fm+", std::trunc(x / 60));
  if (x < 86400) return platform::stringWithFormat("%.0fh+", std::trunc(x / 3600));
  const auto whole = static_cast<qint64>(x);
  if (whole >= 604800 && whole <= 691199) return QStringLiteral("1w+");
  return platform::stringWithFormat("%.0fd+", std::trunc(x / 86400));
}

bool Chat::checkChatTypeCanForward() const {
  const int kind = messageType.value_or(-1);
  if (kind >= 710 && kind <= 714) return false;
  if (kind >= 900 && kind <= 904) return false;
  return !isOneOf(kind, {1, 4, 7, 9, 33, 102, 103, 300, 301, 400, 401, 402, 700, 701, 702, 906, 907, 909, 3000});
}

bool Chat::checkChatCanForward() const {
  return checkChatTypeCanForward() && !checkIsSending() && checkFileAliveByDays(30) && !isReadToDeleteMsg();
}

bool Chat::checkFileAliveByDays(int days) const {
  if (!isOneOf(messageType, {kTypeImage, kTypeVoice, kTypeVideo, kTypeFile})) return true;
  // A row without a time has nothing that marks it old.
  if (!time) return true;
  return days >= MiscUtil::daysBetweenDate(*time, networkNow());
}

bool Chat::checkChatCanKeep() const {
  const int kind = messageType.value_or(-1);
  if (!isOneOf(kind, {kTypeText, kTypeImage, kTypeVoice, kTypeVideo, kTypeFile})) return false;
  if (checkIsSending() || isReadToDeleteMsg()) return false;
  const std::optional<QJsonObject> payload = txtDict();
  auto has = [&](const char* key) { return payload && payload->contains(QString::fromLatin1(key)); };
  bool named = true;
  if (kind == kTypeImage) named = has("image_path");
  if (kind == kTypeFile) named = has("file_path");
  if (kind == kTypeVideo) named = has("video_path") && has("thumb_path");
  return checkFileAliveByDays(30) || named;
}
