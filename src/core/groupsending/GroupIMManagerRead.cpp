// Group read receipts: the topic, receiver and read mode of a group the user read up to a moment,
// handed to the read area of the signed-in account's web servicer, which keeps the latest receipt
// per topic and uploads them on its timer.
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/IMManager.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"

namespace {

constexpr qint64 kAnonymousGroup = 1;

}  // namespace

void GroupIMManager::sendReadTimeToGroup(const GroupInfoPtr& group) {
  sendReadTimeToGroup(group, platform::NetworkClock::sharedNetworkClock().now());
}

void GroupIMManager::sendReadTimeToGroup(const GroupInfoPtr& group, std::optional<double> date) {
  internalQueue_->async([group, date] {
    if (!group) {
      DLogWarn("Group IM Manager sendReadTimeToSender group nil");
      return;
    }
    // Read here, the group's desktop notification has nothing more to tell.
    if (IMManager* hub = IMManager::existing())
      hub->withdrawChatNotification(LoginManager::instance().loginAccountName(), group->getServerChatroomFormat());
    const QString receiver = createReceiverStringByGroup(group);
    if (receiver.isEmpty()) return;
    // A group the user left hears nothing more of the user.
    if (group->isNotJoinGroup()) return;
    const int mode = group->getMemberCount() >= kSilentReadMembers ? kReadModeSilent : kReadModeNormal;
    const double moment = date.value_or(platform::NetworkClock::sharedNetworkClock().now());
    const QString topic = (group->type == kAnonymousGroup ? QStringLiteral("anonymous/%1/MessageBox")
                                                          : QStringLiteral("chatroom/%1/MessageBox"))
                              .arg(static_cast<quint64>(group->groupId.value_or(0)));
    const QString account = LoginManager::instance().loginAccountName();
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
    if (!web) return;
    const auto area = engine::ReadArea::of(*web);
    if (!area) return;
    area->sendReadToTopic(topic, moment, receiver, mode);
  });
}

void GroupIMManager::sendBurnTimeToGroup(const GroupInfoPtr& /*group*/) {}
