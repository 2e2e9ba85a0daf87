// Deleting messages, the steps every chat view shares.
#include "ui/chat/ChatMessageDelete.h"

#include <QPointer>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/records/Chat.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/rooms/AlbumMedia.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/BaseMessageViewController.h"

namespace {

const QString kDeleteForAllFailedKey = QStringLiteral("msg_delete_for_everyone_failed");

// The edition shows a removed message as a notice that stays visible.
template <typename Message>
void markRemoved(Message& message) {
  message.show = 1;
  message.clear();
  message.messageType = MessageProtocol::kTypeHidden;
  message.updateMsgTypeAndTextAndShow();
}

// Hides one photo on the account's own database queue. Without a queue for the account nothing is
// hidden and no update is pushed. The photo is hidden before the check that follows it in the same
// block, so the check already counts it as gone.
void hidePhoto(const std::shared_ptr<AlbumMedia>& photo, const QString& account) {
  const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
  if (!queue) return;
  queue->inDatabase([&](database::Connection& db) {
    photo->hideNoNotifyWithDB(db);
    // The album message goes too once none of its photos is left.
    photo->checkAllMediaIsAllDelete(db);
  });
  IMManager::instance().pushMessageNeedUpdateInQueue(photo);
}

// The plain hide returns from the whole function, so the push at the end is reached only for a
// message turned into a removed notice. A record that is neither a Chat nor a GroupChat is left
// untouched.
void hideMessage(const std::shared_ptr<MessageProtocol>& message, bool showRemoved) {
  if (const auto chat = std::dynamic_pointer_cast<Chat>(message)) {
    if (!showRemoved) return chat->hide();
    markRemoved(*chat);
    // Runs after the record has changed and before it is pushed, so the room's last message is
    // settled by the time the live updates get the record.
    chat->updateChatRoomLastMessageid();
  } else if (const auto groupChat = std::dynamic_pointer_cast<GroupChat>(message)) {
    if (!showRemoved) return groupChat->hide();
    markRemoved(*groupChat);
    groupChat->updateGroupLastMessageid();
  } else {
    return;
  }
  IMManager::instance().pushMessageIncommingInQueue(message);
}

}  // namespace

namespace chatdelete {

// The photo test comes first and ends the function either way. The account matters only for
// photos, which need it to find their queue.
void hideRecord(const std::shared_ptr<MessageProtocol>& record, bool showRemoved, const QString& account) {
  if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(record)) {
    if (!showRemoved) hidePhoto(photo, account);
    return;
  }
  hideMessage(record, showRemoved);
}

// A photo returns its id ahead of the checks for expiry, sending and kind, which apply only to
// other records.
std::optional<qint64> forMeGlobalId(const MessageProtocol& record) {
  if (dynamic_cast<const AlbumMedia*>(&record)) return record.global_id;
  if (record.checkChatIsExpired() || record.checkIsSending() || !record.global_id) return std::nullopt;
  // An unset type reads as -1 here, so it is not taken for a call or a conference.
  const int kind = record.messageType.value_or(-1);
  if (kind == foundation::kTypeCall || kind == foundation::kTypeConference) return std::nullopt;
  return record.global_id;
}

void syncDeleteForMe(const QString& roomName, bool isGroup, const QList<qint64>& globalIds, const QString& account) {
  if (globalIds.isEmpty() || roomName.isEmpty()) return;
  if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
    web->syncDelete_addSetJobWithChatroomName(roomName, isGroup, globalIds);
  else
    DNMRIMWebServicer::syncDelete_createJobFromChatroomName(roomName, isGroup, globalIds, account);
}

// The alert shows even when there are no ids or no reader; only the restoring of rows depends on
// them.
void deleteForAllFailed(BaseMessageViewController& view, const QList<qint64>& chatIds, ShownReader read) {
  // The others still have the messages: said, and their rows come back as they are stored.
  view.showAlert(foundation::localized(kDeleteForAllFailedKey));
  if (chatIds.isEmpty() || !read) return;
  // The view can be destroyed while the records are read, so the worker only carries this guarded
  // pointer and it is tested on the main queue.
  QPointer<BaseMessageViewController> weakView(&view);
  platform::DispatchQueue::global()->async([chatIds, read = std::move(read), weakView] {
    QList<std::shared_ptr<MessageProtocol>> shown;
    // An unset show flag counts as shown. For ids 5, 6 and 7, where 6 has show 0 and 7 is not
    // found, only 5 gets its row back.
    for (const qint64 id : chatIds)
      if (auto record = read(id); record && record->show.value_or(1) != 0) shown.append(std::move(record));
    platform::DispatchQueue::main()->async([shown, weakView] {
      if (!weakView || shown.isEmpty()) return;
      // The rows are added first and the table reloads once for all of them.
      if (ConversationSource* conversation = weakView->source())
        for (const auto& record : shown) conversation->addRecordRow(record);
      weakView->reloadMessageTable();
    });
  });
}

}  // namespace chatdelete
