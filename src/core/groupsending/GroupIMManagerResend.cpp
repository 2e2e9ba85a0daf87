// User resend and cancel of group messages, and the reprocessing of unfinished own rows after the
// web socket connected again (in the order they were sent, across kinds). Everything runs on the
// internal queue, the queue that publishes, so a resend never overlaps a publish of the same row.
#include <QHash>
#include <QJsonObject>
#include <QSet>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/database/MessageHooks.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/sending/SendCancel.h"
#include "core/sending/SendControl.h"
#include "core/sending/SendReprocess.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"

namespace {

constexpr int kStatusCancelled = GroupChat::kStatusUploadCancelled;
constexpr int kUpdateNew = 0;
constexpr qint64 kAnonymousGroup = 1;

using Hub = filetransfer::DataTransferHandler;

std::shared_ptr<Hub> hub() {
  return Hub::hubHandler();
}

GroupChatPtr reread(const GroupIMManager::MediaRowPtr& chat) {
  if (!chat || !chat->chatId()) return nullptr;
  return GroupChat::read(*chat->chatId());
}

// Written on this device under the account's own name.
bool isOwnNamedRow(const GroupChat& row) {
  return row.sender == LoginManager::instance().loginAccountName() && row.fromDevice == 1;
}

// A fresh time, stored with the read-to-delete seconds, and the row shown again.
void renew(const GroupChatPtr& row) {
  row->time = platform::NetworkClock::sharedNetworkClock().networkDate();
  row->updateTime();
  row->updateReadToDeleteTime();
  MessageHooks::postMessageUpdateNotification(row, kUpdateNew);
}

// The same for a cancelled row, whose resumed status is stored with the time: the upload's and the
// publisher's completions read the row again and would never move a row still stored at 404.
void renewCancelled(const GroupChatPtr& row) {
  row->sendStatus = sendcontrol::statusOfCancelled(*row);
  row->time = platform::NetworkClock::sharedNetworkClock().networkDate();
  row->updateSendStatusAndTime();
  row->updateReadToDeleteTime();
  MessageHooks::postMessageUpdateNotification(row, kUpdateNew);
}

// The selections of the reconnect pass for one owner, in the pass's order.
struct Pending {
  QList<GroupChatPtr> texts, photosToUpload, photosToPublish, filesToUpload, filesToPublish, gifs, stickers,
      videosToUpload, videosToPublish, contactCards, reactions;

  void read(database::Connection& db, const QString& owner, const QString& uuid) {
    texts << GroupChat::unPublishToServerMessagesWithDB(db, owner, uuid);
    photosToUpload << GroupChat::unUploadPhotoToServerPhotoMessagesWithDB(db, owner, uuid);
    photosToPublish << GroupChat::unPublishToServerPhotoMessagesWithDB(db, owner, uuid);
    filesToUpload << GroupChat::unUploadFileToServerFileMessagesWithDB(db, owner);
    filesToPublish << GroupChat::unPublishToServerFileMessagesWithDB(db, owner);
    gifs << GroupChat::unPublishToServerGIFMessagesWithDB(db, owner);
    stickers << GroupChat::unPublishToServerStickerMessagesWithDB(db, owner);
    videosToUpload << GroupChat::unUploadToServerVideoMessagesWithDB(db, owner);
    videosToPublish << GroupChat::unPublishToServerVideoMessagesWithDB(db, owner);
    contactCards << GroupChat::unPublishToServerContactInfoMessagesWithDB(db, owner);
    reactions << GroupChat::unPublishToServerFeedbackMessagesWithDB(db, owner);
  }
};

// Rows found under an anonymous name count only in the anonymous groups where that is the
// account's own name. The id-only lists carry no group: their publisher checks the row itself.
QList<GroupChatPtr> ownedIn(const QList<GroupChatPtr>& rows, const QSet<qint64>& groups) {
  QList<GroupChatPtr> out;
  for (const GroupChatPtr& row : rows) {
    if (row && (!row->groupID() || groups.contains(*row->groupID()))) out << row;
  }
  return out;
}

}  // namespace

void GroupIMManager::installReprocessing() {
  LoginManager::setReprocessGroupMessagesHandler([] { GroupIMManager::instance().reprocessUncompletedMessage(); });
}

// ---- Resend ----

void GroupIMManager::userResendChat(const MediaRowPtr& chat) {
  internalQueue_->async([this, chat] {
    const GroupChatPtr row = reread(chat);
    if (!row) return;
    const GroupInfoPtr group = getGroupInfoFromCacheOrDB(row->groupID());
    const bool anonymous = group && group->type == kAnonymousGroup;
    const QString ownName = anonymous ? group->anonymous_name : LoginManager::instance().loginAccountName();
    if (ownName.isEmpty() || row->sender != ownName || row->fromDevice != 1) {
      DLogWarn("user resend not self msg");
      return;
    }
    row->readToDeleteTime = platform::checkedInt64(readToDeleteSecondForGroup(group)).value_or(0);

    const int status = row->sendStatus.value_or(-100);
    const std::shared_ptr<Hub> transfer = hub();
    switch (row->messageType.value_or(-1)) {
      case GroupChat::kTypeText:
        if (status != 1) {
          DLogDebug("Chat already sent to server");
          break;
        }
        renew(row);
        publishChatToServer(row, QString(), true, std::nullopt);
        break;
      case GroupChat::kTypeImage:
        if (status > 2) {
          DLogDebug("Chat already sent to server");
          break;
        }
        renew(row);
        if (status == 2)
          sendPhotoMessageInfoByChat(row);
        else if (transfer)
          transfer->uploadPhotoByMessageModel(row);
        break;
      case GroupChat::kTypeVideo: {
        if (status == kStatusCancelled)
          renewCancelled(row);
        else if (status >= 0 && status <= 3)
          renew(row);
        else
          break;
        const int resumed = row->sendStatus.value_or(-1);
        if (resumed == 3)
          sendVideoMessageInfoByChatID(*row->chatId());
        else if (transfer && resumed == 0)
          transfer->convertVideoChatToMp4File(row);
        else if (transfer && (resumed == 1 || resumed == 2))
          transfer->uploadVideoByMessageModel(row);
        break;
      }
      case GroupChat::kTypeFile: {
        if (status == kStatusCancelled) {
          renewCancelled(row);
        } else if (status == 0 || status == 1) {
          renew(row);
        } else {
          DLogDebug("resend File chat already sent to server");
          break;
        }
        if (row->sendStatus == 1)
          sendFileMessageInfoByChat(row);
        else if (transfer)
          transfer->uploadFileByMessageModel(row);
        break;
      }
      case GroupChat::kTypeContactCard:
        if (status != 0) {
          DLogDebug("Contact info Chat already sent to server");
          break;
        }
        renew(row);
        sendContactInfoMessageInfoByChat(row);
        break;
      default:
        return;  // other kinds are not resent and do not become the last message
    }
    if (group) group->updateLastMessageID(row);
  });
}

// ---- Cancel ----

void GroupIMManager::userCancelUploadChat(const MediaRowPtr& chat) {
  internalQueue_->async([chat] {
    const GroupChatPtr row = reread(chat);
    if (!row || !isOwnNamedRow(*row)) return;
    sendcancel::cancelUpload(row);
  });
}

void GroupIMManager::userCancelDownloadChat(const MediaRowPtr& chat) {
  internalQueue_->async([chat] {
    const GroupChatPtr row = reread(chat);
    if (!row || isOwnNamedRow(*row)) return;
    sendcancel::cancelDownload(row);
  });
}

// ---- Reprocessing after a reconnect ----

void GroupIMManager::reprocessUncompletedMessage() {
  internalQueue_->async([this] {
    const QString owner = LoginManager::instance().loginAccountName();
    const QString uuid = LoginManager::instance().loginUUID();
    if (owner.isEmpty()) return;
    const auto pool = DataBaseManager::instance().getReadOnlyDBPool();
    if (!pool) return;

    // Rows of anonymous groups are written under the group's anonymous name, not the account's.
    QHash<QString, QSet<qint64>> anonymousOwners;
    for (const GroupInfoPtr& group : GroupInfo::listAll()) {
      if (group && group->type == kAnonymousGroup && group->groupId && !group->anonymous_name.isEmpty() &&
          group->anonymous_name != owner)
        anonymousOwners[group->anonymous_name].insert(*group->groupId);
    }

    Pending pending;
    // Every list is read before any row is acted on.
    pool->inDatabase([&](database::Connection& db) {
      pending.read(db, owner, uuid);
      for (auto it = anonymousOwners.constBegin(); it != anonymousOwners.constEnd(); ++it) {
        Pending anonymous;
        anonymous.read(db, it.key(), uuid);
        const QSet<qint64>& groups = it.value();
        for (auto [to, from] : {std::pair{&pending.texts, &anonymous.texts},
                                {&pending.photosToUpload, &anonymous.photosToUpload},
                                {&pending.photosToPublish, &anonymous.photosToPublish},
                                {&pending.filesToUpload, &anonymous.filesToUpload},
                                {&pending.filesToPublish, &anonymous.filesToPublish},
                                {&pending.gifs, &anonymous.gifs},
                                {&pending.stickers, &anonymous.stickers},
                                {&pending.videosToUpload, &anonymous.videosToUpload},
                                {&pending.videosToPublish, &anonymous.videosToPublish},
                                {&pending.contactCards, &anonymous.contactCards},
                                {&pending.reactions, &anonymous.reactions}})
          *to << ownedIn(*from, groups);
      }
      // The id-only lists carry no time, which the pass goes by.
      for (QList<GroupChatPtr>* list : {&pending.photosToPublish, &pending.filesToPublish, &pending.videosToPublish})
        for (const GroupChatPtr& row : *list)
          if (const GroupChatPtr full = row && row->chatId() ? GroupChat::read(*row->chatId(), db) : nullptr)
            row->time = full->time;
    });

    const std::shared_ptr<Hub> transfer = hub();
    const auto upload = [&transfer](void (Hub::*step)(const Hub::RowPtr&)) {
      return [&transfer, step](const GroupChatPtr& row) {
        if (transfer) ((*transfer).*step)(row);
      };
    };
    const auto publish = [this](const GroupChatPtr& row) { publishChatToServer(row, QString(), true, std::nullopt); };
    reprocess::Steps steps;
    steps.add(pending.texts, false, publish);
    steps.add(pending.photosToUpload, true, upload(&Hub::uploadPhotoByMessageModel));
    steps.add(pending.photosToPublish, false,
              [this](const GroupChatPtr& row) { sendPhotoMessageInfoByChatID(*row->chatId()); });
    steps.add(pending.filesToUpload, true, upload(&Hub::uploadFileByMessageModel));
    steps.add(pending.filesToPublish, false,
              [this](const GroupChatPtr& row) { sendFileMessageInfoByChatID(*row->chatId()); });
    steps.add(pending.gifs, false, [this](const GroupChatPtr& row) { sendGIFMessageInfoByChat(row); });
    steps.add(pending.stickers, false, [this](const GroupChatPtr& row) { sendStickerMessageInfoByChat(row); });
    steps.add(pending.videosToUpload, true, upload(&Hub::uploadVideoByMessageModel));
    steps.add(pending.videosToPublish, false,
              [this](const GroupChatPtr& row) { sendVideoMessageInfoByChatID(*row->chatId()); });
    steps.add(pending.contactCards, false, [this](const GroupChatPtr& row) { sendContactInfoMessageInfoByChat(row); });
    steps.add(pending.reactions, false, publish);
    steps.drive(owner, [&owner](const MessageProtocol& row) {
      DLogDebug("[%@] GroupIMManager reprocessUncompletedMessage messageType:%d chatID:%d", owner,
                row.messageType.value_or(0), row.chatId().value_or(0));
    });
  });
}
