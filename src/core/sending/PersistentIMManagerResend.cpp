// User resend and cancel of one-to-one messages, and the reprocessing of unfinished own rows after
// the web socket connected again (in the order they were sent, across kinds). Everything runs on
// the internal queue, so a resend never runs beside the reprocessing and waits behind publishing
// already queued.
#include <QJsonObject>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/database/records/Chat.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/ChatRoom.h"
#include "core/sending/PersistentIMManager.h"
#include "core/sending/SendCancel.h"
#include "core/sending/SendControl.h"
#include "core/sending/SendReprocess.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

// Lies outside the ladder's ranges, so resendable has to name it for each kind that can be resumed
// after a cancel.
constexpr int kStatusCancelled = Chat::kStatusUploadCancelled;
// Type of a row update that tells the interface of a new or renewed row.
constexpr int kUpdateNew = 0;

using Hub = filetransfer::DataTransferHandler;

// Can be null; the callers test the result before starting a transfer.
std::shared_ptr<Hub> hub() {
  return Hub::hubHandler();
}

// Written by the signed-in account on this device.
bool isOwnRow(const MessageProtocol& row) {
  // Both parts are needed: a row the same account wrote on another device has the right sender but
  // not fromDevice 1.
  return row.sender == LoginManager::instance().loginAccountName() && row.fromDevice == 1;
}

// The stored row (shown rows only) of the record the interface handed over.
ChatPtr reread(const PersistentIMManager::RowPtr& chat) {
  // A null record, one without an id and one no longer found all come back as null, so callers
  // need a single test.
  if (!chat || !chat->chatId()) return nullptr;
  return Chat::read(*chat->chatId());
}

// Whether a row of this kind and status is sent again by the user's resend; debugLine is the line
// written otherwise. Kinds outside the table answer nullopt.
std::optional<bool> resendable(int kind, int status, const char*& debugLine) {
  // debugLine is set before the status is judged, so it is filled in for true as well as false;
  // for kinds outside the table it keeps the caller's text.
  switch (kind) {
    case Chat::kTypeText:
      debugLine = "Chat already sent to server";
      return status == 1;
    case Chat::kTypeImage:
      debugLine = "Chat already sent to server";
      // At 0 and 1 the photo still has to be uploaded, at 2 only its message has to be published.
      return status >= 0 && status <= 2;
    case Chat::kTypeVideo:
      debugLine = "video chat already sent to server";
      // The range covers converting (0), uploading (1 and 2) and publishing (3); a cancelled
      // upload is accepted as well.
      return (status >= 0 && status <= 3) || status == kStatusCancelled;
    case Chat::kTypeFile:
      debugLine = "resend File chat already sent to server";
      return status == 0 || status == 1 || status == kStatusCancelled;
    case Chat::kTypeSticker:
      debugLine = "Sticker Chat already sent to server";
      return status == 0;
    case Chat::kTypeContactCard:
      debugLine = "Contact info Chat already sent to server";
      return status == 0;
    default:
      return std::nullopt;
  }
}

}  // namespace

// ---- Resend ----

void PersistentIMManager::userResendChat(const RowPtr& chat) {
  internalQueue_->async([this, chat] {
    const ChatPtr row = reread(chat);
    if (!row) return;
    if (!isOwnRow(*row)) {
      DLogWarn("user resend not self msg");
      return;
    }
    const ChatRoomPtr room = getChatroomFromCacheOrDB(row->chatroomId);
    // The period is taken from the peer's present setting, so a row written under 60 seconds and
    // resent under 10 goes out with 10. A value that does not convert counts as 0. It is set in
    // memory here and stored only if the row is resent.
    row->readToDeleteTime = platform::checkedInt64(readToDeleteSecondForReceiver(room)).value_or(0);

    const int kind = row->messageType.value_or(-1);
    // A missing status becomes -100, which matches no entry of the table, so such a row is not
    // sent again.
    int status = row->sendStatus.value_or(-100);
    const char* debugLine = "";
    const std::optional<bool> resend = resendable(kind, status, debugLine);
    if (!resend) return;  // GIFs, voice messages and the rest are not resent

    if (*resend) {
      row->time = platform::NetworkClock::sharedNetworkClock().networkDate();
      if (status == kStatusCancelled) {
        // Stored with the time for files too: the upload's and the publisher's completions read
        // the row again and would never move a row still stored at 404.
        status = sendcontrol::statusOfCancelled(*row);
        // The local status is replaced too, because the switch below chooses the step by it: a
        // cancelled video restored to 3 is published, one restored to 0 is converted first.
        row->sendStatus = status;
        row->updateSendStatusAndTime();
      } else {
        row->updateTime();
      }
      // Time, status and period are all stored before any transfer starts, and before the
      // interface is told, so whoever reads the row again finds the renewed values.
      row->updateReadToDeleteTime();
      MessageHooks::postMessageUpdateNotification(row, kUpdateNew);

      const std::shared_ptr<Hub> transfer = hub();
      switch (kind) {
        case Chat::kTypeText:
          // This only queues the publishing behind the current block, so the room's last message
          // below is updated first.
          publishChatToServer(row, row->chatroomId, true);
          break;
        case Chat::kTypeImage:
          if (status == 2) {
            sendPhotoMessageInfoByChat(row);
          } else if (transfer) {
            transfer->uploadPhotoByMessageModel(row);
          }
          break;
        case Chat::kTypeVideo:
          if (status == 3) {
            sendVideoMessageInfoByChatID(*row->chatId());
          } else if (transfer) {
            // Below 1 the video has not been converted to MP4 yet; at 1 and 2 the converted file
            // is uploaded.
            status < 1 ? transfer->convertVideoChatToMp4File(row) : transfer->uploadVideoByMessageModel(row);
          }
          break;
        case Chat::kTypeFile:
          if (status == 1) {
            sendFileMessageInfoByChat(row);
          } else if (transfer) {
            transfer->uploadFileByMessageModel(row);
          }
          break;
        case Chat::kTypeSticker:
          sendStickerMessageInfoByChat(row);
          break;
        case Chat::kTypeContactCard:
          sendContactInfoMessageInfoByChat(row);
          break;
        default:
          break;
      }
    } else {
      DLogDebug(debugLine);
    }
    // Runs whether or not the row was sent again.
    if (room) room->updateLastMessageID(row);
  });
}

// An album photo is not sent again in place: the old item is hidden and a new single image message
// is made from its info, which then takes the normal photo upload path.
void PersistentIMManager::userResendAlbumMedia(const std::shared_ptr<AlbumMedia>& media, const ChatRoomPtr& room) {
  internalQueue_->async([this, media, room] {
    if (!media || !room) return;
    // Read before hiding: hiding empties the item's text.
    const std::optional<QJsonObject> mediaInfo = media->txtDict();
    if (!mediaInfo) return;

    const QString account = LoginManager::instance().loginAccountName();
    const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
    if (!queue) return;
    // Hiding comes first, so that the check of the album already counts this item as gone. Both
    // use the same connection.
    queue->inDatabase([&](database::Connection& db) {
      media->hideNoNotifyNoDeleteFileWithDB(db);
      media->checkAllMediaIsAllDelete(db);
    });
    MessageHooks::pushMessageNeedUpdateInQueue(media);

    const ChatPtr row = createChatWithMediaInfo(*mediaInfo, 0, Chat::kTypeImage, room);
    if (!row) return;
    room->updateLastMessageID(row);
    MessageHooks::postMessageUpdateNotification(row, kUpdateNew);
    if (const std::shared_ptr<Hub> transfer = hub()) transfer->uploadPhotoByMessageModel(row);
  });
}

// ---- Cancel ----

void PersistentIMManager::userCancelUploadChat(const RowPtr& chat) {
  internalQueue_->async([chat] {
    const ChatPtr row = reread(chat);
    // Uploads are cancelled only for rows written on this device.
    if (!row || !isOwnRow(*row)) return;
    sendcancel::cancelUpload(row);
  });
}

void PersistentIMManager::userCancelDownloadChat(const RowPtr& chat) {
  internalQueue_->async([chat] {
    const ChatPtr row = reread(chat);
    // The reverse of the upload test: rows from the peer pass, and so do rows this account wrote
    // on another device, since they have to be downloaded here too.
    if (!row || isOwnRow(*row)) return;
    sendcancel::cancelDownload(row);
  });
}

// ---- Reprocessing after a reconnect ----

void PersistentIMManager::reprocessUncompletedMessage() {
  internalQueue_->async([this] {
    const QString owner = LoginManager::instance().loginAccountName();
    const QString uuid = LoginManager::instance().loginUUID();
    // Without a signed-in account there is no owner to select rows by.
    if (owner.isEmpty()) return;
    const auto pool = DataBaseManager::instance().getReadOnlyDBPool();
    if (!pool) return;

    QList<ChatPtr> texts, gifs, stickers, filesToUpload, filesToPublish, photosToUpload, photosToPublish,
        videosToUpload, videosToPublish, contactCards, reactions;
    QList<std::shared_ptr<AlbumMedia>> albumItems;
    // Every list is read before any row is acted on.
    pool->inDatabase([&](database::Connection& db) {
      // Reading step by step instead could catch a row twice: a file whose upload finished in
      // between would also turn up in the publish list.
      texts = Chat::unPublishToServerMessagesWithDB(db, owner, uuid);
      gifs = Chat::unPublishToServerGIFMessagesWithDB(db, owner, uuid);
      stickers = Chat::unPublishToServerStickerMessagesWithDB(db, owner, uuid);
      filesToUpload = Chat::unUploadFileToServerFileMessagesWithDB(db, owner, uuid);
      filesToPublish = Chat::unPublishToServerFileMessagesWithDB(db, owner, uuid);
      // Takes no owner or device, unlike the other queries, so the database connection alone sets
      // its scope.
      albumItems = AlbumMedia::listUnSentMediasDb(db);
      photosToUpload = Chat::unUploadPhotoToServerPhotoMessagesWithDB(db, owner, uuid);
      photosToPublish = Chat::unPublishToServerPhotoMessagesWithDB(db, owner, uuid);
      videosToUpload = Chat::unUploadToServerVideoMessagesWithDB(db, owner, uuid);
      videosToPublish = Chat::unPublishToServerVideoMessagesWithDB(db, owner, uuid);
      contactCards = Chat::unPublishToServerContactInfoMessagesWithDB(db, owner, uuid);
      reactions = Chat::unPublishToServerFeedbackMessagesWithDB(db, owner, uuid);
    });

    const std::shared_ptr<Hub> transfer = hub();
    // Wraps a hub method as a step that does nothing when there is no hub. The row parameter is
    // generic because chats and album photos both pass through it. The closures refer to the local
    // transfer, so they must not run after this block has ended.
    const auto upload = [&transfer](void (Hub::*step)(const Hub::RowPtr&)) {
      return [&transfer, step](const auto& row) {
        if (transfer) ((*transfer).*step)(row);
      };
    };
    const auto publish = [this](const ChatPtr& row) { publishChatToServer(row, row->chatroomId, true); };
    reprocess::Steps steps;
    steps.add(texts, false, publish);
    steps.add(gifs, false, [this](const ChatPtr& row) { sendGIFMessageInfoByChat(row); });
    steps.add(stickers, false, [this](const ChatPtr& row) { sendStickerMessageInfoByChat(row); });
    steps.add(filesToUpload, true, upload(&Hub::uploadFileByMessageModel));
    steps.add(filesToPublish, false, [this](const ChatPtr& row) { sendFileMessageInfoByChatID(*row->chatId()); });
    steps.add(albumItems, true, upload(&Hub::uploadPhotoByMessageModel));
    steps.add(photosToUpload, true, upload(&Hub::uploadPhotoByMessageModel));
    steps.add(photosToPublish, false, [this](const ChatPtr& row) { sendPhotoMessageInfoByChatID(*row->chatId()); });
    steps.add(videosToUpload, true, upload(&Hub::uploadVideoByMessageModel));
    steps.add(videosToPublish, false, [this](const ChatPtr& row) { sendVideoMessageInfoByChatID(*row->chatId()); });
    steps.add(contactCards, false, [this](const ChatPtr& row) { sendContactInfoMessageInfoByChat(row); });
    // Reactions share the publishing step of texts; singleEnvelope keeps their own wire type.
    steps.add(reactions, false, publish);
    steps.drive(owner, [&owner](const MessageProtocol& row) {
      DLogDebug("[%@] reprocessUncompletedMessage messageType:%d chatID:%d", owner, row.messageType.value_or(0),
                row.chatId().value_or(0));
    });
  });
}
