// Live updates of the group chat view: the three message observers (the batches themselves are
// shared: ui/chat/ChatLive.cpp), the immediate change of one message, the contact and delete-time
// changes, and read marking with the start of read-to-delete countdowns. The group's parts of the
// batches are in GroupIMViewControllerLiveBatch.cpp and GroupSourceLive.cpp, the media rows'
// refreshes in GroupIMViewControllerLivePatch.cpp.
#include "ui/group/GroupIMViewControllerLive.h"

#include "core/conversation/LiveDecisions.h"
#include "core/database/MessageHooks.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "platform/Numbers.h"
#include "ui/chat/ChatLiveRecords.h"
#include "ui/chat/ChatRowOrder.h"
#include "ui/chat/ChatUnreadMark.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/group/GroupPins.h"

namespace {

const QString kRoomKey = QStringLiteral("room");
const QString kChatsKey = QStringLiteral("chats");
constexpr qint64 kAnyContact = -1;

// A number, or a text that is wholly a number; anything else is none.
std::optional<double> numberOrNumericText(const QVariant& value) {
  if (platform::isNumber(value)) return value.toDouble();
  if (value.typeId() == QMetaType::QString) {
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (ok) return number;
  }
  return std::nullopt;
}

}  // namespace

namespace grouplive {

GroupChatPtr groupChatOf(const QVariant& value) {
  return std::dynamic_pointer_cast<GroupChat>(chatrows::recordOf(value));
}

GroupInfoPtr groupOf(const QVariant& value) {
  return value.value<GroupInfoPtr>();
}

bool isViewGroup(const GroupIMViewController& vc, const std::optional<qint64>& groupId) {
  if (!vc.roomInfo_ || !vc.roomInfo_->groupId || !groupId) return false;
  return *vc.roomInfo_->groupId == *groupId;
}

QVariantList batchOf(const GroupIMViewController& vc, const QVariantMap& userInfo) {
  const GroupInfoPtr room = groupOf(userInfo.value(kRoomKey));
  if (!room || !isViewGroup(vc, room->groupId)) return {};
  return userInfo.value(kChatsKey).toList();
}

}  // namespace grouplive

void GroupIMViewController::setupMessageNotification() {
  if (!imMessageUpdateNotificationObject)
    imMessageUpdateNotificationObject = observe(foundation::kMessageUpdatedImmediateNotification,
                                                [this](const platform::Notification& n) { messageUpdated(n); });
}

void GroupIMViewController::addPin(const GroupChatPtr& pin) {
  pins().addPinChat(pin);
}

void GroupIMViewController::reloadPins() {
  pins().pinTableViewReloadDispatchToMainQueue(true);
}

void GroupIMViewController::messageUpdated(const platform::Notification& notification) {
  const QVariant typeValue = notification.userInfo.value(msgupdate::kTypeKey);
  if (!platform::isNumber(typeValue)) return;
  const int type = typeValue.toInt();
  const QVariant subject = notification.userInfo.value(msgupdate::kChatKey);
  if (type == msgupdate::kRoom) {
    const GroupInfoPtr group = grouplive::groupOf(subject);
    if (group && grouplive::isViewGroup(*this, group->groupId)) roomChanged();
    return;
  }
  GroupChatPtr chat = grouplive::groupChatOf(subject);
  if (!chat || !chat->chatroomId || !grouplive::isViewGroup(*this, *chat->chatroomId)) return;

  if (type == msgupdate::kNew) {
    if (const auto later = std::dynamic_pointer_cast<GroupChat>(lateChanges_.newest(chat))) chat = later;
    if (chat->messageType.value_or(0) == foundation::kTypePin) {
      addPin(chat);
      reloadPins();
      return;
    }
    noteGroupLastMessageTime(static_cast<qint64>(chat->time.value_or(0)));
    const bool wasAtBottom = currentIsbottom();
    // While newer history is not loaded the new message belongs below the loaded window.
    const bool held = chatrows::firstRowOf(rows, *chat) >= 0;
    const chatlive::ShownRows shown = shownRows();
    if (conversation::arrivalOfNew(paging(), held) != conversation::Arrival::WaitForPage)
      rowBuilder_.addDataSourceByNewChat(chat);
    const bool own = chat->sender == senderId();
    // What the user sends shows, and what is above it was read.
    if (own) chatunreadmark::readPast(*this);
    showLiveRows(shown, {});
    if (own || wasAtBottom) tableViewScrollToBottom();
  } else if (type == msgupdate::kChanged) {
    const chatlive::ShownRows shown = shownRows();
    switch (chat->messageType.value_or(-1)) {
      case foundation::kTypeImage:
        refreshImageRow(chat);
        break;
      case foundation::kTypeVideo:
        refreshVideoRow(chat);
        break;
      case foundation::kTypeFile:
        refreshFileRow(chat);
        break;
      case foundation::kTypeAnnouncementPhoto:
      case foundation::kTypeAnnouncementFile:
        refreshAnnounceRows(chat);
        break;
      case foundation::kTypeText:
        break;
      default:
        return;
    }
    // Only the record's rows (an announcement's photo row standing in for its placeholder
    // included) are measured and bound again, as in a batch.
    showLiveRows(shown, chatlive::rowsShowing(rows, *chat));
  } else if (type == msgupdate::kRemoved) {
    qsizetype last = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
      if (rows[i]->tag && rows[i]->tag->chatId() == chat->chatId()) last = i;
    if (last < 0) return;
    const chatlive::ShownRows shown = shownRows();
    const IMMessageUIModelPtr removed = rows[last];
    rows.removeIf([&](const IMMessageUIModelPtr& row) { return row->isEqual(removed.get()); });
    showLiveRows(shown, {});
  }
}

void GroupIMViewController::roomChanged() {
  const GroupInfoPtr group = roomInfo_;
  auto copy = std::make_shared<GroupInfo>(*group);
  const quint64 generation = ++roomReadGeneration_;
  QPointer<GroupIMViewController> weakSelf(this);
  // The row is re-read into a copy off the GUI thread; the shown record changes in one step.
  platform::DispatchQueue::global()->async([weakSelf, generation, group, copy] {
    copy->updateNewPropertyFromDB();
    platform::DispatchQueue::main()->async([weakSelf, generation, group, copy] {
      GroupIMViewController* vc = weakSelf.data();
      if (!vc || vc->roomReadGeneration_ != generation || vc->roomInfo_ != group) return;
      // The re-read row comes without member contacts: those in stay while the member list is
      // the same, else the new list's are read (never here).
      const std::optional<QList<ContactPtr>> members = group->memberContactArray;
      const QString readFrom = group->memberList;
      *group = *copy;
      if (members && !group->adoptMemberContacts(readFrom, *members)) vc->memberNames().request(group);
      vc->setIsBannedSpeaking(group->ban_expired_time.value_or(0) > 0);
      vc->speakLimits_->checkAndSetupLimitSpeakingTimer();
      vc->updateHeadView();
      vc->reloadMessageTable();
    });
  });
}

void GroupIMViewController::noteGroupLastMessageTime(qint64 seconds) {
  if (!roomInfo_ || seconds <= roomInfo_->last_send_msg_time.value_or(0)) return;
  roomInfo_->last_send_msg_time = seconds;
  speakLimits_->checkAndSetupLimitSpeakingTimer();
  updateInputPlaceHolder();
}

void GroupIMViewController::contactDataReloadNotify(const platform::Notification& notification) {
  const std::optional<qint64> updateId = foundation::integerExistForKey(notification.userInfo, msgupdate::kUpdateIdKey);
  if (!updateId) return;
  const QString memberList = roomInfo_ ? roomInfo_->memberList : QString();
  auto group = std::make_shared<GroupInfo>();
  group->memberList = memberList;
  QPointer<GroupIMViewController> weakSelf(this);
  const qint64 id = *updateId;
  // The contact is read off the GUI thread; the reload runs later on it, and the member's name and
  // colour are looked up again (its rows change when the answer comes).
  platform::DispatchQueue::global()->async([weakSelf, id, group] {
    ContactPtr contact;
    if (id != kAnyContact) {
      contact = Contact::readByContactDBId(id);
      if (!contact) return;
      if (!group->checkUserIsInThisGroup(contact->accountName)) {
        // No member: only a name the view shows (a forwarded-from origin, a former member) follows.
        platform::DispatchQueue::main()->async([weakSelf, account = contact->accountName] {
          if (weakSelf) weakSelf->senderContactChanged(account);
        });
        return;
      }
    }
    platform::DispatchQueue::main()->async([weakSelf, contact] {
      if (!weakSelf) return;
      weakSelf->senderContactChanged(contact ? contact->accountName : QString());
      weakSelf->reloadMessageTable();
    });
  });
}

void GroupIMViewController::updateRoomDeleteTimerFromNotif(const platform::Notification& notification) {
  if (notification.object.typeId() != QMetaType::QVariantMap) return;
  const QVariantMap values = notification.object.toMap();
  const std::optional<double> id = numberOrNumericText(values.value(QStringLiteral("id")));
  const std::optional<double> timer = numberOrNumericText(values.value(QStringLiteral("timer")));
  if (!id || !timer || !roomInfo_ || !roomInfo_->groupId) return;
  if (*id != static_cast<double>(*roomInfo_->groupId)) return;
  updateHeadView();
}

void GroupIMViewController::setUIModelToRead() {
  if (rows.isEmpty()) return;
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  QList<GroupChatPtr> started;
  // The count is read again on every turn.
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const auto chat = std::dynamic_pointer_cast<GroupChat>(rows.at(i)->tag);
    if (!chat) continue;
    chat->readCount = 1;
    const qint64 lifetime = chat->readToDeleteTime.value_or(0);
    if (chat->sender == senderId() || lifetime == 0 || chat->burnTime) continue;
    const double burn = now + static_cast<double>(lifetime);
    chat->burnTime = burn;
    if (!chat->dueDate || burn < *chat->dueDate) chat->dueDate = burn;
    started.append(chat->copy());
  }
  if (started.isEmpty()) return;
  // Stored before the deletion is scheduled, so a client stopped now still deletes on time.
  platform::DispatchQueue::global()->async([started] {
    for (const GroupChatPtr& chat : started) {
      chat->updateDuedateAndBurnTime();
      MessageHooks::autoDelete_AddDuedateMessage(chat);
    }
  });
}
