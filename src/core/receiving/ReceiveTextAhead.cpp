/*
 * Parses a decrypted payload and, where the payload alone suffices, prepares the text that will be
 * shown. openText checks what the object contains, has textWithParseMode build the stored object
 * and writes that out as text. Payloads that are not objects, lack a message or need more data
 * come back with shownAhead false, leaving the shown text to be made later. The functions share no
 * mutable state; the result is handed out as const.
 */
#include "core/receiving/ReceiveTextAhead.h"

#include <QJsonDocument>

#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"

namespace receiving {
namespace {

const QString kMsg = QStringLiteral("msg");
const QString kParseMode = QStringLiteral("parse_mode");
const QString kParseModeHTML = QStringLiteral("HTML");
const QString kParseModeCustomStyle = QStringLiteral("CUSTOM_STYLE");
const QString kCustomStyleFontSize = QStringLiteral("CUSTOM_STYLE_FONTSIZE");
const QString kQuote = QStringLiteral("quote");
const QString kReplyMarkup = QStringLiteral("reply_markup");
const QString kForwardFrom = QStringLiteral("forward_from");
const QString kLocationInfo = QStringLiteral("location_info");

// Whether the shown text is the message and its parse mode alone, as textWithParseMode makes it
// without a warning: what a quote, buttons, a forwarder or a location add reads the database or
// the contacts, so those texts are made in the unit.
bool shownFromMessageAlone(const QJsonObject& info) {
  // The value's type matters, not just the key: a "quote" of null, for example, does not hold the
  // text back.
  if (info.value(kQuote).isObject() || info.value(kReplyMarkup).isObject() || info.value(kForwardFrom).isString() ||
      info.value(kLocationInfo).isObject())
    return false;
  const QJsonValue parseMode = info.value(kParseMode);
  return !(parseMode.isString() && parseMode.toString() == kParseModeCustomStyle &&
           !info.value(kCustomStyleFontSize).isDouble());
}

}  // namespace

// The message value is copied whatever its JSON type. A parse mode that is neither empty, HTML nor
// a custom style is left out silently.
QJsonObject textWithParseMode(const QJsonValue& msg, const QJsonObject& info) {
  QJsonObject stored;
  stored.insert(kMsg, msg);
  const QJsonValue parseMode = info.value(kParseMode);
  if (parseMode.isString()) {
    const QString mode = parseMode.toString();
    if (mode.isEmpty() || mode == kParseModeHTML) {
      stored.insert(kParseMode, mode);
    } else if (mode == kParseModeCustomStyle) {
      const QJsonValue fontSize = info.value(kCustomStyleFontSize);
      if (fontSize.isDouble()) {
        stored.insert(kParseMode, mode);
        stored.insert(kCustomStyleFontSize, fontSize);
      } else {
        DLogWarn("%s - error:CUSTOM_STYLE without fontSize", "decodeSuccess_handleTextMessageDeocdeSuccess");
      }
    }
  }
  return stored;
}

std::shared_ptr<const OpenedText> openText(const QString& plain) {
  // A null payload is the one case without a result; text that is not a JSON object still returns
  // its plain form.
  if (plain.isNull()) return nullptr;
  auto opened = std::make_shared<OpenedText>();
  opened->plain = plain;
  const QJsonDocument document = MiscUtil::receiveJson(plain);
  opened->isObject = document.isObject();
  if (!opened->isObject) return opened;
  opened->info = document.object();
  const QJsonValue msg = foundation::objectExistForKey(opened->info, kMsg);
  if (msg.isUndefined() || !shownFromMessageAlone(opened->info)) return opened;
  opened->stored = textWithParseMode(msg, opened->info);
  opened->shownText = MiscUtil::dictionaryToString(opened->stored);
  // Set last, once stored and shownText are both filled.
  opened->shownAhead = true;
  return opened;
}

}  // namespace receiving
