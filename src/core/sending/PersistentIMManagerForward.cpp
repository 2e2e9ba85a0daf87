// Forwarding media to a peer, re-sending items kept in the safe box, the media-row maker the send
// paths share, and the file copier. The source's files are stored on the service already, so a
// forward reuses its storage keys and uploads nothing; its local files are copies of its own.
#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/database/records/RecordSupport.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/ForwardFiles.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendMediaFiles.h"
#include "core/sending/SendQuote.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

// Turns a forward request into new rows that name their own file copies, then hands them to
// publishing. The entry points only queue the work; on the queue the media info gets new file
// names, the list of copies gathered meanwhile is written by copyData, the forward source is set,
// and the row is stored, shown and published by its id. An album stores its photos first and then
// one album row tied to them by a shared album id. The helpers in forwardfiles keep no state: the
// media info and the copy list are passed in by reference and filled on the way.
const QString kThumbPath = QStringLiteral("thumb_path");
const QString kImagePath = QStringLiteral("image_path");
const QString kGifPath = QStringLiteral("gif_path");
const QString kVoicePath = QStringLiteral("voice_path");
const QString kVideoPath = QStringLiteral("video_path");
const QString kFilePath = QStringLiteral("file_path");
const QString kForwardFrom = QStringLiteral("forward_from");
const QString kForwardFromDisplayName = QStringLiteral("forward_from_display_name");
// Given instead of an account name, this value is written as the source like any other, but no
// display name is looked up for it.
constexpr char kHiddenSource[] = "*";
constexpr char kCopyFailed[] = "Unable to save file";

using foundation::kTypeAlbum;
using foundation::kTypeFile;
using foundation::kTypeImage;
using foundation::kTypeVideo;
using foundation::kTypeVoice;

// An album row gets 3 and an album split into single images gets 2, whatever status the caller
// passed; the caller's value reaches only the photo items of a real album.
constexpr int kAlbumRowStatus = 3;
constexpr int kSingleImageStatus = 2;

using forwardfiles::Folder;
using forwardfiles::kindOf;
using forwardfiles::Member;
using forwardfiles::prepared;
using CopyList = QList<PersistentIMManager::CopyEntry>;

// The source name is ignored; the parameter is there so that the function fits where rewrite
// expects a name maker.
QString uniqueName(const QString&) {
  return DNMRMediaFileManager::createRadonFileName();
}
QString videoName(const QString&) {
  return DNMRMediaFileManager::createRadonVideoFileName();
}
QString gifName(const QString&) {
  return DNMRMediaFileManager::createRadonGifFileName();
}
// A file keeps its extension, so that it still opens with the right program.
QString sameExtensionName(const QString& sourceName) {
  // Only the part after the last dot counts: "a.tar.gz" gives "gz". A name without an extension
  // passes on a null string.
  const QString suffix = QFileInfo(sourceName).suffix();
  return DNMRMediaFileManager::createRadonFileNameWithExtension(suffix.isEmpty() ? QString() : suffix);
}

// Stores the forward's row, makes it the room's last message, shows it and publishes it.
void storeAndPublish(PersistentIMManager& manager, Member member, const QString& receiver, int sendStatus,
                     const QJsonObject& info) {
  const PersistentIMManager::ChatRoomPtr room = manager.getChatroomFromCacheOrDBByName(receiver);
  // A missing room is not checked here, because the row maker returns null for it and the next
  // line leaves before room is used.
  const ChatPtr row = manager.createChatWithMediaInfo(info, sendStatus, kindOf(member), room);
  if (!row || !row->chatId()) return;
  room->updateLastMessageID(row);
  MessageHooks::postMessageUpdateNotification(row, 0);
  // Publishing is given only the id, so the row has to be stored before this call.
  forwardfiles::publishMember(manager, member, *row->chatId());
}

// One single-item forward, on the immediate queue. A failed copy does not stop it: the row names
// the new files whether or not each was written.
void forwardOne(PersistentIMManager& manager, Member member, const QString& receiver, int sendStatus,
                const QJsonObject& mediaInfo, const QString& forwardFrom) {
  CopyList copies;
  // This fills copies as well as returning the new info; both belong together, since the info
  // already names files that copyData has yet to write.
  QJsonObject info = prepared(member, mediaInfo, copies);
  // The copies are made before the row is stored and announced, so that whoever reacts to the
  // update can already open the files it names.
  if (!copies.isEmpty()) manager.copyData(copies, nullptr);
  forwardfiles::setForwardSource(info, forwardFrom);
  storeAndPublish(manager, member, receiver, sendStatus, info);
}

}  // namespace

// ---- shared file helpers ----

namespace forwardfiles {

// Returns a null string for each value that cannot name a file: an absent key, a value that is no
// string, an empty name or one the file manager gives no path for. An absent or empty name is
// ordinary and is not logged. A path returned here does not mean the file exists; rewrite checks
// that.
QString sourcePath(const QJsonObject& info, const QString& key, Folder folder) {
  if (!info.contains(key)) return QString();
  const QJsonValue value = info.value(key);
  if (!value.isString()) {
    DLogWarn("forward: %@ is no file name, not copied", key);
    return QString();
  }
  const QString name = value.toString();
  if (name.isEmpty()) return QString();
  const QString path = folder == Folder::Keep ? DNMRMediaFileManager::getKeepFilePathByFileName(name)
                                              : DNMRMediaFileManager::getFilePathByFileName(name);
  if (path.isNull()) DLogWarn("forward: %@ names no file of the account's folder, not copied", key);
  return path;
}

// Takes the first folder in which the file exists, so the order of folders is the order of
// preference. With Media then Keep and "a.pdf" present only in Keep, the first round moves on, the
// second adds the Keep path with a new name to copies and puts that name into info. Nothing is
// copied here: the caller has to pass the list to copyData.
void rewrite(QJsonObject& info, QList<PersistentIMManager::CopyEntry>& copies, const QString& key,
             const std::vector<Folder>& folders, const NameMaker& newName, bool keepWhenMissing) {
  for (const Folder folder : folders) {
    const QString path = sourcePath(info, key, folder);
    if (path.isNull()) break;  // the name itself is unusable: no other folder helps
    if (!DNMRMediaFileManager::checkFileExistByPath(path)) continue;
    const QString name = newName(info.value(key).toString());
    copies.append({path, name});
    info.insert(key, name);
    return;
  }
  // Without a source file the name is blanked, so the new row never names the source's file as its
  // own. This adds the key with an empty value even if it was absent before.
  if (!keepWhenMissing) info.insert(key, QString(""));
}

void setForwardSource(QJsonObject& info, const QString& forwardFrom) {
  // Null means no change: source fields already in the info stay as they are. An empty string that
  // is not null is written like any other value.
  if (forwardFrom.isNull()) return;
  // The old display name has to go first. A hidden or unknown source writes no new one, and the
  // name of the previous source would otherwise stand beside the new account.
  info.remove(kForwardFromDisplayName);
  info.insert(kForwardFrom, forwardFrom);
  if (forwardFrom == QLatin1String(kHiddenSource)) return;
  const QString name = sendquote::knownDisplayName(forwardFrom);
  if (!name.isEmpty()) info.insert(kForwardFromDisplayName, name);
}

namespace {

// The media info of an image with its files copied: image, thumbnail, then the GIF.
QJsonObject preparedImage(const QJsonObject& mediaInfo, Folder folder, bool withGif, CopyList& copies) {
  QJsonObject info = mediaInfo;
  // The order in the list decides what is written when a copy fails, because copyData stops at the
  // first failure: for a kept image the thumbnail comes first, otherwise the image.
  if (folder == Folder::Keep) {
    forwardfiles::rewrite(info, copies, kThumbPath, {folder}, uniqueName);
    forwardfiles::rewrite(info, copies, kImagePath, {folder}, uniqueName);
  } else {
    forwardfiles::rewrite(info, copies, kImagePath, {folder}, uniqueName);
    forwardfiles::rewrite(info, copies, kThumbPath, {folder}, uniqueName);
  }
  // The last argument leaves the info untouched when there is no GIF file, so a plain image does
  // not gain an empty GIF name.
  if (withGif) forwardfiles::rewrite(info, copies, kGifPath, {folder}, gifName, true);
  return info;
}

}  // namespace

// Kept and plain members give the same message kind: the folder a file came from matters for
// copying only, not for the row.
int kindOf(Member member) {
  switch (member) {
    case Member::Image:
    case Member::KeptImage:
      return kTypeImage;
    case Member::Voice:
    case Member::KeptVoice:
      return kTypeVoice;
    case Member::Video:
    case Member::KeptVideo:
      return kTypeVideo;
    case Member::File:
      return kTypeFile;
  }
  // Needed after the switch because C++ does not treat an enum's listed cases as covering each
  // possible value.
  return kTypeImage;
}

// Works on a copy of the media info. Only the local file names change; all other fields, the
// storage keys among them, pass through as they came.
QJsonObject prepared(Member member, const QJsonObject& mediaInfo, CopyList& copies) {
  const Folder folder = (member == Member::KeptImage || member == Member::KeptVoice || member == Member::KeptVideo)
                            ? Folder::Keep
                            : Folder::Media;
  QJsonObject info = mediaInfo;
  switch (member) {
    case Member::Image:
    case Member::KeptImage:
      // Only the plain image has its GIF copied; a kept image keeps whatever GIF name its info
      // holds.
      return preparedImage(mediaInfo, folder, member == Member::Image, copies);
    case Member::Voice:
    case Member::KeptVoice:
      forwardfiles::rewrite(info, copies, kVoicePath, {folder}, uniqueName);
      break;
    case Member::Video:
    case Member::KeptVideo:
      forwardfiles::rewrite(info, copies, kThumbPath, {folder}, uniqueName);
      forwardfiles::rewrite(info, copies, kVideoPath, {folder}, videoName);
      break;
    case Member::File:
      // Files sent from the safe box come this way too: their file is in the safe-box folder.
      forwardfiles::rewrite(info, copies, kFilePath, {Folder::Media, Folder::Keep}, sameExtensionName);
      break;
  }
  return info;
}

QJsonObject preparedAlbumPhoto(const QJsonObject& mediaInfo, CopyList& copies) {
  return preparedImage(mediaInfo, Folder::Media, true, copies);
}

// All photos add to one copy list, so the caller needs a single copyData call. The result keeps
// the order of the input, which later becomes the album order.
QList<QJsonObject> preparedAlbum(const QList<QJsonObject>& mediaInfos, const QString& forwardFrom, CopyList& copies) {
  QList<QJsonObject> infos;
  for (const QJsonObject& mediaInfo : mediaInfos) {
    QJsonObject info = preparedAlbumPhoto(mediaInfo, copies);
    setForwardSource(info, forwardFrom);
    infos.append(info);
  }
  return infos;
}

// The position in infos becomes the album index, so three photos get 0, 1 and 2. A photo that
// could not be stored is logged but stays in the returned list, which is why callers have to look
// at its id before using it. notStoredLog is a format string that must take exactly one long.
QList<AlbumMediaPtr> storeAlbumPhotos(const QList<QJsonObject>& infos, int roomId, const QString& account,
                                      int sendStatus, const QString& albumId, bool isGroup, const char* notStoredLog) {
  QList<AlbumMediaPtr> items;
  for (qsizetype i = 0; i < infos.size(); ++i) {
    AlbumMediaPtr item =
        AlbumMedia::createMedia(infos[i], kTypeImage, roomId, account, sendStatus, albumId, i, isGroup);
    item->show = 1;
    item->readCount = 1;
    items.append(item);
  }
  // The lambda uses items by reference and the list is returned right after, so this relies on
  // inWriteQueue having finished the work when it returns.
  records::inWriteQueue([&items, notStoredLog](database::Connection& db) {
    for (const AlbumMediaPtr& item : items) {
      if (!item->createWithDB(db)) DLogWarn(notStoredLog, static_cast<long>(item->album_index.value_or(0)));
    }
  });
  return items;
}

}  // namespace forwardfiles

// ---- the media-row maker and the copier ----

PersistentIMManager::ChatPtr PersistentIMManager::createChatWithMediaInfo(const QJsonObject& mediaInfo, int sendStatus,
                                                                          int messageType, const ChatRoomPtr& room,
                                                                          bool disableReadToDelete) {
  // This check guards the dereference of the room id below and spares the callers a check of their
  // own: a null result means that no row was stored.
  if (!room || !room->chatRoomId()) {
    DLogWarn("1v1 send: no chat room for a media row of kind %d", messageType);
    return nullptr;
  }
  auto row = std::make_shared<Chat>();
  // The whole media info becomes the row's text as JSON. An album row passes an empty object,
  // since its photos carry the info.
  row->setText(MiscUtil::dictionaryToString(mediaInfo));
  row->sender = LoginManager::instance().loginAccountName();
  row->time = platform::NetworkClock::sharedNetworkClock().networkDate();
  row->sendStatus = sendStatus;
  row->messageType = messageType;
  row->chatroomId = static_cast<int>(*room->chatRoomId());
  row->readCount = 1;
  row->show = 1;
  row->hash_type = 1;
  row->fromDevice = 1;
  // Album rows ask for 0 here; for other rows a period that cannot be converted to a 64-bit
  // integer also counts as 0.
  row->readToDeleteTime =
      disableReadToDelete ? 0 : platform::checkedInt64(readToDeleteSecondForReceiver(room)).value_or(0);
  row->fromUUID = LoginManager::instance().loginUUID();
  row->playStatus = 1;
  if (!row->create()) {
    DLogWarn("1v1 send: media row not stored for room %lld", *room->chatRoomId());
    return nullptr;
  }
  return row;
}

// Reads each file whole into memory and writes it under its new name on the calling thread. The
// first failure ends the run: if the second of three entries fails, the first copy stays, the
// third is not tried and completion gets the error. If given, completion is called exactly once,
// with nullopt on success and also for an empty list.
void PersistentIMManager::copyData(const QList<CopyEntry>& entries,
                                   const std::function<void(const std::optional<QString>& error)>& completion) {
  DNMRMediaFileManager& files = DNMRMediaFileManager::instance();
  for (const CopyEntry& entry : entries) {
    const std::optional<QByteArray> data = files.getDatabyPath(entry.oriPath);
    const QString target = DNMRMediaFileManager::getFilePathByFileName(entry.newName);
    // saveData refuses absent data and an empty path itself.
    if (!files.saveData(data.value_or(QByteArray()), target)) {
      if (completion) completion(QString::fromLatin1(kCopyFailed));
      return;
    }
  }
  if (completion) completion(std::nullopt);
}

// ---- forward entry points ----

void PersistentIMManager::sendImageTypeMessageToReceiver(const QString& receiver, int sendStatus,
                                                         const QJsonObject& mediaInfo, const QString& forwardFrom) {
  // The arguments are captured as copies, because the caller's references may be gone when the
  // queued work runs.
  immediateQueue_->async([this, receiver, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::Image, receiver, sendStatus, mediaInfo, forwardFrom);
  });
}

void PersistentIMManager::sendVoiceTypeMessageToReceiver(const QString& receiver, int sendStatus,
                                                         const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, receiver, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::Voice, receiver, sendStatus, mediaInfo, forwardFrom);
  });
}

void PersistentIMManager::sendVideoTypeMessageToReceiver(const QString& receiver, int sendStatus,
                                                         const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, receiver, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::Video, receiver, sendStatus, mediaInfo, forwardFrom);
  });
}

// This has no safe-box twin, since Member::File searches both folders by itself.
void PersistentIMManager::sendFileTypeMessageToReceiver(const QString& receiver, int sendStatus,
                                                        const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, receiver, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::File, receiver, sendStatus, mediaInfo, forwardFrom);
  });
}

// Differs from the plain image forward only in the member passed on, which makes the files come
// from the safe-box folder. The same holds for the kept voice and video below.
void PersistentIMManager::sendKeepImageTypeMessageToReceiver(const QString& receiver, int sendStatus,
                                                             const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, receiver, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::KeptImage, receiver, sendStatus, mediaInfo, forwardFrom);
  });
}

void PersistentIMManager::sendKeepVoiceTypeMessageToReceiver(const QString& receiver, int sendStatus,
                                                             const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, receiver, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::KeptVoice, receiver, sendStatus, mediaInfo, forwardFrom);
  });
}

void PersistentIMManager::sendKeepVideoTypeMessageToReceiver(const QString& receiver, int sendStatus,
                                                             const QJsonObject& mediaInfo, const QString& forwardFrom) {
  immediateQueue_->async([this, receiver, sendStatus, mediaInfo, forwardFrom] {
    forwardOne(*this, Member::KeptVideo, receiver, sendStatus, mediaInfo, forwardFrom);
  });
}

void PersistentIMManager::sendAlbumTypeMessageToReceiver(const QString& receiver, int sendStatus,
                                                         const QList<QJsonObject>& mediaInfos,
                                                         const QString& forwardFrom) {
  immediateQueue_->async([this, receiver, sendStatus, mediaInfos, forwardFrom] {
    const ChatRoomPtr room = getChatroomFromCacheOrDBByName(receiver);
    // One photo, or a peer whose messages burn: single images (an album photo cannot burn). Decided
    // before copying, so no copies are left behind that no row names.
    if (mediaInfos.size() == 1 || readToDeleteSecondForReceiver(room) != 0) {
      // Each photo goes through the single-item path and ends up as its own row and message,
      // without a shared album id.
      for (const QJsonObject& info : mediaInfos)
        forwardOne(*this, Member::Image, receiver, kSingleImageStatus, info, forwardFrom);
      return;
    }

    CopyList copies;
    const QList<QJsonObject> infos = forwardfiles::preparedAlbum(mediaInfos, forwardFrom, copies);
    if (!copies.isEmpty()) copyData(copies, nullptr);
    if (!room || !room->chatRoomId()) {
      DLogWarn("1v1 send: no chat room for a forwarded album");
      return;
    }

    const QString account = LoginManager::instance().loginAccountName();
    const QString albumId = sendmedia::newAlbumId(account);
    const QList<AlbumMediaPtr> items =
        forwardfiles::storeAlbumPhotos(infos, static_cast<int>(*room->chatRoomId()), account, sendStatus, albumId,
                                       false, "1v1 send: album photo %ld not stored");

    // The album row comes after its photos and has no period of its own, hence the final true.
    const ChatPtr albumRow = createChatWithMediaInfo(QJsonObject(), kAlbumRowStatus, kTypeAlbum, room, true);
    if (!albumRow) return;
    albumRow->unique_id = albumId;
    // The row maker has already stored the row without the album id, so the id is set on the
    // object and written in a second step.
    records::inWriteQueue([&albumRow](database::Connection& db) { albumRow->updateUniqueId(db); });
    // Set before the update is posted, so listeners get the row together with its photos.
    albumRow->medias = items;

    // What goes out are the photos, each by its own id; a photo without one is skipped. The album
    // row itself is only shown here.
    for (const AlbumMediaPtr& item : items) {
      if (item->albumMediaId) sendAlbumMediaMessageInfoByAlbumeMediaId(*item->albumMediaId);
    }
    room->updateLastMessageID(albumRow);
    MessageHooks::postMessageUpdateNotification(albumRow, 0);
  });
}
