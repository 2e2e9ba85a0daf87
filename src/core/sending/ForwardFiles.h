#pragma once
// The local copies of a forwarded message's files, shared by the forward entry points and the
// forward builders of one-to-one and group sending. A forward never names its source's files:
// deleting either row deletes the files its payload names.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/sending/PersistentIMManager.h"

class AlbumMedia;

namespace forwardfiles {

enum class Folder { Media, Keep };

// Makes a new bare file name from the source's bare name.
using NameMaker = std::function<QString(const QString& sourceName)>;

// The full path of the file a media info names under `key`, in the signed-in account's media (or
// safe-box) folder; null for a missing key or an empty name. Anything but a bare file name is
// refused and logged by its key only.
QString sourcePath(const QJsonObject& info, const QString& key, Folder folder);

// When the file named under `key` exists: a copy entry to a new name is added and the key takes
// the new name. Otherwise the key becomes the empty text, or stays as it is with keepWhenMissing.
void rewrite(QJsonObject& info, QList<PersistentIMManager::CopyEntry>& copies, const QString& key,
             const std::vector<Folder>& folders, const NameMaker& newName, bool keepWhenMissing = false);

// The forward marks of a forward source: "forward_from", and "forward_from_display_name" when the
// source is shown and its name is known. A source's own marks are replaced, never kept beside a
// new "forward_from"; a null source leaves the info as it is.
void setForwardSource(QJsonObject& info, const QString& forwardFrom);

// ---- forward entry points (single items and albums) ----

enum class Member { Image, Voice, Video, File, KeptImage, KeptVoice, KeptVideo };
// The message kind of a member: 2 image, 3 voice, 6 video, 8 file.
int kindOf(Member member);
// The media info of the new row of a member, with its copy entries: images copy image, thumbnail,
// then the GIF (kept items: thumbnail then image, no GIF); voice its file; videos thumbnail then
// video; files their file from the media or the safe-box folder.
QJsonObject prepared(Member member, const QJsonObject& mediaInfo, QList<PersistentIMManager::CopyEntry>& copies);
// The same for one photo of a forwarded album.
QJsonObject preparedAlbumPhoto(const QJsonObject& mediaInfo, QList<PersistentIMManager::CopyEntry>& copies);
// The photos of a forwarded album, each prepared so and with the new forward source.
QList<QJsonObject> preparedAlbum(const QList<QJsonObject>& mediaInfos, const QString& forwardFrom,
                                 QList<PersistentIMManager::CopyEntry>& copies);
// The photo rows of a forwarded album in a chat room or a group (isGroup), stored with the account
// as sender; notStoredLog is the line, with the photo's index, of a photo that was not stored.
QList<std::shared_ptr<AlbumMedia>> storeAlbumPhotos(const QList<QJsonObject>& infos, int roomId, const QString& account,
                                                    int sendStatus, const QString& albumId, bool isGroup,
                                                    const char* notStoredLog);
// Hands a member's new row to the manager's publish step of its kind (one-to-one or group).
template <class Manager>
void publishMember(Manager& manager, Member member, qint64 chatId) {
  switch (member) {
    case Member::Image:
    case Member::KeptImage:
      manager.sendPhotoMessageInfoByChatID(chatId);
      break;
    case Member::Voice:
    case Member::KeptVoice:
      manager.sendVoiceMessageInfoByChatID(chatId);
      break;
    case Member::Video:
    case Member::KeptVideo:
      manager.sendVideoMessageInfoByChatID(chatId);
      break;
    case Member::File:
      manager.sendFileMessageInfoByChatID(chatId);
      break;
  }
}

// ---- forward builders (rows built now, published as a batch) ----

// The status a built row starts at: the step at which its kind is published with the keys it
// carries (text, voice and file 1, image 2, video 3); pins and call notices 1, the only status
// that counts as sending for them; else 0.
int builtStatus(int kind);
// The source's media info with the caller's extras: the forward marks come from the extras only,
// so a source that was itself a forward does not show its earlier origin.
QJsonObject builtPayload(const QJsonObject& mediaInfo, const std::optional<QJsonObject>& extraInfo);
// Rewrites the file keys of a built row of the kind (image, voice, video, file) into copies, or
// fills a contact card's person (false when the card names nobody, so no row is made).
bool prepareBuilt(int messageType, QJsonObject& payload, QList<PersistentIMManager::CopyEntry>& copies);
// A built album photo's thumbnail, image and GIF.
void prepareBuiltImage(QJsonObject& payload, QList<PersistentIMManager::CopyEntry>& copies);
// A built album photo: its payload (prepared so, with the caller's extras) in the album
// "F_<contactIndex>_<source's album id>" at the source's index.
struct BuiltAlbumPhoto {
  QJsonObject payload;
  QString albumId;
  qint64 albumIndex = 0;
};
BuiltAlbumPhoto builtAlbumPhoto(const QJsonObject& source, const std::optional<QJsonObject>& extraInfo,
                                int contactIndex, QList<PersistentIMManager::CopyEntry>& copies);

}  // namespace forwardfiles
