/*
 * Maps rooms to ids and keys, and packs post and comment content into payloads and back. A chat
 * room's content is encrypted under a key derived from the room id; the public rooms get no such
 * key and carry Base64 of the JSON instead. encodePayload and decode must choose between the two
 * by the same tests, getPostKeyWithRoomID first and isPublicRoomID second. Both forms share one
 * envelope, hash_content beside hash_content_key.
 */
#include "core/posts/PostPayload.h"

#include <QJsonDocument>
#include <QStringList>
#include <QTimeZone>

#include "core/crypto/Digest.h"
#include "core/crypto/HashKey.h"

namespace posts {

namespace {

const QString kHashContent = QStringLiteral("hash_content");
const QString kHashContentKey = QStringLiteral("hash_content_key");
const QString kMsg = QStringLiteral("msg");
const QString kParseMode = QStringLiteral("parse_mode");
const QString kZipPassword = QStringLiteral("zip_password");
// table.at needs an index in range, so postKeyOfAnyRoomID gives no key unless the table has
// exactly this many entries.
constexpr int kKeyTableSize = 100;

std::optional<QJsonObject> parseObject(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

QString stringOf(const QJsonObject& object, const QString& key) {
  const QJsonValue value = object.value(key);
  return value.isString() ? value.toString() : QString();
}

bool isDecimalId(const QString& text) {
  // The largest signed 64-bit value has 19 digits. The digit check also refuses signs and spaces,
  // which toLongLong would accept.
  if (text.isEmpty() || text.size() > 19) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The decrypted content of an encrypted payload; none when a part is missing or decryption or
// parsing fails.
std::optional<QJsonObject> decryptedContent(const QJsonObject& payload, const QString& postKey) {
  const QString hashContent = stringOf(payload, kHashContent);
  const QString contentKey = stringOf(payload, kHashContentKey);
  if (postKey.isNull() || hashContent.isNull() || contentKey.isNull()) return std::nullopt;
  const QString plain = HashKey::decodeStr(hashContent, contentKey, postKey, PostPayload::kHashType);
  if (plain.isNull()) return std::nullopt;
  return parseObject(plain.toUtf8());
}

}  // namespace

bool PostPayload::isPublicRoomID(const QString& roomID) {
  return roomID == QLatin1String(kPublicRoomID) || roomID == QLatin1String(kFriendsRoomID) ||
         roomID == QLatin1String(kPrivateRoomID);
}

QString PostPayload::roomIDForGroup(qint64 groupId) {
  return groupId < 0 ? QString() : QString::number(groupId);
}

QString PostPayload::roomIDForPair(qint64 userId, qint64 otherUserId) {
  // The smaller id comes first so that both sides get the same room: 42 and 7 give "7-42" in
  // either order.
  const qint64 low = std::min(userId, otherUserId);
  const qint64 high = std::max(userId, otherUserId);
  return QString::number(low) + QLatin1Char('-') + QString::number(high);
}

std::optional<qint64> PostPayload::groupIdOfRoomID(const QString& roomID) {
  if (isPublicRoomID(roomID) || !isDecimalId(roomID)) return std::nullopt;
  bool ok = false;
  const qint64 id = roomID.toLongLong(&ok);
  // A 19-digit id can still be out of range, as 9999999999999999999 is.
  if (!ok) return std::nullopt;
  return id;
}

QString PostPayload::postKeyOfAnyRoomID(const QString& roomID) {
  if (roomID.isEmpty()) return QString();
  const QStringList table = HashKey::getKeyArray();
  if (table.size() != kKeyTableSize) return QString();
  // The number may be negative, and % keeps the sign: -7 stays -7, then becomes 93 and stays 93;
  // 250 becomes 50, then 150, then 50.
  const qint32 n = HashKey::getTxtNum(roomID);
  // A sum that wrapped negative still picks an entry.
  const int index = ((n % kKeyTableSize) + kKeyTableSize) % kKeyTableSize;
  return crypto::sha256(table.at(index) + roomID);
}

QString PostPayload::getPostKeyWithRoomID(const QString& roomID) {
  // Null covers public rooms and a key that could not be made alike, so callers ask isPublicRoomID
  // to tell them apart.
  if (roomID.isNull() || isPublicRoomID(roomID)) return QString();
  return postKeyOfAnyRoomID(roomID);
}

QString PostPayload::createHashContentKey(const QString& accountName, const QString& roomID, const QDateTime& now) {
  // The fixed +0000 holds because the time is turned to UTC first: 10:00:00 at +08:00 is written
  // as 02:00:00 +0000.
  const QString date =
      now.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
  return crypto::sha1(QStringLiteral("post+") + accountName + QLatin1Char('+') + date + QLatin1Char('+') + roomID);
}

QString PostPayload::createHashContentKey(const QString& accountName, const QString& roomID) {
  return createHashContentKey(accountName, roomID, QDateTime::currentDateTimeUtc());
}

QJsonObject PostPayload::postContent(const QString& msg, const QString& zipPassword) {
  QJsonObject content{{kMsg, msg.isNull() ? QStringLiteral("") : msg}, {kParseMode, QStringLiteral("")}};
  // Left out when null or empty, so that decode reports a null password for a post without one.
  if (!zipPassword.isEmpty()) content.insert(kZipPassword, zipPassword);
  return content;
}

QJsonObject PostPayload::commentContent(const QString& msg) {
  return {{kMsg, msg.isNull() ? QStringLiteral("") : msg}, {kParseMode, QStringLiteral("")}};
}

QString PostPayload::encodePayload(const QJsonObject& content, const QString& roomID, const QString& hashContentKey) {
  const QByteArray plain = QJsonDocument(content).toJson(QJsonDocument::Compact);
  const QString postKey = getPostKeyWithRoomID(roomID);
  QString hashContent;
  if (!postKey.isNull()) {
    hashContent = HashKey::encodeStr(QString::fromUtf8(plain), postKey, hashContentKey, kHashType);
    if (hashContent.isNull()) return QString();
  } else if (isPublicRoomID(roomID)) {
    hashContent = QString::fromLatin1(plain.toBase64());
  } else {
    // A chat room whose key cannot be made: never fall back to sending its text readable.
    return QString();
  }
  // The content key travels in the payload because decryptedContent needs it together with the
  // room's key.
  const QJsonObject payload{{kHashContent, hashContent}, {kHashContentKey, hashContentKey}};
  return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

// The flags tell how far decoding got: parsed once the payload is a JSON object, attempted once
// both encrypted parts are present, decrypted once the content has been read. A chat room payload
// that fails on the way returns before msg is set.
PostPayload::Decoded PostPayload::decode(const QString& payload, const QString& roomID) {
  Decoded result;
  if (payload.isNull()) return result;
  const std::optional<QJsonObject> object = parseObject(payload.toUtf8());
  if (!object) return result;
  result.parsed = true;
  const QString postKey = getPostKeyWithRoomID(roomID);
  if (!postKey.isNull()) {
    if (!object->value(kHashContent).isString() || !object->value(kHashContentKey).isString()) return result;
    result.attempted = true;
    const std::optional<QJsonObject> content = decryptedContent(*object, postKey);
    if (!content) return result;
    result.decrypted = true;
    // msg can be null even with decrypted set, when the content holds no msg text.
    result.msg = stringOf(*content, kMsg);
    result.zipPassword = stringOf(*content, kZipPassword);
    return result;
  }
  if (!isPublicRoomID(roomID)) return result;
  // A character outside Base64 gives no bytes, and a missing hash_content decodes to nothing,
  // which is no JSON object. Both end as a msg of "", with attempted and decrypted not set on this
  // path.
  const auto bytes = QByteArray::fromBase64Encoding(stringOf(*object, kHashContent).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
  const std::optional<QJsonObject> content = bytes ? parseObject(*bytes) : std::nullopt;
  result.msg = content ? stringOf(*content, kMsg) : QStringLiteral("");
  if (result.msg.isNull()) result.msg = QStringLiteral("");
  return result;
}

QString PostPayload::albumNoticeColumn(const QString& payload, const QString& roomID, const QString& column) {
  if (payload.isNull()) return QString();
  const std::optional<QJsonObject> object = parseObject(payload.toUtf8());
  if (!object) return QString();
  // Unlike in decode, the key is made for public room ids as well, so an album notice there is
  // read as encrypted. A failure at any stage and a missing column both give null.
  const std::optional<QJsonObject> content = decryptedContent(*object, postKeyOfAnyRoomID(roomID));
  return content ? stringOf(*content, column) : QString();
}

}  // namespace posts
