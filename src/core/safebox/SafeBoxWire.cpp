/*
 * Translates safe-box items between their local form and the keep object exchanged with the
 * server. Outgoing, encryptedPayload() converts the media info to server units and encrypts it,
 * and createApiKeepObj() wraps the result. Incoming, createSafeBoxMessageWithApiKeepObj() opens
 * the payload and converts it back; if that fails the item is still returned, flagged, and
 * retryDecode() can open it later with another key. A duration must be converted exactly once in
 * each direction.
 */
#include "core/safebox/SafeBoxWire.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/crypto/HashKey.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/safebox/SafeBoxTexts.h"

namespace st = safeboxtexts;

namespace {

constexpr int kSafeboxHashType = 2;
const QString kMsgType = QStringLiteral("msg_type");
const QString kType = QStringLiteral("type");
const QString kObjectId = QStringLiteral("object_id");
const QString kSize = QStringLiteral("size");
const QString kIsGroup = QStringLiteral("is_group");
const QString kUploadKey = QStringLiteral("upload_key");

bool hasMediaInfo(int kind) {
  // Only these kinds have their text treated as media info here; other kinds, and a missing kind
  // passed as -1, go through unconverted.
  return kind == SafeBoxMessage::kKindImage || kind == SafeBoxMessage::kKindVideo || kind == SafeBoxMessage::kKindFile;
}

// The plain text of a payload, or a null text when the key cannot open it. Every stored payload is
// a JSON object, so a padding that happens to fit under a wrong key is no success either.
QString openPayload(const QString& payload, const QString& safeboxKey) {
  const QString contentKey = HashKey::safeboxHashContentKey();
  // Failure is a null string because callers test isNull(); an empty payload is a failure too.
  if (payload.isEmpty() || safeboxKey.isEmpty() || contentKey.isEmpty()) return QString();
  const QString plain = HashKey::decodeStr(payload, contentKey, safeboxKey);
  if (plain.isNull() || !MiscUtil::receiveJson(plain).isObject()) return QString();
  return plain;
}

// The server's media info back in the local units: "size" under the kind's size key,
// "video_duration" from milliseconds to seconds.
void applyServerMediaInfo(SafeBoxMessage& item, const QVariantMap& keepObject) {
  // Needs the opened text and the final messageType in place, since both decide what is converted.
  if (!hasMediaInfo(item.messageType.value_or(-1))) return;
  QJsonObject info = item.mediaInfo();
  bool changed = false;
  if (keepObject.contains(kSize) && !keepObject.value(kSize).isNull()) {
    info.insert(item.mediaInfo_key_size(), QJsonValue::fromVariant(keepObject.value(kSize)));
    changed = true;
  }
  if (info.contains(st::kVideoDuration)) {
    // 12500 from the server becomes 12.5 seconds.
    info.insert(st::kVideoDuration, info.value(st::kVideoDuration).toDouble() / 1000.0);
    changed = true;
  }
  // With no change the text stays exactly as it was decrypted instead of being serialised again.
  if (changed) item.text = MiscUtil::dictionaryToString(info);
}

}  // namespace

namespace safeboxwire {

QString encryptedPayload(const SafeBoxMessage& item, const QString& safeboxKey) {
  const QString contentKey = HashKey::safeboxHashContentKey();
  if (safeboxKey.isEmpty() || contentKey.isEmpty()) return QString();
  QString plain = item.text;
  if (hasMediaInfo(item.messageType.value_or(-1))) {
    // Works on a copy, so the item keeps its duration in seconds.
    QJsonObject info = item.mediaInfo();
    if (info.contains(st::kVideoDuration)) {
      // Half away from zero, as the other clients round.
      const double seconds = info.value(st::kVideoDuration).toDouble();
      // 12.3456 seconds gives 12345.6 and is sent as 12346; the cast comes after rounding and cuts
      // nothing off.
      info.insert(st::kVideoDuration, static_cast<qint64>(std::round(seconds * 1000.0)));
    }
    plain = MiscUtil::dictionaryToString(info);
  }
  if (plain.isNull()) return QString();
  return HashKey::encodeStr(plain, safeboxKey, contentKey, kSafeboxHashType);
}

std::optional<QVariantMap> createApiKeepObj(const SafeBoxMessage& item, const HashKey& safeboxKey) {
  const QString payload = encryptedPayload(item, safeboxKey.key);
  // An item that cannot be encrypted yields no object at all, so its plain text is not sent
  // instead.
  if (payload.isEmpty()) return std::nullopt;
  QVariantMap keepObject = item.toDictionary();
  // Replaces any value already under this key with the encrypted payload.
  keepObject.insert(st::kMsg, payload);
  if (safeboxKey.hashId) keepObject.insert(st::kHashId, *safeboxKey.hashId);
  if (!item.upload_key.isEmpty()) keepObject.insert(kUploadKey, item.upload_key);
  return keepObject;
}

SafeBoxMessagePtr createSafeBoxMessageWithApiKeepObj(const QVariantMap& keepObject, const QString& safeboxKey) {
  QVariantMap dict = keepObject;
  const QString payload = dict.value(st::kMsg).toString();
  const QString plain = openPayload(payload, safeboxKey);
  const bool opened = !plain.isNull();
  if (opened) {
    // Must happen before fromDictionary() builds the item. On failure the payload stays in place,
    // for retryDecode() to read from the item's text.
    dict.insert(st::kMsg, plain);
  } else {
    DLogWarn(st::kKeepDecodeFailLog);
  }
  // A missing, null or false value becomes 0; a true one is left as it came.
  if (dict.value(kIsGroup).isNull() || !dict.value(kIsGroup).toBool()) dict.insert(kIsGroup, 0);
  SafeBoxMessagePtr item = SafeBoxMessage::fromDictionary(dict);
  // Set before applyServerMediaInfo(), which picks the size key and the conversion by kind.
  item->messageType = records::intFrom(dict, kType);
  item->keep_key = records::textFrom(dict, kObjectId);
  item->upload_key = records::textFrom(dict, kUploadKey);
  item->decodeFailed = !opened;
  // Skipped for an unopened payload, whose text is not yet JSON.
  if (opened) applyServerMediaInfo(*item, dict);
  return item;
}

bool retryDecode(SafeBoxMessage& item, const QString& safeboxKey) {
  if (!item.isUndecryptable()) return false;
  const QString plain = openPayload(item.text, safeboxKey);
  // The item is untouched up to here, so a wrong key costs nothing and another can be tried.
  if (plain.isNull()) return false;
  item.text = plain;
  item.decodeFailed = false;
  // The payload kept its server units until now.
  QJsonObject info = item.mediaInfo();
  if (hasMediaInfo(item.messageType.value_or(-1)) && info.contains(st::kVideoDuration)) {
    // 90000 becomes 90 here, the step the first, failed attempt left out.
    info.insert(st::kVideoDuration, info.value(st::kVideoDuration).toDouble() / 1000.0);
    item.text = MiscUtil::dictionaryToString(info);
  }
  // Only the object in memory has changed; storing it is up to the caller.
  return true;
}

}  // namespace safeboxwire
