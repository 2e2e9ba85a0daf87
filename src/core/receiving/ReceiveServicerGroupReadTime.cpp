// DNMRIMMessageReceiveServicer, processGroupMessage_: how far group members have read, the
// read-to-delete countdowns that starts, reads made on the account's other devices and the due
// dates of received group messages.
#include <QJsonObject>
#include <QString>
#include <optional>

#include "core/database/MessageHooks.h"
#include "core/engine/GroupRead.h"
#include "core/engine/IMManager.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/foundation/MessageKinds.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/receiving/ReceivePageChecks.h"
#include "core/receiving/ReceiveServicerControlSupport.h"
#include "core/rooms/AlbumMedia.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/NetworkClock.h"

namespace {

// Applies read times to a group's stored messages and works out when a received message is due for
// deletion. The three read handlers first reject unusable arguments, then do their database work
// inside inAccountTransaction, and notify the views only when the servicer wants UI updates. The
// due-date methods instead run on the connection their caller passes in, so they can be part of a
// transaction that is already open. Read times and due dates are in seconds, while the server time
// and the sender's cap arrive in milliseconds.
constexpr const char* kReadTimeFailLog = "Group IMManager processRceiveReadTime fail";
constexpr const char* kBurnFailLog = "Group IMManager processBurnMsgRceiveReadTime fail";

using foundation::kTypeConference;

// A conference call is gone ten minutes after it was placed.
constexpr double kConferenceCallLifetime = 600;

using receiving::isGivenTime;

double networkNow() {
  return platform::NetworkClock::sharedNetworkClock().networkDate();
}

// Keeps one member's read time for the group through an insert-or-replace; shared by the plain
// read handler and the read-count sync.
bool storeReadTime(qint64 groupId, const QString& name, double readTime, database::Connection& db) {
  UserReadTime member;
  member.account_name = name;
  member.read_time = readTime;
  return member.inserOrReplaceNeedUpdateToGroupID(groupId, db);
}

}  // namespace

void DNMRIMMessageReceiveServicer::processGroupMessage_processRceiveReadTime(double readTime, const QString& sender,
                                                                             qint64 groupId) {
  // Group id 0 counts as no group, so nothing is written under it.
  if (!isGivenTime(readTime) || sender.isEmpty() || groupId == 0) {
    DLogInfo(kReadTimeFailLog);
    return;
  }
  receiving::inAccountTransaction(
      *this, [readTime, sender, groupId](DNMRIMMessageReceiveServicer& self, database::Connection& db) {
        storeReadTime(groupId, sender, readTime, db);
        if (self.needUIUpdate()) IMManager::instance().postGroupReadUpdate(groupId);
      });
}

// Starts the countdown of read-to-delete messages that the given read time covers. Unlike the
// other two handlers it stores no member read time; it only works on the rows the query returns.
void DNMRIMMessageReceiveServicer::processGroupMessage_processBurnMsgRceiveReadTime(double readTime, qint64 groupId,
                                                                                    const QString& anonyousName) {
  if (!isGivenTime(readTime) || groupId == 0 || anonyousName.isEmpty()) {
    DLogInfo(kBurnFailLog);
    return;
  }
  receiving::inAccountTransaction(
      *this, [readTime, groupId, anonyousName](DNMRIMMessageReceiveServicer& self, database::Connection& db) {
        const QList<GroupChatPtr> rows =
            GroupChat::userUnreadBurnMsgByTime(readTime, static_cast<int>(groupId), anonyousName, db);
        const bool needUIUpdate = self.needUIUpdate();
        for (const GroupChatPtr& row : rows) {
          // A row still being sent starts its countdown at a later read.
          if (row->readToDeleteTime.value_or(0) != 0 && !row->checkIsSending()) {
            // The countdown is based on the read time passed in, not on the moment this step
            // happens to run.
            receiving::startBurnCountdown(row, readTime, db);
          }
          // Sent for each row found, including those whose countdown was not started above.
          if (needUIUpdate) MessageHooks::pushMessageNeedUpdateInQueue(row);
        }
      });
}

// Brings this device in line with a read made under the given name: that name's read time is
// stored, then the read counts of messages and album items are updated up to the same time. All
// three writes share one transaction. Unlike the other handlers, it returns without a log line on
// unusable arguments.
void DNMRIMMessageReceiveServicer::processGroupMessage_syncReadCountByTime(double readTime, qint64 groupId,
                                                                           bool notifyUpdate,
                                                                           const QString& anonyousName) {
  if (!isGivenTime(readTime) || groupId == 0 || anonyousName.isEmpty()) return;
  receiving::inAccountTransaction(*this, [readTime, groupId, notifyUpdate, anonyousName](
                                             DNMRIMMessageReceiveServicer& self, database::Connection& db) {
    storeReadTime(groupId, anonyousName, readTime, db);
    GroupChat::updateMsgReadCountByTime(readTime, static_cast<int>(groupId), anonyousName, false, db);
    AlbumMedia::updateMsgReadCountByTime(readTime, anonyousName, static_cast<int>(groupId), true, db);
    // Both the caller and the servicer must want the notice; one general read update is posted
    // instead of one per row.
    if (notifyUpdate && self.needUIUpdate()) MessageHooks::postMessageReadUpdate();
  });
}

double DNMRIMMessageReceiveServicer::processGroupMessage_duedateWithMessage(const QJsonObject& payloadDic,
                                                                            std::optional<qint64> serverTime,
                                                                            std::optional<qint64> groupId,
                                                                            database::Connection& db) {
  return processGroupMessage_duedateWithKindAndCap(
      foundation::integerExistForKey(payloadDic, QStringLiteral("type")),
      foundation::integerExistForKey(payloadDic, QStringLiteral("duedate")), serverTime, groupId, db);
}

// Takes the shortest lifetime that applies, adds it to the server time, then lets the sender's cap
// pull the result earlier. With an account lifetime of 604800 s, a group lifetime of 86400 s and
// server time 1700000000000 ms, the due date is 1700000000 + 86400 = 1700086400. A cap of
// 1700050000999 ms becomes 1700050000 and wins.
double DNMRIMMessageReceiveServicer::processGroupMessage_duedateWithKindAndCap(std::optional<qint64> kind,
                                                                               std::optional<qint64> cap,
                                                                               std::optional<qint64> serverTime,
                                                                               std::optional<qint64> groupId,
                                                                               database::Connection& db) {
  const GroupInfoPtr group = getGroupInfoFromCacheOrDB(groupId, db);
  receiving::PageChecks* const page = pageChecks();
  // While a page is being processed its shared value is used, which spares a settings lookup for
  // each row.
  double lifetime = static_cast<double>(
      page ? page->autoDeleteTime() : AccountPreferenceManager::instance().getAutoDeleteTimeByAccountName(userName()));
  const double groupLifetime = group ? static_cast<double>(group->msgDeleteTime.value_or(0)) : 0;
  // A group value of 0 means the group sets no limit; any other value can only shorten the
  // lifetime, never extend it. The send-to-delete time below follows the same rule.
  if (groupLifetime != 0 && groupLifetime < lifetime) lifetime = groupLifetime;
  const double sendLifetime = group ? static_cast<double>(group->sendToDeleteTime.value_or(0)) : 0;
  if (sendLifetime != 0 && sendLifetime < lifetime) lifetime = sendLifetime;
  // An absent kind compares unequal to the conference kind, so such a message keeps the lifetime
  // found so far.
  if (kind == kTypeConference && kConferenceCallLifetime < lifetime) {
    lifetime = kConferenceCallLifetime;
  }
  const double serverSeconds = static_cast<double>(serverTime.value_or(0)) / 1000.0;
  // Without a server time, or with 0, the lifetime counts from the network clock's current time.
  double due = serverSeconds != 0 ? serverSeconds + lifetime : networkNow() + lifetime;
  // The sender's cap, in whole seconds.
  bool capped = false;
  if (cap) {
    // The division is done on integers before the conversion, so a part of a second is dropped and
    // the cap never lands later than the sender gave it.
    const double capSeconds = static_cast<double>(*cap / 1000);
    if (capSeconds < due) {
      due = capSeconds;
      capped = true;
    }
  }
  // A page's rows share their lifetime: there only a row's own cap is worth a line.
  if (!page || capped) DLogInfo("processGroupMessage_duedateWithMessage min %f, %@", due, groupId.value_or(0));
  return due;
}
