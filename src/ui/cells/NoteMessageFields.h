#pragma once
// The fields of an album event (a post's album posted, photos added) that the message list reads
// from a message's JSON text, read and checked once. The album's payload is encrypted for its
// room; the posts work decrypts it through a seam.
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace cells {

// The file an album event is about: "file" in the album form ("objectId", "thumbObjId",
// "creatorId", "filename", "size", its zip password from the decrypted payload), or, only when
// "file" is missing, "public_file" in the chat-notice form ("object_id", "creator_id",
// "file_name", "size", "zip_password").
struct NoteFile {
  QString objectID;
  QString thumbObjectID;
  QString fileName;
  std::optional<qint64> creatorID;
  std::optional<qint64> size;
  QString zipPassword;  // null: stored without a zip archive
};

class NoteMessageFields {
 public:
  // None for an empty object (no event).
  static std::optional<NoteMessageFields> fromJSON(const QJsonObject& event);

  std::optional<qint64> noteID;  // "noteId": the post to open
  QString roomId;                // "roomId"
  QString creatorName;           // "creatorName"
  QString payload;               // "payload": the album's encrypted payload
  QString oldPayload;            // "oldPayload"
  QString currentPayload;        // "newPayload"
  std::optional<NoteFile> file;
  // The loaded cover, when the posts work has one already; null until then.
  QImage coverImage;

  // The album name ("msg" of the decrypted payload); null without a payload or when it cannot be
  // decrypted.
  QString getPayloadContent() const { return albumName_; }

  // What the cover download is asked with, the ids checked first: the creator id a positive
  // number, the object id of letters, digits, "_" and "-" only. None when either is missing or
  // fails the check.
  struct CoverRequest {
    QString creatorId;
    QString objectId;
    QString zipPassword;
  };
  std::optional<CoverRequest> coverRequest() const;

  // Decrypts an album payload of a room into its content ({"msg", "zip_password", ...}); none
  // when it cannot. Until the posts work registers it, no payload is decrypted: names show empty
  // and covers are fetched without a password.
  using PayloadDecrypter = std::function<std::optional<QJsonObject>(const QString& payload, const QString& roomId)>;
  static void setPayloadDecrypter(PayloadDecrypter decrypter);

  // Whether the text is a usable object id (letters, digits, "_" and "-", not empty).
  static bool isObjectId(const QString& text);

 private:
  QString albumName_;
};

}  // namespace cells
