#pragma once
// The payload field of posts and comments: where a post lives (its room id), the room's post key,
// the content key, and writing and reading {"hash_content", "hash_content_key"}.
//
// Posts to friends (rooms "0", "1", "2") carry their content only Base64-encoded; posts inside a
// chat room are encrypted with hash type 6 under a key every client derives from the room id and
// the shared key table of the deployment settings. That key is shared by every client, so it
// hides room posts from outsiders, not from the service.
//
// Null QString means "none" throughout. Pure functions, safe on any thread.
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace posts {

class PostPayload {
 public:
  static constexpr int kHashType = 6;
  static constexpr const char* kPublicRoomID = "0";
  static constexpr const char* kFriendsRoomID = "1";
  static constexpr const char* kPrivateRoomID = "2";

  // True exactly for "0", "1" and "2".
  static bool isPublicRoomID(const QString& roomID);
  // The room id of a group: its id in decimal; null for a negative id.
  static QString roomIDForGroup(qint64 groupId);
  // The room id of a one-to-one room: the two ids joined by "-", numerically smaller first.
  static QString roomIDForPair(qint64 userId, qint64 otherUserId);
  // The group a room id names; none for the three feed rooms (a private post is never group 2),
  // a pair room, or anything that is not a plain decimal id.
  static std::optional<qint64> groupIdOfRoomID(const QString& roomID);

  // The room's post key (64 lower-case hex digits); null for an absent or feed room, or without a
  // usable key table.
  static QString getPostKeyWithRoomID(const QString& roomID);
  // The same without the exception for the feed rooms (album notices live only in chat rooms).
  static QString postKeyOfAnyRoomID(const QString& roomID);
  // A new content key of a writer (40 lower-case hex digits), at the given moment.
  static QString createHashContentKey(const QString& accountName, const QString& roomID, const QDateTime& now);
  static QString createHashContentKey(const QString& accountName, const QString& roomID);

  // The content objects a writer encodes.
  static QJsonObject postContent(const QString& msg, const QString& zipPassword);
  static QJsonObject commentContent(const QString& msg);
  // The payload text of a content object, or null when the cipher fails. `hashContentKey` is
  // the writer's new content key (createHashContentKey).
  static QString encodePayload(const QJsonObject& content, const QString& roomID, const QString& hashContentKey);

  // What reading a payload gave. `readable` false: the payload was not JSON, or decryption or
  // parsing of the decrypted content failed.
  struct Decoded {
    bool parsed = false;     // the payload itself was a JSON object
    bool attempted = false;  // a room key and both payload parts were there to decrypt
    bool decrypted = false;  // the encrypted content was decrypted and parsed
    QString msg;             // null when absent
    QString zipPassword;     // null when absent (never taken from a feed room)
  };
  // Reads a post or comment payload under the room's rules (feed rooms: Base64 only).
  static Decoded decode(const QString& payload, const QString& roomID);
  // One column ("msg" or "zip_password") of an album notice's payload; null when anything is
  // missing or the decryption fails.
  static QString albumNoticeColumn(const QString& payload, const QString& roomID, const QString& column);
};

}  // namespace posts
