// Self-destruct mode of the group chat view: the flame button's lifetime menu, the lifetime
// stored on the group, the local notice row of each change, and the header's auto-delete item.
#include <QAction>
#include <QJsonObject>

#include "core/database/MessageHooks.h"
#include "core/engine/IMManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/foundation/MiscUtil.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/chat/BurnTimeMenu.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/group/GroupIMViewController.h"

namespace {

const QString kAdminOnlyKey = QStringLiteral("Only group admin and creator have permissions");

// One queue for the lifetime's writes and notices, so two quick changes are stored in order.
const platform::DispatchQueue::Ptr& burnQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.GroupView.Burn"));
  return queue;
}

}  // namespace

const QList<qint64>& GroupIMViewController::burnTimeChoices() {
  return chatburn::burnTimeChoices();
}

void GroupIMViewController::onBurnTimeSetButton() {
  if (!speakLimits_->canSpeak()) {
    speakLimits_->showlimitSpeakingToast();
    return;
  }
  createBurnTimeSetMenu();
}

void GroupIMViewController::createBurnTimeSetMenu() {
  chatburn::popUpBurnTimeMenu(this, [this](QAction* item) { menuBurnTimeSet(item); });
}

void GroupIMViewController::menuBurnTimeSet(QAction* item) {
  if (!item) return;
  selectedBurnTime = item->data().toLongLong();
  updateBurnTimeButton();
}

void GroupIMViewController::updateBurnTimeButton() {
  setBurnMode(selectedBurnTime.value_or(0) != 0);
}

void GroupIMViewController::setBurnMode(bool on) {
  burnMode_ = on;
  // The two modes exclude each other.
  if (on) {
    if (later().setScheduleMode)
      later().setScheduleMode(*this, false);
    else
      DLogDebug("group view: setScheduleMode is not available");
  }
  const qint64 seconds = std::exchange(selectedBurnTime, std::nullopt).value_or(0);
  if (roomInfo_ && roomInfo_->readToDeleteTime.value_or(0) != seconds) {
    roomInfo_->readToDeleteTime = seconds;
    roomInfo_->burnMsgSwitch = seconds != 0;
    const auto row = std::make_shared<GroupInfo>(*roomInfo_);
    const QString account = LoginManager::instance().loginAccountName();
    burnQueue()->async([row, account] {
      row->updateBurnMsgSwitchAndReadDeleteTime();
      // The next send reads the group again, with its new lifetime.
      if (const auto receiver = DNMRIMMessageReceiveServicer::forAccount(account))
        receiver->removeGroupInfoCache(row->groupId);
    });
    createAnnounceChat(seconds);
  }
  if (burnUnreadButton) burnUnreadButton->setSelected(on);
  updateInputPlaceHolder();
}

void GroupIMViewController::createAnnounceChat(std::optional<qint64> seconds) {
  if (!seconds || !roomInfo_ || !roomInfo_->groupId) return;
  const double now = platform::NetworkClock::sharedNetworkClock().now();
  auto chat = std::make_shared<GroupChat>();
  chat->messageType = foundation::kTypeAnnouncement;
  chat->chatroomId = static_cast<int>(*roomInfo_->groupId);
  chat->sender = LoginManager::instance().loginAccountName();
  chat->show = 1;
  chat->time = now;
  chat->server_time = now;
  chat->tr_time = now;
  chat->tr_id = 1;
  chat->sendStatus = kBurnNoticeType;
  chat->readCount = 1;
  chat->receivedMemeber = QStringLiteral("");
  chat->setText(MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("value"), *seconds}}));
  chat->dueDate = now + kBurnNoticeLifeSeconds;
  // Stored off the GUI thread; the hub's next batch brings it to the view.
  burnQueue()->async([chat] {
    if (!chat->create()) {
      DLogWarn("group view: the lifetime notice could not be stored");
      return;
    }
    MessageHooks::autoDelete_AddDuedateMessage(chat);
    IMManager::instance().pushMessageIncommingInQueue(std::static_pointer_cast<MessageProtocol>(chat));
  });
}

void GroupIMViewController::onHeadViewDeleteTimeButton() {
  if (!roomInfo_) return;
  const qint64 seconds = autoDeleteSeconds();
  if (seconds == kKeptForever) return;
  // The group's lifetime is changed in its settings; only a member who may not is told why.
  if (seconds == roomInfo_->sendToDeleteTime.value_or(0) && !isAdmin()) showAlert(foundation::localized(kAdminOnlyKey));
}
