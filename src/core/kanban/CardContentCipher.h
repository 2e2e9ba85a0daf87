#pragma once
// The cipher of card descriptions, shared by the card record and the models that create, edit
// and copy cards.
//
// A description travels as the card's "payload": compact JSON {"hash_content", "hash_content_key"}
// where "hash_content" is the message cipher's ciphertext (hash type 6) of the document
// {"msg": description, "parse_mode": ""} under a room key and a fresh content key. The room key
// comes from the room id and the deployment's shared key table alone, so every client of the
// room derives it, and so can the service: descriptions are not confidential against it.
//
// Pure functions of their arguments and the deployment settings: safe on any thread.
#include <QDateTime>
#include <QString>

namespace CardContentCipher {

inline constexpr int kHashType = 6;
inline constexpr char kSerialiseFailedLog[] = "TRACE_CREATE_CARD create Card content fil mediaInfoString nil";

// The encrypted payload of the description (a null description is the empty one), with a
// content key made from the account name, `now` and the room id. The empty text when the
// document cannot be serialised; a null QString when no ciphertext can be made (no room id, no
// usable key table): callers refuse to send a description they could not encrypt.
QString encodePayload(const QString& text, const QString& accountName, const QString& roomId, const QDateTime& now);
// The same at the system clock's current local time.
QString encodePayload(const QString& text, const QString& accountName, const QString& roomId);

// 40 lower-case hex digits: SHA-1 of "kanban_card+<account>+<date>+<room>", the date as
// "yyyy-MM-dd HH:mm:ss +hhmm" in `now`'s own offset from UTC.
QString createHashContentKey(const QString& accountName, const QString& roomId, const QDateTime& now);
QString createHashContentKey(const QString& accountName, const QString& roomId);
// The date text of a content key: "2024-05-01 09:30:00 +0000".
QString contentKeyDateText(const QDateTime& now);

// The key-table index of a room: the sum of its UTF-16 units modulo 100.
int keyIndexOfRoomId(const QString& roomId);
// 64 lower-case hex digits: SHA-256 of the key-table entry of the room followed by the room id;
// a null QString without a room id (null or empty) or a usable key table.
QString getKeyWithRoomID(const QString& roomId);

// The description of a payload for that room:
// - the empty text without a room id, for an empty payload, one that is not a JSON object, or
//   one without "hash_content" or "hash_content_key";
// - a null QString ("no text") when it does not decrypt, the plain text is not a JSON object,
//   or its "msg" is missing, null or not a text;
// - else the "msg" text.
QString decodePayload(const QString& payload, const QString& roomId);

}  // namespace CardContentCipher
