// Live updates from the message engine: the three message observers (the batches themselves are
// shared: ui/chat/ChatLive.cpp), the immediate change of one message, and the contact and
// message-lifetime changes that redraw the header. The one-to-one parts of the batches are in
// IMViewControllerLiveBatch.cpp and OneToOneSourceLive.cpp, the media rows' patches in
// IMViewControllerLivePatch.cpp.
#include "ui/im/IMViewControllerLive.h"

#include "core/conversation/LiveDecisions.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/Numbers.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatUnreadMark.h"
#include "ui/chat/IMSelectMessageView.h"
#include "ui/chat/IMTableView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

void reloadTable(IMViewController& vc) {
  vc.tableView()->setDataSource(&vc);
}

void addPin(IMViewController& vc, const ChatPtr& chat) {
  vc.pins().addPinChat(chat);
}

void reloadPins(IMViewController& vc) {
  vc.pins().pinTableViewReloadDispatchToMainQueue(true);
}

}  // namespace

namespace imlive {

std::shared_ptr<MessageProtocol> recordOf(const QVariant& value) {
  return chatrows::recordOf(value);
}

ChatPtr chatOf(const QVariant& value) {
  return std::dynamic_pointer_cast<Chat>(recordOf(value));
}

ChatRoomPtr roomOf(const QVariant& value) {
  return value.value<ChatRoomPtr>();
}

bool isViewRoom(const IMViewController& vc, const std::optional<qint64>& roomId) {
  if (!vc.roomInfo || !vc.roomInfo->chatRoomId() || !roomId) return false;
  return *vc.roomInfo->chatRoomId() == *roomId;
}

}  // namespace imlive

void IMViewController::setupMessageNotification() {
  if (imMessageUpdateNotificationObject) return;
  imMessageUpdateNotificationObject =
      observe(foundation::kMessageUpdatedImmediateNotification, [this](const platform::Notification& n) {
        const QVariant typeValue = n.userInfo.value(msgupdate::kTypeKey);
        if (!platform::isNumber(typeValue)) return;
        const int type = typeValue.toInt();
        const QVariant subject = n.userInfo.value(msgupdate::kChatKey);
        if (type == msgupdate::kRoom) {
          const ChatRoomPtr room = imlive::roomOf(subject);
          if (!room || !imlive::isViewRoom(*this, room->chatRoomId())) return;
          reloadRoomInfoThen([](IMViewController& vc) { vc.updateHeadView(); });
          return;
        }
        ChatPtr chat = imlive::chatOf(subject);
        if (!chat || !chat->chatroomId || !imlive::isViewRoom(*this, *chat->chatroomId)) return;
        if (type == msgupdate::kNew) {
          if (const auto later = std::dynamic_pointer_cast<Chat>(lateChanges_.newest(chat))) chat = later;
          if (chat->messageType.value_or(0) == Chat::kTypePin) {
            addPin(*this, chat);
            reloadPins(*this);
            return;
          }
          const bool wasAtBottom = currentIsbottom();
          // While newer rows are not held the new message arrives with their page.
          const bool held = chatrows::firstRowOf(messages, *chat) >= 0;
          const chatlive::ShownRows shown = shownRows();
          if (conversation::arrivalOfNew(paging(), held) != conversation::Arrival::WaitForPage)
            addDataSourceByNewChat(chat);
          const bool own = chat->sender == senderId;
          // Only the new row (and a row whose look beside it changed) goes to the table.
          showLiveRows(shown, {});
          const std::shared_ptr<Contact> peer = peerContact();
          const bool fromPeer = peer && chat->sender == peer->accountName;
          // What the user sends shows, and what is above it was read.
          if (own) chatunreadmark::readPast(*this);
          if (own || (fromPeer && wasAtBottom)) tableViewScrollToBottom();
        } else if (type == msgupdate::kChanged) {
          const chatlive::ShownRows shown = shownRows();
          switch (chat->messageType.value_or(-1)) {
            case Chat::kTypeImage:
              imlive::patchImageRow(*this, chat);
              break;
            case Chat::kTypeVideo:
              imlive::patchVideoRow(*this, chat);
              break;
            case Chat::kTypeFile:
              imlive::patchFileRow(*this, chat);
              break;
            case Chat::kTypeText:
              break;
            default:
              return;
          }
          // Only the record's rows are measured and bound again, as in a batch.
          showLiveRows(shown, chatlive::rowsShowing(messages, *chat));
        }
      });
}

void IMViewController::removeMessageObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  for (auto* token : {&imMessageUpdateNotificationObject, &imMessageMutiUpdateNotificationObject,
                      &imMessageIncomingNotificationObject}) {
    if (*token) center.removeObserver(std::exchange(*token, 0));
  }
}

void IMViewController::contactDataReloadNotify(const platform::Notification& notification) {
  const std::optional<qint64> updateId = foundation::integerExistForKey(notification.userInfo, msgupdate::kUpdateIdKey);
  // The contact whose name is looked up again: the peer, or every kept one for any contact.
  QString changed;
  if (updateId && *updateId != -1) {
    const std::shared_ptr<Contact> peer = peerContact();
    if (!peer || peer->contactId() != updateId) return;
    changed = peer->accountName;
  }
  QPointer<IMViewController> weakSelf(this);
  // Posted from any queue: the work runs later on the GUI thread.
  platform::DispatchQueue::main()->async([weakSelf, changed] {
    if (!weakSelf) return;
    weakSelf->senderContactChanged(changed);
    weakSelf->reloadRoomInfoThen([](IMViewController& vc) {
      vc.updateHeadView();
      vc.updateAddContactView();
      reloadTable(vc);
    });
  });
}

void IMViewController::shownNamesChanged(const QSet<QString>& accounts) {
  pins().namesChanged(accounts);
  if (IMSelectMessageView* bar = quoteEdit().selectMessageView(); bar && selectChat)
    bar->senderNamesChanged(selectChat->sender, accounts,
                            [&] { return getDisplayNameFromAccountName(selectChat->sender); });
}

void IMViewController::updateRoomDeleteTimerFromNotif(const platform::Notification& notification) {
  if (notification.object.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap values = notification.object.toMap();
  const QVariant id = values.value(QStringLiteral("id"));
  if (!platform::isNumber(id) || !platform::isNumber(values.value(QStringLiteral("timer")))) return;
  const std::shared_ptr<Contact> peer = peerContact();
  if (!peer || !peer->contactId() || *peer->contactId() != id.toLongLong()) return;
  updateHeadView();
}

void IMViewController::reloadRoomInfoThen(std::function<void(IMViewController&)> then) {
  if (!roomInfo) return;
  if (then) roomReadSteps_.append(std::move(then));
  const quint64 generation = ++roomReadGeneration_;
  const ChatRoomPtr room = roomInfo;
  auto copy = std::make_shared<ChatRoom>(*room);
  QPointer<IMViewController> weakSelf(this);
  // The row is read into a copy, so nothing reads the shown record while it changes.
  platform::DispatchQueue::global()->async([weakSelf, generation, room, copy] {
    copy->updateNewPropertyFromDB();
    platform::DispatchQueue::main()->async([weakSelf, generation, room, copy] {
      if (!weakSelf || weakSelf->roomReadGeneration_ != generation || weakSelf->roomInfo != room) return;
      room->lastReceiveMessageId = copy->lastReceiveMessageId;
      room->lastUpdateTime = copy->lastUpdateTime;
      room->inputText = copy->inputText;
      room->contactId = copy->contactId;
      room->type = copy->type;
      room->ownContact = copy->ownContact;
      room->bgFileName = copy->bgFileName;
      room->lastMessage = copy->lastMessage;
      room->lastAnnounce = copy->lastAnnounce;
      room->badge = copy->badge;
      for (const auto& step : std::exchange(weakSelf->roomReadSteps_, {})) {
        if (!weakSelf) return;
        step(*weakSelf);
      }
    });
  });
}
