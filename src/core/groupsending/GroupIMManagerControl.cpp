// Control messages about group messages that already exist: the deletion of messages for
// everyone (an own deletion, or an admin's of any member's messages) and the new text of an
// edited message. A deletion goes out as a stored delete-sync job, so one made offline still
// reaches the group later. An edit travels on a copy and changes the stored row only once the
// service confirmed it, so the user never sees a text the members did not get; a control that
// could not be handed over is reported as failed and changes nothing.
#include <QJsonArray>
#include <QJsonObject>

#include "core/crypto/HashKey.h"
#include "core/database/records/UnFinishedControl.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/groups/GroupChat.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/sending/SendControl.h"
#include "core/session/LoginManager.h"
#include "platform/Format.h"

namespace {

constexpr qint64 kAnonymousGroup = 1;

sendcontrol::ConfirmWait editConfirmWait;

bool isAnonymous(const GroupIMManager::GroupInfoPtr& group) {
  return group && group->type == kAnonymousGroup;
}

// The account's name in the group: its anonymous name in an anonymous group (null when it has none).
QString ownNameIn(const GroupIMManager::GroupInfoPtr& group) {
  if (isAnonymous(group)) return group->anonymous_name.isEmpty() ? QString() : group->anonymous_name;
  return LoginManager::instance().loginAccountName();
}

QString messageBoxTopic(const GroupIMManager::GroupInfoPtr& group) {
  return platform::stringWithFormat(isAnonymous(group) ? "anonymous/%lu/MessageBox" : "chatroom/%lu/MessageBox",
                                    static_cast<unsigned long>(group->groupId.value_or(0)));
}

}  // namespace

// ---- delete for everyone ----

QString GroupIMManager::deleteMsgsStringFormMessages(const QList<std::shared_ptr<MessageProtocol>>& rows,
                                                     const QString& ownName, bool isAdminDelete) {
  QJsonArray list;
  for (const std::shared_ptr<MessageProtocol>& row : rows) {
    if (!row) continue;
    if (!isAdminDelete && (ownName.isEmpty() || row->sender != ownName)) continue;
    // Members hold a message under the id and time its author's envelope carried: a received row
    // keeps them in tr_id and tr_time, a row written here (and an album photo) is its own.
    const auto groupRow = std::dynamic_pointer_cast<GroupChat>(row);
    const bool received = groupRow && groupRow->tr_id.has_value();
    list.append(sendcontrol::deleteElement(received ? *groupRow->tr_id : row->chatId().value_or(0),
                                           (received ? groupRow->tr_time : row->time).value_or(0),
                                           row->fromDevice.value_or(0), *row));
  }
  return MiscUtil::ObjToString(list);
}

void GroupIMManager::sendDeleteMessages(const QList<std::shared_ptr<MessageProtocol>>& rows, const GroupInfoPtr& group,
                                        ControlCompletion completion) {
  sendDeleteMessages(rows, group, false, std::move(completion));
}

void GroupIMManager::sendDeleteMessages(const QList<std::shared_ptr<MessageProtocol>>& rows, const GroupInfoPtr& group,
                                        bool isAdminDelete, ControlCompletion completion) {
  internalQueue_->async([rows, group, isAdminDelete, completion] {
    const auto finish = [&completion](bool stored) {
      if (completion) completion(stored);
    };
    if (rows.isEmpty() || !group || !group->groupId) {
      DLogWarn("%s -- messages.count:%lu -- receiver: %@", "sendDeleteMessages",
               static_cast<unsigned long>(rows.size()),
               group && group->groupId ? QString::number(*group->groupId) : QString());
      finish(false);
      return;
    }
    const QString ownName = ownNameIn(group);
    if (ownName.isEmpty()) {
      DLogWarn("sendDeleteMessages: no own name in group %@", QString::number(*group->groupId));
      finish(false);
      return;
    }
    const QString deleteMsgs = deleteMsgsStringFormMessages(rows, ownName, isAdminDelete);
    if (deleteMsgs.isEmpty() || deleteMsgs == QStringLiteral("[]")) {
      finish(false);
      return;
    }
    const QString account = LoginManager::instance().loginAccountName();
    const QJsonObject envelope =
        sendcontrol::deleteForAllEnvelope(ownName, deleteMsgs, createReceiverStringByGroup(group), isAdminDelete);

    // The group's message box reaches every member, the account's other devices included; the
    // stored job goes out until the service takes it.
    const QString topic = messageBoxTopic(group);
    const std::shared_ptr<UnFinishedControl> job = sendcontrol::storeDeleteForAllJob(envelope, topic, account);
    if (!job) DLogWarn("sendDeleteMessages: the delete job for %@ could not be stored", topic);
    finish(job != nullptr);
  });
}

// ---- edit ----

void GroupIMManager::setEditConfirmWaitForTesting(std::optional<double> seconds) {
  editConfirmWait.set(seconds);
}

void GroupIMManager::sendEditMessage(const GroupChatPtr& row, const GroupInfoPtr& group, const QString& newContent,
                                     ControlCompletion completion) {
  auto outcome = std::make_shared<sendcontrol::ControlOutcome>();
  outcome->completion = std::move(completion);
  internalQueue_->async([this, row, group, newContent, outcome] {
    const auto fail = [&](const char* reason) {
      DLogWarn("group edit of message %d not published: %s", row ? row->chatId().value_or(0) : 0, reason);
      outcome->report(false);
    };
    if (!row || !row->chatId()) return fail("no stored row");
    // The group as stored now: one left or closed since takes no edits.
    const GroupInfoPtr stored = group ? getGroupInfoFromCacheOrDB(group->groupId) : nullptr;
    if (!stored || !stored->groupId || row->groupID() != stored->groupId) return fail("no group");
    // Only the author edits; anyone else's attempt is ignored without a message.
    const QString ownName = ownNameIn(stored);
    if (ownName.isEmpty() || row->sender != ownName) {
      outcome->report(false);
      return;
    }
    if (row->checkChatIsExpired()) return fail("the message is expired");

    // The edit travels on a copy; the row itself changes once the service has it.
    const GroupChatPtr edited = sendcontrol::editedCopy(*row, newContent);

    const QString payload = messageSendPreProcess(edited);
    if (payload.isNull()) return fail("no payload");
    const QString account = LoginManager::instance().loginAccountName();
    const QString contentKey = createHashContentKey(account, stored->groupId);
    // Both cipher codes use the same cipher and differ only in the key.
    const QString hashContent = HashKey::encodeStr(payload, getGroupEncryptKey(stored), contentKey, kHashTypeTableKey);
    if (hashContent.isEmpty()) return fail("not encrypted");
    const QString envelope = MiscUtil::dictionaryToString(
        singleEnvelope(edited, stored, hashContent, getHashType(stored), contentKey, QString(), true, std::nullopt));
    if (envelope.isNull()) return fail("no envelope");
    const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account);
    if (!web) return fail("no web servicer");

    web->message_sendGroupMessageByJsonString(envelope, stored, [this, row, edited, outcome](int) {
      // Confirmed, even after the wait ran out: the members have the text, so the row shows it.
      internalQueue_->async([row, edited, outcome] {
        sendcontrol::applyConfirmedEdit(*row, *edited);
        outcome->report(true);
      });
    });
    const qint64 chatId = *row->chatId();
    internalQueue_->after(editConfirmWait.get(),
                          [outcome, chatId] { sendcontrol::reportUnconfirmed(*outcome, "group edit", chatId); });
  });
}
