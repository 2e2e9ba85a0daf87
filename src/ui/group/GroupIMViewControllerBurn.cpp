// Self-destruct mode of the group chat view: the flame button, the lifetime stored on the group
// (the menu and the notice row of each change are the chat base's), and the header's auto-delete
// item.
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupSource.h"

namespace {

const QString kAdminOnlyKey = QStringLiteral("Only group admin and creator have permissions");

// One queue for the lifetime's writes and notices, so two quick changes are stored in order.
const platform::DispatchQueue::Ptr& burnQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.GroupView.Burn"));
  return queue;
}

}  // namespace

void GroupIMViewController::onBurnTimeSetButton() {
  if (!speakLimits_->canSpeak()) {
    speakLimits_->showlimitSpeakingToast();
    return;
  }
  createBurnTimeSetMenu();
}

void GroupIMViewController::setBurnMode(bool on) {
  burnMode_ = on;
  // The two modes exclude each other.
  if (on) chatschedule::leave(*this);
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

// The lifetime's notice row is stored on the same queue, after the lifetime.
std::shared_ptr<platform::DispatchQueue> GroupSource::composeBurnQueue() {
  return burnQueue();
}

void GroupIMViewController::onHeadViewDeleteTimeButton() {
  if (!roomInfo_) return;
  const qint64 seconds = autoDeleteSeconds();
  if (seconds == kKeptForever) return;
  // The group's lifetime is changed in its settings; only a member who may not is told why.
  if (seconds == roomInfo_->sendToDeleteTime.value_or(0) && !isAdmin()) showAlert(foundation::localized(kAdminOnlyKey));
}
