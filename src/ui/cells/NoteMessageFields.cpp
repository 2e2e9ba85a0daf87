/*
 * Turns an album event's JSON into typed fields and works out what its cover download is asked
 * with. fromJSON decrypts the payload once and uses the result twice, for the album name and for
 * the zip password of a file in the album form. The decrypter is one function shared by all
 * events; an event read before it is registered keeps its null name until it is read again.
 */
#include "ui/cells/NoteMessageFields.h"

#include "core/foundation/Log.h"
#include "ui/cells/PayloadFields.h"

namespace cells {
namespace {

NoteMessageFields::PayloadDecrypter& decrypter() {
  static NoteMessageFields::PayloadDecrypter d;
  return d;
}

using payloadfields::integerOf;
using payloadfields::textOf;

std::optional<QJsonObject> decrypted(const QString& payload, const QString& roomId) {
  if (payload.isEmpty()) return std::nullopt;
  if (!decrypter()) {
    // Logged once per run, since each event with a payload passes here.
    static bool logged = false;
    if (!logged) DLogInfo("album payloads cannot be decrypted yet; album names show empty");
    logged = true;
    return std::nullopt;
  }
  return decrypter()(payload, roomId);
}

// The album event names its file's fields in camel case; the public form (no album) in snake
// case and without a thumbnail.
struct FileKeys {
  const char* objectId;
  const char* thumbObjectId;
  const char* fileName;
  const char* creatorId;
};
constexpr FileKeys kAlbumFileKeys{"objectId", "thumbObjId", "filename", "creatorId"};
// The null thumbnail key tells fileOf to skip that lookup.
constexpr FileKeys kPublicFileKeys{"object_id", nullptr, "file_name", "creator_id"};

NoteFile fileOf(const QJsonObject& o, const FileKeys& keys) {
  NoteFile file;
  file.objectID = textOf(o, keys.objectId);
  if (keys.thumbObjectId) file.thumbObjectID = textOf(o, keys.thumbObjectId);
  file.fileName = textOf(o, keys.fileName);
  file.creatorID = integerOf(o, keys.creatorId);
  file.size = integerOf(o, "size");
  return file;
}

}  // namespace

bool NoteMessageFields::isObjectId(const QString& text) {
  return payloadfields::isObjectId(text);
}

std::optional<NoteMessageFields> NoteMessageFields::fromJSON(const QJsonObject& event) {
  if (event.isEmpty()) return std::nullopt;
  NoteMessageFields f;
  f.noteID = integerOf(event, "noteId");
  f.roomId = textOf(event, "roomId");
  f.creatorName = textOf(event, "creatorName");
  f.payload = textOf(event, "payload");
  f.oldPayload = textOf(event, "oldPayload");
  f.currentPayload = textOf(event, "newPayload");
  // Needs the payload and the room id, so both are read before this.
  const std::optional<QJsonObject> content = decrypted(f.payload, f.roomId);
  if (content) {
    const QJsonValue name = content->value(QLatin1String("msg"));
    if (name.isString()) f.albumName_ = name.toString();
  }
  // A "file" that is present but not an object, such as a JSON null, is not undefined: neither
  // branch runs and the event has no file, even with a "public_file" beside it.
  const QJsonValue albumFile = event.value(QLatin1String("file"));
  const QJsonValue publicFile = event.value(QLatin1String("public_file"));
  if (albumFile.isObject()) {
    f.file = fileOf(albumFile.toObject(), kAlbumFileKeys);
    if (content) f.file->zipPassword = textOf(*content, "zip_password");
  } else if (albumFile.isUndefined() && publicFile.isObject()) {
    const QJsonObject o = publicFile.toObject();
    f.file = fileOf(o, kPublicFileKeys);
    f.file->zipPassword = textOf(o, "zip_password");
  }
  return f;
}

std::optional<NoteMessageFields::CoverRequest> NoteMessageFields::coverRequest() const {
  // The tests run left to right, so file and creatorID are read only once they are known to be
  // set. A creator id of 0 is refused like a missing one, and a missing object id fails as an
  // empty text.
  if (!file || !file->creatorID || *file->creatorID <= 0 || !isObjectId(file->objectID)) return std::nullopt;
  return CoverRequest{QString::number(*file->creatorID), file->objectID, file->zipPassword};
}

void NoteMessageFields::setPayloadDecrypter(PayloadDecrypter d) {
  decrypter() = std::move(d);
}

}  // namespace cells
