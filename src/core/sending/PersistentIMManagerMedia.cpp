// Media entry points of one-to-one sending: photo, GIF with its still image, video, file, GIF by
// key, sticker and contact card. Files are prepared under new random bare names in the signed-in
// account's media folder; a picked file's own name is only ever stored as its display name. All
// work, database work included, runs on the immediate queue so the interface's thread never waits.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QUrl>

#include "core/crypto/HashKey.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendMediaFiles.h"
#include "core/sending/SendQuote.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

using MediaFiles = DNMRMediaFileManager;

// The peer's room with a row id, or null.
PersistentIMManager::ChatRoomPtr roomWithId(PersistentIMManager& manager, const QString& accountName) {
  PersistentIMManager::ChatRoomPtr room = manager.getChatroomFromCacheOrDBByName(accountName);
  // A room without a row id counts as no room at all. Callers may therefore dereference
  // chatRoomId() without testing it, as sendFile does when it fills chatroomId.
  if (!room || !room->chatRoomId()) return nullptr;
  return room;
}

// Has the interface show the new pending row.
void showRow(const ChatPtr& row) {
  MessageHooks::postMessageUpdateNotification(row, 0);
}

// Callers ask for the hub after the row has been stored and test the result, so a null hub skips
// the upload or conversion without losing the message.
std::shared_ptr<filetransfer::DataTransferHandler> transferHub() {
  auto hub = filetransfer::DataTransferHandler::hubHandler();
  // The row stays pending; the reprocessing after a reconnect hands it on.
  if (!hub) DLogWarn("1v1 media send: no transfer hub");
  return hub;
}

// Finishes a photo or GIF-photo send once its files are written.
void storePhotoRow(PersistentIMManager& manager, QJsonObject info, const QString& accountName) {
  const PersistentIMManager::ChatRoomPtr room = roomWithId(manager, accountName);
  if (!room) return;
  // The row starts at status 0. photoKind() publishes an image at status 2 and at no other, so
  // this row cannot go out to the peer until its status has climbed there.
  const ChatPtr row = manager.createChatWithMediaInfo(info, 0, Chat::kTypeImage, room);
  if (!row) return;
  room->updateLastMessageID(row);
  showRow(row);
  if (auto hub = transferHub()) hub->uploadPhotoByMessageModel(row);
}

}  // namespace

void PersistentIMManager::sendPhoto(const QImage& image, const QString& accountName, const QString& msg) {
  // The lambda holds its arguments by value because it runs after this call has returned. QImage
  // is implicitly shared, so the capture does not duplicate the pixels.
  immediateQueue_->async([this, image, accountName, msg] {
    // A null image ends the send before a password is made or a file is written, and nothing is
    // reported to the caller.
    if (image.isNull()) return;
    const QString password = HashKey::createRandomAESKeyString();
    QJsonObject info = sendmedia::writePhotoFiles(image);
    if (!msg.isEmpty()) info.insert("msg", msg);
    // The password is new for this send and is kept in the row's info, since the row is what the
    // later upload and publishing stages work from.
    info.insert("zip_password", password);
    storePhotoRow(*this, info, accountName);
  });
}

void PersistentIMManager::sendGIFPhoto(const QImage& image, const QByteArray& gifData, const QString& msg,
                                       const QString& accountName) {
  // Without usable GIF data the still image goes out as an ordinary photo. Data of exactly
  // kMaxGifDataLength bytes is still sent as a GIF; one byte more takes the photo path. The test
  // runs on the caller's thread, and sendPhoto does its own queueing.
  if (gifData.isEmpty() || gifData.size() > kMaxGifDataLength) {
    sendPhoto(image, accountName, msg);
    return;
  }
  immediateQueue_->async([this, image, gifData, msg, accountName] {
    const QString password = HashKey::createRandomAESKeyString();
    QJsonObject info = sendmedia::writeGifPhotoFiles(image, gifData);
    if (!msg.isEmpty()) info.insert("msg", msg);
    info.insert("zip_password", password);
    // From here a GIF photo is the same as a photo: storePhotoRow gives it the image kind, so it
    // is uploaded and published like one. The GIF sent by key is a separate kind.
    storePhotoRow(*this, info, accountName);
  });
}

void PersistentIMManager::sendVideo(const QUrl& videoURL, const QString& accountName) {
  immediateQueue_->async([this, videoURL, accountName] {
    if (videoURL.isEmpty()) {
      DLogWarn("send vido path URl = nil");
      return;
    }
    if (!MediaFiles::checkFileExistByPath(videoURL.toLocalFile())) {
      DLogWarn("send vido path URl file not exist");
      return;
    }
    const QString password = HashKey::createRandomAESKeyString();
    // The thumbnail is made before the room is looked up and the row created, so a video that
    // yields none leaves no row behind.
    const auto thumb = sendmedia::writeVideoThumbnail(videoURL);
    if (!thumb) return;
    const ChatRoomPtr room = roomWithId(*this, accountName);
    if (!room) return;
    // The two halves of the thumbnail result and the password go into the info together. The row
    // starts at 0, while videoKind() publishes at status 3.
    const ChatPtr row = createChatWithMediaInfo(sendmedia::videoInfo(videoURL, thumb->first, thumb->second, password),
                                                0, Chat::kTypeVideo, room);
    if (!row) return;
    room->updateLastMessageID(row);
    // The hub is handed the stored row, not the URL, so the conversion has to come after the row
    // exists.
    if (auto hub = transferHub()) hub->convertVideoChatToMp4File(row);
    showRow(row);
  });
}

void PersistentIMManager::sendVideoByData(const QByteArray& videoData, const QUrl& pathUrl,
                                          const QString& accountName) {
  immediateQueue_->async([this, videoData, pathUrl, accountName] {
    // The thumbnail and the stored info are both taken from pathUrl, which is why the file must
    // exist although the bytes are passed as well.
    if (videoData.isEmpty() || pathUrl.isEmpty() || accountName.isEmpty()) {
      DLogWarn("send video data = nil OR pathUrl nil OR accountName nil");
      return;
    }
    if (!MediaFiles::checkFileExistByPath(pathUrl.toLocalFile())) {
      DLogWarn("send vide path URl not exist");
      return;
    }
    const ChatRoomPtr room = roomWithId(*this, accountName);
    // This entry asks more of the room than sendVideo does: it must also have its contact loaded
    // and a contact id. The test comes before the thumbnail is written, so a refused room costs no
    // file.
    if (!room || !room->ownContact || !room->contactId) return;
    const QString password = HashKey::createRandomAESKeyString();
    const auto thumb = sendmedia::writeVideoThumbnail(pathUrl);
    if (!thumb) return;
    const ChatPtr row = createChatWithMediaInfo(sendmedia::videoInfo(pathUrl, thumb->first, thumb->second, password), 0,
                                                Chat::kTypeVideo, room, false);
    if (!row) return;
    room->updateLastMessageID(row);
    showRow(row);
    if (auto hub = transferHub()) hub->convertVideoChatToMp4File(row);
  });
}

void PersistentIMManager::sendFile(const QUrl& fileURL, const QString& accountName) {
  immediateQueue_->async([this, fileURL, accountName] {
    static const char* const kOperation = "sendFile";
    if (fileURL.isEmpty()) {
      DLogWarn("%s URl = nil", kOperation);
      return;
    }
    // The original path is kept for the existence test, the read, the size and the stored
    // "ori_path"; the copy made below has its own name and path.
    const QString oriPath = fileURL.toLocalFile();
    if (!MediaFiles::checkFileExistByPath(oriPath)) {
      DLogWarn("%s file not exist", kOperation);
      return;
    }
    const QString fileName = QFileInfo(oriPath).fileName();
    DLogInfo("Send File ori fileName %@", fileName);
    DLogInfo("File dataUrl %@", fileURL.toString());

    QFile source(oriPath);
    if (!source.open(QIODevice::ReadOnly)) {
      DLogWarn("url to data nil error: %@", source.errorString());
      DLogWarn("%s url to data nil", kOperation);
      return;
    }
    // The whole file is held in memory from here until the copy is saved, so the cost of a send
    // grows with the size of the file.
    const QByteArray data = source.readAll();
    source.close();

    // The copy has a bare name, and getFilePathByFileName turns it into a full path. The row
    // stores the name alone under "file_path", so a reader has to resolve it the same way.
    const QString name = MediaFiles::createRadonFileName();
    const QString password = HashKey::createRandomAESKeyString();
    const QString path = MediaFiles::getFilePathByFileName(name);
    if (path.isEmpty() || !MediaFiles::instance().saveData(data, path)) {
      DLogError("send file save error: %@", QStringLiteral("Unable to save file"));
      return;
    }

    // The same room lookup as every other send: a first file to a peer creates the person room,
    // and a business account's room (type 3) is found too.
    const ChatRoomPtr room = roomWithId(*this, accountName);
    if (!room) {
      // No row will ever refer to the copy when there is no room, so it is deleted here rather
      // than left in the media folder.
      QFile::remove(path);
      return;
    }
    // The size is measured on the original and not on the copy. "file_name" keeps the picked name
    // for display, while "file_path" holds the random one.
    const QJsonObject info{{"ori_path", oriPath},   {"file_key", ""},
                           {"file_path", name},     {"file_size", qint64(MediaFiles::fileSizrFromPath(oriPath))},
                           {"file_name", fileName}, {"zip_password", password}};
    // The file row is filled in by hand instead of through createChatWithMediaInfo, so a field
    // that a file message needs has to be set in this block.
    auto row = std::make_shared<Chat>();
    row->sender = LoginManager::instance().loginAccountName();
    row->time = platform::NetworkClock::sharedNetworkClock().networkDate();
    row->setText(MiscUtil::dictionaryToString(info));
    row->readCount = 1;
    // Status 0 is below the 1 that fileKind() requires, which keeps the message from being
    // published before its upload has moved it on.
    row->sendStatus = 0;
    row->messageType = Chat::kTypeFile;
    row->fromDevice = 1;
    row->chatroomId = static_cast<int>(*room->chatRoomId());
    row->show = 1;
    row->hash_type = 1;
    // A burn time that does not convert to a whole number becomes 0. The value is in seconds;
    // publishing multiplies it by 1000, so 30 goes out as 30000.
    row->readToDeleteTime = platform::checkedInt64(readToDeleteSecondForReceiver(room)).value_or(0);
    row->fromUUID = LoginManager::instance().loginUUID();
    row->playStatus = 1;
    // The room's last message and the upload both depend on a stored row, so a failed insert stops
    // before either.
    if (!row->create()) {
      DLogWarn("1v1 media send: file row not stored for room %lld", *room->chatRoomId());
      return;
    }
    room->updateLastMessageID(row);
    if (auto hub = transferHub()) hub->uploadFileByMessageModel(row);
    showRow(row);
  });
}

void PersistentIMManager::sendGIF(const QString& gifKey, const QString& accountName) {
  if (gifKey.isEmpty()) return;
  immediateQueue_->async([this, gifKey, accountName] {
    const ChatRoomPtr room = roomWithId(*this, accountName);
    if (!room) return;
    // The row starts at -1 because gifKind() lets the confirmation change a row at -1 or below.
    // Created at 0, it would be taken as already confirmed and never climb.
    const ChatPtr row = createChatWithMediaInfo(QJsonObject{{"gif_key", gifKey}}, -1, Chat::kTypeGif, room);
    if (!row) return;
    room->updateLastMessageID(row);
    showRow(row);
    // A GIF named by key has no file to upload, so it is handed straight to publishing.
    sendGIFMessageInfoByChat(row);
  });
}

void PersistentIMManager::sendSticker(const QJsonObject& sticker, const RowPtr& quoteChat, const QString& accountName) {
  if (sticker.isEmpty()) return;
  immediateQueue_->async([this, sticker, quoteChat, accountName] {
    // The captured sticker is const inside the lambda, so the quote is added to a copy.
    QJsonObject info = sticker;
    // Without a quote the key is left out altogether; with one, a "quote" already present in the
    // sticker is replaced.
    if (const auto quote = sendquote::quoteOf(quoteChat)) info.insert("quote", *quote);
    const ChatRoomPtr room = roomWithId(*this, accountName);
    if (!room) return;
    const ChatPtr row = createChatWithMediaInfo(info, 0, Chat::kTypeSticker, room);
    if (!row) return;
    room->updateLastMessageID(row);
    showRow(row);
    sendStickerMessageInfoByChat(row);
  });
}

void PersistentIMManager::sendContactInfoWithContactAccountName(const QString& contactAccountName,
                                                                const QString& accountName) {
  if (contactAccountName.isEmpty() || accountName.isEmpty()) return;
  immediateQueue_->async([this, contactAccountName, accountName] {
    // contactAccountName is the person shown on the card and accountName the peer who receives it.
    // The card starts with the name alone, and addCardPerson works on the same object before it is
    // stored.
    QJsonObject info{{"user_name", contactAccountName}};
    sendquote::addCardPerson(info, contactAccountName);

    const ChatRoomPtr room = roomWithId(*this, accountName);
    if (!room) return;
    const ChatPtr row = createChatWithMediaInfo(info, 0, Chat::kTypeContactCard, room);
    if (!row) return;
    room->updateLastMessageID(row);
    showRow(row);
    sendContactInfoMessageInfoByChat(row);
  });
}
