/*
 * Turns the JSON of an album event into a record, words it as one line of text and fetches its
 * cover picture. fromJSON fills the fields and builds the files; initWithJSONDic adds the cover
 * request on top. Payloads are decoded on demand through getPayloadContent with the record's own
 * roomId, so that field has to be set first. Cover bytes come from one process-wide loader, which
 * setFileDataLoader must register before a cover can load.
 */
#include "core/posts/NoteMessageInfo.h"

#include <QJsonValue>

#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/posts/PostJson.h"
#include "core/posts/PostPayload.h"
#include "platform/Format.h"

namespace {

// A function-local static is built on first use, so registering a loader does not depend on the
// order in which source files are initialized. It starts empty, and calling an empty std::function
// throws, hence the test before its use.
NoteMessageInfo::FileDataLoader& fileDataLoader() {
  static NoteMessageInfo::FileDataLoader loader;
  return loader;
}

// JSON null counts as absent, like a missing key: {"file": null, "public_file": {...}} falls
// through to the public form.
bool present(const QJsonValue& value) {
  return !value.isUndefined() && !value.isNull();
}

// The album form under the payload's password, else the chat-notice form of the public key.
posts::PostFilePtr eventFile(const QJsonObject& json, const char* key, const char* publicKey,
                             const std::function<QString()>& zipPassword) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (present(value)) {
    // A present value of the wrong type ends the search: "file": "x" gives no file even if the
    // public key holds an object.
    if (!value.isObject()) return nullptr;
    return posts::PostFile::initWithNoteMessageInfoJSONDic(value.toObject(), zipPassword());
  }
  const QJsonValue publicValue = json.value(QLatin1String(publicKey));
  if (!publicValue.isObject()) return nullptr;
  return posts::PostFile::initWithMessageInfoJSONDic(publicValue.toObject());
}

// An object id names a storage path and a cache file: letters, digits, "_" and "-" only.
bool isSafeObjectID(const QString& id) {
  if (id.isEmpty()) return false;
  for (const QChar c : id)
    if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'-')) return false;
  return true;
}

QString orEmpty(const QString& text) {
  return text.isNull() ? QStringLiteral("") : text;
}

}  // namespace

void NoteMessageInfo::setFileDataLoader(FileDataLoader loader) {
  fileDataLoader() = std::move(loader);
}

NoteMessageInfoPtr NoteMessageInfo::fromJSON(const QJsonObject& json) {
  auto info = std::make_shared<NoteMessageInfo>();
  info->noteID = posts::json::integer(json, QStringLiteral("noteId"));
  info->roomId = posts::json::text(json, QStringLiteral("roomId"));
  info->creatorName = posts::json::text(json, QStringLiteral("creatorName"));
  info->creatorDisplayName = posts::json::text(json, QStringLiteral("creatorDisplayName"));
  info->creatorPhotoKey = posts::json::text(json, QStringLiteral("creatorPhotoKey"));
  info->payload = posts::json::text(json, QStringLiteral("payload"));
  info->oldPayload = posts::json::text(json, QStringLiteral("oldPayload"));
  info->currentPayload = posts::json::text(json, QStringLiteral("newPayload"));
  // Decrypted once, and only when an album-form file needs it.
  std::optional<QString> password;
  // Runs inside this call only, after roomId and payload are set. The optional is filled even when
  // the password comes back null, so a failed decryption for "file" is not repeated for "img".
  const auto zipPassword = [&] {
    if (!password) password = info->getPayloadContent(info->payload, QStringLiteral("zip_password"));
    return *password;
  };
  info->file = eventFile(json, "file", "public_file", zipPassword);
  info->img = eventFile(json, "img", "public_img", zipPassword);
  return info;
}

NoteMessageInfoPtr NoteMessageInfo::initWithJSONDic(const QJsonObject& json) {
  NoteMessageInfoPtr info = fromJSON(json);
  // The weak reference keeps a slow download from prolonging the record's life. An answer that
  // comes before the call returns is still stored, since info owns the record then.
  const std::weak_ptr<NoteMessageInfo> weak = info;
  info->getCoverImageCompletionBlock([weak](const std::optional<QImage>& image) {
    const NoteMessageInfoPtr alive = weak.lock();
    if (alive && image) alive->coverImage = *image;
  });
  return info;
}

QString NoteMessageInfo::getPayloadContent() const {
  return getPayloadContent(payload, QStringLiteral("msg"));
}

QString NoteMessageInfo::getPayloadContent(const QString& albumPayload, const QString& column) const {
  return posts::PostPayload::albumNoticeColumn(albumPayload, roomId, column);
}

QString NoteMessageInfo::getNoteAnnounceStringWithType(int kind, const QString& currentAccountName) const {
  // Two null strings compare equal, so without the null check an event with no creator would read
  // as the user's own whenever the account name is null.
  const QString actor = !creatorName.isNull() && creatorName == currentAccountName
                            ? foundation::localized(QStringLiteral("msg_last_message_sender_self"))
                            : orEmpty(creatorDisplayName);
  const auto text = [](const char* format) { return foundation::localized(QString::fromUtf8(format)); };
  const auto name = [this](const QString& albumPayload) {
    return orEmpty(getPayloadContent(albumPayload, QStringLiteral("msg")));
  };
  switch (kind) {
    case foundation::kTypeAlbumPosted:
      return platform::stringWithFormat(text("%@ %@"), actor, text("Post an album"));
    case foundation::kTypeAlbumItemsAdded:
      return platform::stringWithFormat(text("%@ add item to %@ album"), actor, name(payload));
    case foundation::kTypeAlbumItemsDeleted:
      return platform::stringWithFormat(text("%@ deleted item from %@ album"), actor, name(payload));
    case foundation::kTypeAlbumDeleted:
      return platform::stringWithFormat(text("%@ deleted %@ album"), actor, name(payload));
    // Needs both payloads: old name "Trip" and new name "Rome" give "Ann changed Trip album name
    // to Rome" when the format is untranslated.
    case foundation::kTypeAlbumRenamed:
      return platform::stringWithFormat(text("%@ changed %@ album name to %@"), actor, name(oldPayload),
                                        name(currentPayload));
    case foundation::kTypeAlbumCoverChanged:
      return platform::stringWithFormat(text("%@ Changed Cover Photo for Album \"%@\""), actor, name(oldPayload));
    default:
      return QStringLiteral("");
  }
}

void NoteMessageInfo::getCoverImageCompletionBlock(CoverCallback callBack) const {
  if (!callBack) return;
  if (!file) {
    callBack(std::nullopt);
    return;
  }
  const QString objectID = file->isImageFile() ? file->objectID : file->thumbObjectID;
  if (!isSafeObjectID(objectID) || !file->creatorID || *file->creatorID <= 0) {
    // An empty id ends quietly, as for a file without a thumbnail; an id such as "a/b", or a
    // creator id of 0, is logged.
    if (!objectID.isEmpty()) DLogWarn("album cover ids are missing or malformed; the cover is not fetched");
    callBack(std::nullopt);
    return;
  }
  if (!fileDataLoader()) {
    static bool logged = false;
    if (!logged) DLogInfo("post files cannot be fetched yet; album covers stay empty");
    logged = true;
    callBack(std::nullopt);
    return;
  }
  // The lambda holds the callback but not the record, so the record may be gone when the bytes
  // arrive. Bytes that do not decode leave a null QImage, which is reported as no picture.
  fileDataLoader()(objectID, file->creatorID, file->zipPassword, [callBack](const std::optional<QByteArray>& data) {
    QImage image;
    if (data && !data->isEmpty()) image = QImage::fromData(*data);
    callBack(image.isNull() ? std::nullopt : std::optional<QImage>(image));
  });
}

// The files are shared with the source record, not cloned, so a change made to one through the
// copy shows in both.
NoteMessageInfoPtr NoteMessageInfo::copy() const {
  auto info = std::make_shared<NoteMessageInfo>();
  info->noteID = noteID;
  info->roomId = roomId;  // without it the copy could not read its own payload
  info->creatorName = creatorName;
  info->creatorDisplayName = creatorDisplayName;
  info->payload = payload;
  info->file = file;
  info->img = img;
  info->likeCount = likeCount;
  info->fileCount = fileCount;
  info->coverImage = coverImage;
  return info;
}
