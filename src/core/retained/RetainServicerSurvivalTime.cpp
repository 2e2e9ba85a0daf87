// DNMRIMRetainMessageServicer, groupTopic_: a group's new message survival time applied to the
// messages stored already, and the chat-room clear job of delete sync.
#include <QVariantMap>

#include "core/database/Connection.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/database/MessageHooks.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/retained/RetainServicerSupport.h"
#include "platform/NetworkClock.h"

using namespace retained;

namespace {

constexpr int kUpdateTypeRemoved = 2;  // MSG_UPDATE_TYPE: hidden or deleted

}  // namespace

void DNMRIMRetainMessageServicer::groupTopic_updateGroupDBMessage(std::optional<qint64> groupId,
                                                                  std::optional<qint64> seconds) {
  if (!groupId) return;
  const qint32 survival = static_cast<qint32>(seconds.value_or(0));
  const double now = platform::NetworkClock::sharedNetworkClock().networkDate();
  const double cutOff = now - survival;
  const QString account = userName();
  QList<GroupChatPtr> removed;
  if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
    queue->inTransaction([&](database::Connection& db, bool&) {
      GroupInfo group;
      group.groupId = groupId;
      removed = group.updateDeleteTime(cutOff, survival, db, account);
    });
  } else {
    DLogWarn("%s: no database for the account", "groupTopic_updateGroupDBMessage");
  }
  // Open chats drop the cleared rows; told only once the transaction is in.
  for (const GroupChatPtr& chat : removed) MessageHooks::postMessageUpdateNotification(chat, kUpdateTypeRemoved);
  // The service clears the room everywhere up to the same cut-off, as a moment in milliseconds;
  // a change to never keeps the never mark, which the delete-sync queue drops without a request.
  const QVariantList infos{QVariantMap{{key::kChatroomName, *groupId}, {key::kIsGroup, true}}};
  const qint64 clientTimeMs =
      survival >= kNeverSurvivalSeconds ? kNeverSurvivalSeconds * 1000 : static_cast<qint64>(cutOff * 1000.0);
  if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account)) {
    web->syncDelete_addSetJobWithChatroomInfos(infos, clientTimeMs);
  } else {
    DNMRIMWebServicer::syncDelete_createChatroomInfoJob(infos, clientTimeMs, account);
  }
}
