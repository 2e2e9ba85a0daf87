#pragma once
// The wire form of a safe-box item: its payload encrypted with the account's safe-box key for the
// keep object that goes up, and a server keep object decoded back into an item. Only "msg"
// travels encrypted; the cipher's content key is the deployment's fixed safe-box text, shared by
// every client. Pure functions, safe on any thread.
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/safebox/SafeBoxMessage.h"

class HashKey;

namespace safeboxwire {

// The encrypted payload (Base64), or a null text when the key or the deployment's content key is
// missing or the cipher fails. Image, video and file items send their media info with
// "video_duration" in whole milliseconds; every other item its text as stored.
QString encryptedPayload(const SafeBoxMessage& item, const QString& safeboxKey);

// The item's dictionary form with "msg" replaced by the encrypted payload, "hash_id" and (when it
// has one) "upload_key" added; nullopt when the payload could not be encrypted.
std::optional<QVariantMap> createApiKeepObj(const SafeBoxMessage& item, const HashKey& safeboxKey);

// A server keep object as an item: "msg" decrypted with the key, "type" as its kind,
// "object_id" as its keep key, "upload_key" as its upload key, "size" into the media info,
// "video_duration" back to seconds. A payload that does not decrypt leaves the item marked
// decodeFailed with the payload as it came (never shown; decode again with another key through
// retryDecode).
SafeBoxMessagePtr createSafeBoxMessageWithApiKeepObj(const QVariantMap& keepObject, const QString& safeboxKey);

// Decrypts an undecryptable item's stored payload with a (new) key. True when it opened: the
// item's text is then its media info and the mark is cleared; the caller stores it.
bool retryDecode(SafeBoxMessage& item, const QString& safeboxKey);

}  // namespace safeboxwire
