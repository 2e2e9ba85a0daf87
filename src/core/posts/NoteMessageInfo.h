#pragma once
// An album event of a room's posts inside a chat message (kinds 710 to 715): the album, who caused
// the event, the album's payloads before and after it, and the file it is about. Read from the
// message's JSON text (camel-case keys); never written by this client. The album's payloads are
// encrypted for its room; they are decrypted on first use (a local decrypt of a small text).
//
// Absent texts are null QStrings, absent numbers empty optionals. A record belongs to the thread
// that made it (the GUI thread for the chat list and the chat views).
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/posts/PostFile.h"

class NoteMessageInfo;
using NoteMessageInfoPtr = std::shared_ptr<NoteMessageInfo>;

class NoteMessageInfo : public std::enable_shared_from_this<NoteMessageInfo> {
 public:
  std::optional<qint64> noteID;  // the album's post id
  QString roomId;
  QString creatorName;  // who caused the event
  QString creatorDisplayName;
  QString creatorPhotoKey;
  QString payload;         // the album's payload ("msg": its name, "zip_password")
  QString oldPayload;      // before a rename or a cover change
  QString currentPayload;  // "newPayload": after a rename
  // "file" in the album form under the payload's zip password, else "public_file" in the
  // chat-notice form; likewise "img" and "public_img".
  posts::PostFilePtr file;
  posts::PostFilePtr img;
  // Not read from the message.
  std::optional<qint64> fileCount;
  std::optional<qint64> likeCount;
  posts::PostFilePtr public_file;
  posts::PostFilePtr public_img;
  QImage coverImage;  // the loaded picture of `file`; null until it arrives

  // Reads the event and starts loading its cover (kept in coverImage when it arrives while the
  // record lives).
  static NoteMessageInfoPtr initWithJSONDic(const QJsonObject& json);
  // Reads the event only, for its texts (the chat list's line): no cover is loaded.
  static NoteMessageInfoPtr fromJSON(const QJsonObject& json);

  // The album name: "msg" of the payload; null when it cannot be read.
  QString getPayloadContent() const;
  // One value of an album payload of this record's room; null when anything is missing or the
  // decryption fails.
  QString getPayloadContent(const QString& payload, const QString& column) const;
  // The one-line text of the event as `currentAccountName` sees it; "" for a kind that is no
  // album event.
  QString getNoteAnnounceStringWithType(int kind, const QString& currentAccountName) const;

  // The cover picture: the file's object when it is a picture, else its thumbnail, through the
  // post files of the signed-in account. The callback gets the picture, or nothing (no file, an
  // id missing or unfit for a storage path, failed download, bytes that are no picture).
  using CoverCallback = std::function<void(const std::optional<QImage>& image)>;
  void getCoverImageCompletionBlock(CoverCallback callBack) const;

  // The id, room, names, payload, files, counts and cover.
  NoteMessageInfoPtr copy() const;

  // Where the bytes of a post file come from: the signed-in account's post servicer
  // (getPostFileImageData), registered by the application; the answer comes on the GUI thread or
  // before the call returns. Until it is set: logged once, and no cover loads.
  using FileDataCallback = std::function<void(const std::optional<QByteArray>& data)>;
  using FileDataLoader = std::function<void(const QString& objectID, std::optional<qint64> creatorID,
                                            const QString& zipPassword, FileDataCallback callBack)>;
  static void setFileDataLoader(FileDataLoader loader);
};
