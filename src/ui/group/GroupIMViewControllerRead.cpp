// Read marking of the group chat view (on the first showing, and each time its own window
// becomes main), the draft of the input, and the group's share link.
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/ReceivingSeams.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/AlbumMedia.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/chat/ChatReadQueue.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The read-state change of MSG_UPDATE_TYPE.
constexpr int kUpdateReadState = 3;

QString loginAccount() {
  return LoginManager::instance().loginAccountName();
}

// One queue for every draft save, so the saves of a group reach the database in their order.
const platform::DispatchQueue::Ptr& draftQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.GroupView.Draft"));
  return queue;
}

// The stored draft can be read: none, or a JSON object with a "text".
bool storedDraftReadable(const QString& inputText) {
  if (inputText.isEmpty()) return true;
  const QJsonDocument document = MiscUtil::receiveJson(inputText);
  return document.isObject() && document.object().value(QStringLiteral("text")).isString();
}

// Background: the group's messages and album photos read, and the read-state change posted.
void markGroupRowsRead(int groupId) {
  GroupChat::readGroupChatByGroupID(groupId);
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(loginAccount()))
    queue->inDatabase([groupId](database::Connection& db) { AlbumMedia::readMessage(true, groupId, db); });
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
  if (pageReadPending()) {
    firstReadAfterPage_ = true;
    return;
  }
  firstReadDone_ = true;
  if (!roomInfo_) return;
  const auto group = std::make_shared<GroupInfo>(*roomInfo_);
  const ReadCalls calls = readCalls();
  const QString reminderKey = QStringLiteral("chatroom/%1/reminder").arg(group->groupId.value_or(0));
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

void GroupIMViewController::storeInputText() {
  if (!roomInfo_ || !textView) return;
  const QString text = inputText();
  // A stored draft that cannot be read counts as empty and gives way to the input, so it never
  // blocks the group's later drafts.
  if (storedDraftReadable(roomInfo_->inputText) && text == roomInfo_->getInputTextString()) return;
  roomInfo_->inputText =
      text.isEmpty()
          ? QStringLiteral("")
          : MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("type"), 0}, {QStringLiteral("text"), text}});
  // The save time is compared with the other devices' drafts: the service's clock.
  roomInfo_->draftServerTime = platform::NetworkClock::sharedNetworkClock().now();
  const auto row = std::make_shared<GroupInfo>(*roomInfo_);
  const qint64 groupId = roomInfo_->groupId.value_or(0);
  const QString account = loginAccount();
  const ReadCalls calls = readCalls();
  draftQueue()->async([row, text, groupId, account, calls] {
    if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account))
      queue->inDatabase([&](database::Connection& db) { row->updateInpuTextAndDraftTimeWithDB(db); });
    calls.syncDraft(draftTopic(groupId), text, groupId);
    platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification);
  });
}

void GroupIMViewController::checkInputTextToSetupUI() {
  if (!roomInfo_) return;
  const GroupInfoPtr group = roomInfo_;
  const auto stored = std::make_shared<GroupInfo>(*group);
  QPointer<GroupIMViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, group, stored] {
    stored->updateNewPropertyFromDB();
    platform::DispatchQueue::main()->async([weakSelf, group, stored] {
      GroupIMViewController* vc = weakSelf.data();
      // What the user typed while the row was read wins over the stored draft.
      if (!vc || vc->roomInfo_ != group || !vc->textView || !vc->inputText().isEmpty()) return;
      group->inputText = stored->inputText;
      group->draftServerTime = stored->draftServerTime;
      if (!storedDraftReadable(group->inputText)) return;
      const QString draft = group->getInputTextString();
      if (draft.isEmpty()) return;
      vc->textView->setPlainText(draft);
      vc->measureInput();
    });
  });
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
