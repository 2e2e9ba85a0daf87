// Read marking of the group chat view (on the first showing, and each time its own window
// becomes main), the draft's sync topic, and the group's share link.

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/ReceivingSeams.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatReadQueue.h"
#include "ui/chat/ChatUnreadMark.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The read-state change of MSG_UPDATE_TYPE.
constexpr int kUpdateReadState = 3;

QString loginAccount() {
  return LoginManager::instance().loginAccountName();
}

// Background: the group's messages and album photos read, and the read-state change posted.
void markGroupRowsRead(int groupId) {
  // The photos first: marking the messages asks for the badge count, which must find them read.
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(loginAccount()))
    queue->inDatabase([groupId](database::Connection& db) { AlbumMedia::readMessage(true, groupId, db); });
  GroupChat::readGroupChatByGroupID(groupId);
  MessageHooks::postMessageUpdateNotification(nullptr, kUpdateReadState);
}

}  // namespace

void GroupIMViewController::becomeMainWindow(QWidget* window) {
  if (!window || window != this->window()) return;
  checkShareLink();
  // A separate chat window holds this view as its content; the main window's pane is marked by
  // the main window's controller.
  QObject* content = window;
  if (const auto* titled = qobject_cast<CustomTittleWindowController*>(window))
    content = titled->contentViewController();
  if (content == this) selectedToRead();
  speakLimits_->checkAndSetupLimitSpeakingTimer();
}

void GroupIMViewController::selectedToRead() {
  if (!roomInfo_) return;
  if (markReadAfterPage([this] { selectedToRead(); })) return;
  // Before the rows are marked read: what came unread while the user was away is marked.
  chatunreadmark::cameBack(*this);
  const GroupInfoPtr group = roomInfo_;
  const ReadCalls calls = readCalls();
  QPointer<GroupIMViewController> weakSelf(this);
  chatread::queue()->async([weakSelf, group, calls] {
    const int groupId = static_cast<int>(group->groupId.value_or(0));
    if (GroupChat::unreadMessagesByGroup(groupId) > 0) markGroupRowsRead(groupId);
    platform::DispatchQueue::main()->async([weakSelf] {
      if (weakSelf) weakSelf->setUIModelToRead();
    });
    platform::DispatchQueue::global()->async([group, calls] {
      calls.sendReadTimeToGroup(group);
      calls.getChatRoomInfoAndUpdate(group);
      calls.checkGroupRead(group->groupId.value_or(0), group->type.value_or(0) == 1);
    });
  });
}

void GroupIMViewController::markGroupReadOnFirstAppearance() {
  if (firstReadDone_) return;
  if (markReadAfterPage([this] { markGroupReadOnFirstAppearance(); })) return;
  firstReadDone_ = true;
  if (!roomInfo_) return;
  const auto group = std::make_shared<GroupInfo>(*roomInfo_);
  const ReadCalls calls = readCalls();
  const QString reminderKey = getReminderKey();
  QPointer<GroupIMViewController> weakSelf(this);
  chatread::queue()->async([weakSelf, group, calls, reminderKey] {
    const auto servicer = std::dynamic_pointer_cast<DNMRIMMessageReceiveServicer>(
        DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(loginAccount()));
    if (group->getLastUnreadMessageRowNum() != 0) {
      markGroupRowsRead(static_cast<int>(group->groupId.value_or(0)));
      calls.sendReadTimeToGroup(group);
    } else if (servicer) {
      QStringList keys = servicer->remindOthersArray();
      if (keys.contains(reminderKey)) {
        calls.sendReadTimeToGroup(group);
        keys.removeAll(reminderKey);
        servicer->setRemindOthersArray(keys);
      }
    }
    platform::DispatchQueue::main()->async([weakSelf] {
      if (weakSelf) weakSelf->setUIModelToRead();
    });
  });
}

QString GroupIMViewController::draftTopic(qint64 groupId) {
  return QStringLiteral("chatroom/%1/MessageBox").arg(groupId);
}

void GroupIMViewController::checkShareLink() {
  if (!later().getGroupLink) return;
  const quint64 generation = ++linkGeneration_;
  QPointer<GroupIMViewController> weakSelf(this);
  later().getGroupLink(*this, [weakSelf, generation](const QString& link) {
    platform::DispatchQueue::main()->async([weakSelf, generation, link] {
      if (weakSelf && weakSelf->linkGeneration_ == generation) weakSelf->shareGroupLink = link;
    });
  });
}
