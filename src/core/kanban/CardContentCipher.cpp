/*
 * Packs a card description into an encrypted JSON payload and unpacks it again. Encoding
 * serialises the text, makes a content key from account, time and room, derives the room key from
 * the key table, and stores ciphertext and content key side by side. Decoding needs only the room
 * id besides the payload, since the content key travels in it and the room key is derived again.
 * No state is held between calls.
 */
#include "core/kanban/CardContentCipher.h"

#include <QJsonObject>

#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"

namespace CardContentCipher {

namespace {
// Also the modulus that picks a room's entry: another value would select other keys for existing
// rooms, and getKeyWithRoomID refuses a table of a different size.
constexpr int kKeyTableSize = 100;
const QString kHashContent = QStringLiteral("hash_content");
const QString kHashContentKey = QStringLiteral("hash_content_key");
const QString kMsg = QStringLiteral("msg");
const QString kParseMode = QStringLiteral("parse_mode");
}  // namespace

QString contentKeyDateText(const QDateTime& now) {
  const int offset = now.offsetFromUtc();
  // The sign is written separately, so hours and minutes come from the absolute offset: -12600
  // seconds are 210 minutes, written "-0330".
  const int minutes = std::abs(offset) / 60;
  return now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
         QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString createHashContentKey(const QString& accountName, const QString& roomId, const QDateTime& now) {
  // The multi-argument arg() fills the three places in one pass, so a "%2" inside an account name
  // is not taken for a placeholder.
  return crypto::sha1(QStringLiteral("kanban_card+%1+%2+%3").arg(accountName, contentKeyDateText(now), roomId));
}

QString createHashContentKey(const QString& accountName, const QString& roomId) {
  return createHashContentKey(accountName, roomId, QDateTime::currentDateTime());
}

int keyIndexOfRoomId(const QString& roomId) {
  // A sum that wrapped negative (a room id of tens of thousands of characters) still picks an
  // entry instead of indexing before the table.
  const qint32 n = HashKey::getTxtNum(roomId);
  // Room "12-34" has the units 49+50+45+51+52 = 247 and takes entry 47; a sum of -34 would take
  // entry 66.
  return ((n % kKeyTableSize) + kKeyTableSize) % kKeyTableSize;
}

QString getKeyWithRoomID(const QString& roomId) {
  if (roomId.isEmpty()) return QString();
  const QStringList table = HashKey::getKeyArray();
  if (table.size() != kKeyTableSize) {
    DLogError("message key table missing from the deployment settings");
    return QString();
  }
  // Many rooms share a table entry; hashing the room id along with it still gives them different
  // keys.
  return crypto::sha256(table.at(keyIndexOfRoomId(roomId)) + roomId);
}

QString encodePayload(const QString& text, const QString& accountName, const QString& roomId, const QDateTime& now) {
  const QJsonObject document{{kMsg, text.isNull() ? QStringLiteral("") : text}, {kParseMode, QStringLiteral("")}};
  const QString plain = MiscUtil::dictionaryToString(document);
  if (plain.isNull()) {
    DLogError(kSerialiseFailedLog);
    return QStringLiteral("");
  }
  const QString contentKey = createHashContentKey(accountName, roomId, now);
  const QString roomKey = getKeyWithRoomID(roomId);
  const QString cipher = HashKey::encodeStr(plain, roomKey, contentKey, kHashType);
  // Passed on as null, not wrapped in JSON, so that the caller can tell a failed encryption from a
  // payload.
  if (cipher.isNull()) return QString();
  return MiscUtil::dictionaryToString(QJsonObject{{kHashContent, cipher}, {kHashContentKey, contentKey}});
}

QString encodePayload(const QString& text, const QString& accountName, const QString& roomId) {
  return encodePayload(text, accountName, roomId, QDateTime::currentDateTime());
}

QString decodePayload(const QString& payload, const QString& roomId) {
  if (roomId.isEmpty() || payload.isEmpty()) return QStringLiteral("");
  const QJsonDocument parsed = MiscUtil::receiveJson(payload);
  if (!parsed.isObject()) return QStringLiteral("");
  const QJsonObject object = parsed.object();
  const QString contentKey = foundation::objectExistForKey(object, kHashContentKey).toString();
  const QString cipher = foundation::objectExistForKey(object, kHashContent).toString();
  const QString roomKey = getKeyWithRoomID(roomId);
  if (contentKey.isEmpty() || cipher.isEmpty() || roomKey.isNull()) return QStringLiteral("");
  const QString plain = HashKey::decodeStr(cipher, contentKey, roomKey, kHashType);
  // From here on failures give a null string instead of the empty one above: the payload had its
  // parts but yields no text.
  if (plain.isNull()) return QString();
  const QJsonDocument document = MiscUtil::receiveJson(plain);
  if (!document.isObject()) return QString();
  const QJsonValue msg = foundation::objectExistForKey(document.object(), kMsg);
  return msg.isString() ? msg.toString() : QString();
}

}  // namespace CardContentCipher
