// The group-wide settings of the service: delete time, permission bits, join token, and making
// members and bots admins with the local corrections of their entries.
#include <QJsonArray>
#include <QPointer>

#include "core/anongroup/AnonymousGroupAddModel.h"
#include "core/anongroup/AnonymousGroupSupport.h"
#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/ProfileCalls.h"
#include "core/api/calls/TagCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/groupmanage/GroupMemberList.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"

namespace {

using Self = QPointer<AnonymousGroupAddModel>;

const QString kNeedSelectContactKey = QStringLiteral("msg_need_select_contact");
const QString kTooManyAdminsKey = QStringLiteral("The number of admins in this group has exceeded the limit.");
const QString kOnlyManagersKey = QStringLiteral("Only group admin and creator have permissions");

// Read from the reply on the queue it came on, then copied to the GUI thread, so the handlers
// never touch the reply itself.
struct Outcome {
  std::optional<platform::Error> error;
  std::optional<qint64> status;
  QString token;  // "data"."token" of a join-token reply
};

// Adapts a handler to the API's completion type and moves it to the GUI thread, where handlers may
// check the weak reference and change the record. The token is looked up in every reply and stays
// null where there is none or it is not a text.
api::DataCompletion onMain(std::function<void(const Outcome&)> handle) {
  return [handle](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
    const QJsonValue token = data.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("token"));
    const Outcome outcome{error, anongroup::statusOf(data), token.isString() ? token.toString() : QString()};
    platform::DispatchQueue::main()->async([handle, outcome] { handle(outcome); });
  };
}

// A transport error takes precedence; otherwise the bare status number is handed on, 0 when the
// reply had none. It uses the model without a check, so callers test the weak reference first.
void showFailure(const Self& self, const Outcome& outcome) {
  if (outcome.error)
    self->showErrorWithErrorObject(*outcome.error);
  else
    self->showErrorWithErrorObject(QVariant::fromValue(outcome.status.value_or(0)));
}

// The group and the account a group-wide setting needs; none when one of them is missing.
struct Target {
  // Holds the record the request was made for, so the reply changes that one even if the model's
  // groupInfo has been replaced in the meantime.
  GroupInfoPtr group;
  qint64 groupId = 0;
  anongroup::Session session;
  // Passed along with the requests, since one call serves both anonymous and ordinary groups.
  bool anonymous = false;
};
// Reads the session once, so the request and the later database write use the same account. A
// group without a type counts as ordinary; only type 1 is anonymous.
std::optional<Target> targetOf(const GroupInfoPtr& group) {
  const anongroup::Session session = anongroup::currentSession();
  if (!group || !group->groupId || session.userId <= 0 || session.token.isEmpty()) return std::nullopt;
  return Target{group, *group->groupId, session, group->type.value_or(0) == 1};
}

// Removes one leading "@" at most: "@helper" becomes "helper", and "helper" stays as it is, so
// applying it twice does no harm.
QString withoutAt(const QString& botName) {
  return botName.startsWith(QLatin1Char('@')) ? botName.mid(1) : botName;
}

}  // namespace

// The service takes milliseconds, the record and the row keep seconds: 3600 is sent as 3600000 and
// stored as 3600, and -1 is sent as -1000. The product is formed in unsigned arithmetic, where a
// huge value wraps around instead of being undefined behaviour.
void AnonymousGroupAddModel::writeMessageSurvivalTime(std::optional<qint64> seconds) {
  const auto target = targetOf(groupInfo);
  if (!target || !seconds) return;
  const qint64 value = *seconds;
  Self self(this);
  api::GroupCalls::instance().setMessageSurvivalTimeWithUserId(
      target->session.userId, target->groupId, static_cast<qint64>(static_cast<quint64>(value) * 1000),
      target->session.token, target->anonymous, onMain([self, target = *target, value](const Outcome& outcome) {
        if (!self) return;
        // A reply without a status compares unequal to 1 as well, so it counts as a failure.
        if (outcome.error || outcome.status != 1) {
          showFailure(self, outcome);
          return;
        }
        target.group->sendToDeleteTime = value;
        // A copy, because the write runs on another thread while the GUI thread may go on changing
        // the live record.
        const auto row = std::make_shared<GroupInfo>(*target.group);
        const QString account = target.session.accountName;
        // The row and the group's messages are handled one after the other away from the GUI
        // thread, and the success callback is posted only after both calls have returned. An owner
        // that redraws in the callback thus finds the stored state up to date.
        platform::DispatchQueue::global()->async([self, row, account, groupId = target.groupId, value] {
          anongroup::writeInDatabaseNow(account,
                                        [row](database::Connection& db) { row->updateSendToDeleteTimeWithDB(db); });
          anongroup::redateGroupMessages(account, groupId, value);
          platform::DispatchQueue::main()->async([self] {
            if (self && self->editMessageSurvivalTimeSuccess) self->editMessageSurvivalTimeSuccess();
          });
        });
      }));
}

// Replaces the whole set of bits, so a caller that wants to switch one bit must pass the others
// along: opening the QR code invitation on level 8 means sending 24.
void AnonymousGroupAddModel::writeAdminLevel(std::optional<qint64> adminLevel) {
  const auto target = targetOf(groupInfo);
  if (!target || !adminLevel) return;
  const qint64 level = *adminLevel;
  Self self(this);
  api::GroupCalls::instance().setMemberAdminLevelWithUserId(
      target->session.userId, target->groupId, level, target->session.token, target->anonymous,
      onMain([self, target = *target, level](const Outcome& outcome) {
        if (!self) return;
        if (outcome.error || outcome.status != 1) {
          showFailure(self, outcome);
        } else {
          // Changed before the callback at the end, so an owner that redraws there already reads
          // the new level, through qrCodeInvite() for example. After a failure it reads the old
          // level, and its switches go back.
          target.group->member_admin_level = level;
          anongroup::reloadGroup(target.session.accountName, target.group);
        }
        // The owner redraws its switches from the record, changed or not.
        if (self->updateAdminLevel) self->updateAdminLevel();
      }));
}

// Asks the service for a new join token and keeps it in the record and the row. Invitation links
// made after the reply carry the new token, as getGroupLinkWithCallback reads it from the record
// each time.
void AnonymousGroupAddModel::doUpdateQRcodeLink() {
  const auto target = targetOf(groupInfo);
  if (!target) return;
  Self self(this);
  api::ProfileCalls::instance().updateJoinGroupQRCodeToken(
      target->session.userIdText(), target->session.token, target->groupId, target->anonymous,
      onMain([self, target = *target](const Outcome& outcome) {
        if (!self) return;
        // A success status without a token is not accepted: the record keeps the token it had
        // instead of losing its link.
        if (outcome.error || outcome.status != 1 || outcome.token.isEmpty()) {
          showFailure(self, outcome);
          return;
        }
        target.group->qrCodeToken = outcome.token;
        // The database write gets its own copy and never reads the live record from another
        // thread.
        const auto row = std::make_shared<GroupInfo>(*target.group);
        anongroup::writeInDatabase(target.session.accountName,
                                   [row](database::Connection& db) { row->updateQRCodeTokenWithDB(db); });
      }));
}

// Bots and members go out in separate requests that succeed or fail on their own. With two bots
// and three members chosen there are two requests, and the completion runs twice, once or not at
// all.
void AnonymousGroupAddModel::setAdmins(const QList<ContactPtr>& contacts, Completion completion) {
  if (contacts.isEmpty()) {
    showError(foundation::localized(kNeedSelectContactKey));
    return;
  }
  const auto target = targetOf(groupInfo);
  if (!target) return;
  QStringList bots;
  QVariantList members;
  // Null entries are skipped, and so is a person without a user id, since the request for members
  // identifies them by that id alone.
  for (const ContactPtr& contact : contacts) {
    if (!contact) continue;
    if (contact->isBotAccount())
      bots << contact->accountName;
    else if (contact->userId)
      members << QVariant::fromValue(*contact->userId);
  }
  Self self(this);
  // Each successful reply corrects the local entries and completes once.
  auto handle = [self, completion](const Outcome& outcome, const std::function<void()>& correct) {
    if (!self) return;
    // The two statuses with their own texts are tested before the transport error, so a reply that
    // carries both still gives the specific explanation.
    if (outcome.status == anongroup::kStatusTooManyAdmins) {
      self->showError(foundation::localized(kTooManyAdminsKey));
    } else if (outcome.status == anongroup::kStatusNoPermission) {
      self->showError(foundation::localized(kOnlyManagersKey));
    } else if (outcome.error || outcome.status != 1) {
      showFailure(self, outcome);
    } else {
      // Comes before the completion, so the owner finds the new positions in the lists when it
      // redraws. The corrections use the model without another check, which holds because it was
      // tested just above on the same thread.
      correct();
      if (completion) completion(true);
    }
  };
  if (!bots.isEmpty()) {
    // The request gets the account names as they are, the local correction the names without "@".
    QStringList names;
    for (const QString& bot : bots) names << withoutAt(bot);
    api::TagCalls::instance().changeBotPosition(
        target->session.userIdText(), target->session.token, target->session.accountName, bots, target->groupId,
        anongroup::kAdminPosition, onMain([self, handle, names](const Outcome& outcome) {
          handle(outcome, [self, names] {
            for (const QString& name : names) self->updateLocaGroupInfoWithlBotName(name, anongroup::kAdminPosition);
          });
        }));
  }
  if (!members.isEmpty()) {
    api::GroupCalls::instance().changeUser(
        members, anongroup::kAdminPosition, target->groupId, target->session.userId, target->session.token,
        target->anonymous, onMain([self, handle, members](const Outcome& outcome) {
          handle(outcome, [self, members] {
            for (const QVariant& id : members)
              self->updateLocaGroupInfoWithlUser(id.toLongLong(), anongroup::kAdminPosition);
          });
        }));
  }
}

void AnonymousGroupAddModel::updateLocaGroupInfoWithlBotName(const QString& botName, qint64 position) {
  // Acts on the group the model holds at the moment of the call.
  if (!groupInfo) return;
  // Entries of the bot list name their bot without the "@" of its account name.
  groupmembers::storeBotIds(
      groupInfo, groupmembers::withBotPosition(groupInfo->bot_ids, withoutAt(botName), static_cast<int>(position)));
  // Both are emptied along with the change, so a later reader cannot pick up the bot's old
  // position from them.
  groupInfo->memberListDict.reset();
  groupInfo->memberContactArray.reset();
}

void AnonymousGroupAddModel::updateLocaGroupInfoWithlUser(qint64 userId, qint64 position) {
  if (!groupInfo) return;
  // The list is rebuilt with this user's entry at the new position and then stored as a whole.
  groupmembers::storeMemberList(groupInfo,
                                groupmembers::withPosition(groupInfo->memberList, userId, static_cast<int>(position)));
}
