// Inviting contacts and bots to a group and removing members. People are invited in one call that
// carries the group's current key wrapped with a public key the service hands out for that call, so
// that the service can give the key to the new members; bots are invited one by one. An invitation
// finishes once: at its first failure or when everybody was added; answers after that only count.
#include <QJsonArray>
#include <mutex>

#include "core/api/calls/ChatroomCalls.h"
#include "core/api/calls/GroupCalls.h"
#include "core/api/calls/TagCalls.h"
#include "core/foundation/DictionaryUtil.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/groupsending/GroupMembershipSupport.h"
#include "core/retained/RetainServicerSupport.h"
#include "core/rooms/Contact.h"

using namespace groupmembership;

namespace {

constexpr qint64 kAnonymousGroup = 1;
const QString kPublicKey = QStringLiteral("publicKey");
const QString kRequestId = QStringLiteral("requestId");
const QJsonValue kNone(QJsonValue::Undefined);

// Guards each later *group->groupId in this file: a null pointer and a group without an id are
// refused alike, before any service call is built.
bool usable(const GroupIMManager::GroupInfoPtr& group) {
  return group && group->groupId.has_value();
}

// Calls back on the thread it is called from and accepts an empty completion. The default value is
// Undefined rather than JSON null, so a receiver can tell "no value handed over" from a null in a
// reply.
void complete(const GroupIMManager::MembershipCompletion& completion, qint64 code, const QJsonValue& value = kNone) {
  if (completion) completion(code, value);
}

// Leaves out null contacts, so the result can be shorter than the input. kickUser builds its
// member list with it too.
QList<api::Invitee> inviteesOf(const QList<GroupIMManager::ContactPtr>& contacts) {
  QList<api::Invitee> invitees;
  for (const auto& contact : contacts)
    if (contact) invitees << api::Invitee(contact);
  return invitees;
}

// One invitation's count of answers, shared by the answers of its calls, which may come at the
// same time.
struct InvitationTally {
  // Guards the counters and flags below. total is the exception: it is set before the first call
  // goes out and not changed afterwards, so the answer lambda may read it without the lock.
  std::mutex mutex;
  qsizetype total = 0;
  qsizetype successCount = 0;
  bool failed = false;
  // Holds the code of the latest failure; the start value does not reach the caller, because an
  // invitation that finishes without a failure reports kMembershipSuccess.
  qint64 lastCode = 1;
  bool finished = false;
};

}  // namespace

// Splits the contacts into one addUsers call and one addBot call per bot, and folds their answers
// into a single completion. Example: three people and two bots give a total of 5; each bot answers
// for 1 and the people's call for 3, so three successful answers reach 5 and finish it. The
// completion runs on the internal queue in every case.
void GroupIMManager::inviteUser(const QList<ContactPtr>& contacts, const GroupInfoPtr& group,
                                MembershipCompletion completion) {
  internalQueue_->async([this, contacts, group, completion] {
    if (contacts.isEmpty() || !usable(group)) {
      // Nothing would ever answer: nobody to invite counts as a failure of the invitation.
      DLogWarn("inviteUser: %lu contacts, group %@", static_cast<unsigned long>(contacts.size()),
               usable(group) ? QString::number(*group->groupId) : QString());
      complete(completion, kMembershipLocalFailure);
      return;
    }
    auto tally = std::make_shared<InvitationTally>();
    // Set before any call starts, so an early answer cannot mistake a partial count for the whole.
    tally->total = contacts.size();
    QList<ContactPtr> bots;
    QList<ContactPtr> people;
    // A null entry goes to the people. It still counts in total and in the people's count, so the
    // sum can reach total although inviteesOf leaves the entry out of the call.
    for (const ContactPtr& contact : contacts) (contact && contact->isBotAccount() ? bots : people) << contact;

    // Takes the number of contacts the answer stands for, since one answer covers all people but
    // just one bot. The tally is held by shared pointer because the answers arrive after
    // inviteUser's block has ended.
    const auto answer = [this, tally, group, completion](qint64 result, qsizetype count) {
      qsizetype successCount = 0;
      bool failed = false;
      qint64 lastCode = 1;
      {
        std::lock_guard lock(tally->mutex);
        if (result == kMembershipSuccess)
          tally->successCount += count;
        else {
          tally->failed = true;
          tally->lastCode = result;
        }
        // Lets through the first failure, or the success that completes the total, once. With a
        // total of 5, two bot successes (2 of 5) return here; a failed people's call then passes
        // at once, and a later answer stops on finished.
        if (tally->finished || !(tally->failed || tally->successCount >= tally->total)) return;
        // Set under the same lock as the test above, so of two answers arriving together one alone
        // goes on to the completion. The values are copied out here so that the reload and the
        // callback run without holding the mutex.
        tally->finished = true;
        successCount = tally->successCount;
        failed = tally->failed;
        lastCode = tally->lastCode;
      }
      // Also runs after a failure if some contacts were added before it: in the example above the
      // two bots are already members, so the list has to be fetched again.
      if (successCount > 0) reloadGroupMembers(group);
      const qint64 code = successCount >= tally->total ? kMembershipSuccess : lastCode;
      // The answers come on whatever thread their call uses; this hop gives the caller the same
      // queue as the early failure above.
      internalQueue_->async([completion, successCount, failed, code] {
        DLogInfo("inviteUser callback successCount:%d hasFailed:%d", static_cast<int>(successCount),
                 static_cast<int>(failed));
        complete(completion, code);
      });
    };
    // addBot answers local failures through the same completion, so a bot that cannot be invited
    // still moves the tally and the invitation does not hang.
    for (const ContactPtr& bot : bots)
      addBot(bot, group, [answer](qint64 code, const QJsonValue&) { answer(code, 1); });
    if (!people.isEmpty()) {
      // Taken by value for the lambda, because the single answer of the people's call has to be
      // weighed with the whole list.
      const qsizetype count = people.size();
      addUsers(people, group, [answer, count](qint64 code, const QJsonValue&) { answer(code, count); });
    }
  });
}

// Works in two steps when the group has a key: fetch a public key, wrap the group key with it,
// then invite. A group without a key is invited directly. The completion's thread varies: the
// internal queue for local failures, the main queue when the public key cannot be had, otherwise
// the thread the answer arrives on.
void GroupIMManager::addUsers(const QList<ContactPtr>& contacts, const GroupInfoPtr& group,
                              MembershipCompletion completion) {
  // The key is read from the database, so not on the caller's thread.
  internalQueue_->async([contacts, group, completion] {
    const Session session = loginSession();
    if (!usable(group) || !session.signedIn()) {
      DLogWarn("%s: no group or no signed-in account", "addUsers");
      complete(completion, kMembershipLocalFailure);
      return;
    }
    // Shared by both paths, and captures the session by value because in the second path it runs
    // inside a later reply. A null request id is sent as an invalid QVariant, which marks it as
    // absent.
    const auto invite = [session, contacts, group, completion](std::optional<qint64> keyVer, const QString& wrapped,
                                                               const QString& requestId) {
      api::GroupCalls::instance().inviteUser(
          inviteesOf(contacts), *group->groupId, session.accountName, session.token, keyVer, wrapped,
          requestId.isNull() ? QVariant() : QVariant(requestId),
          [completion](qint64 status, const QJsonValue&) { complete(completion, status); });
    };
    const QString groupKey = group->getGroupEncrypt();
    if (groupKey.isEmpty()) {
      // Key version, wrapped key and request id are left out together, as none of them has a
      // meaning without a group key.
      invite(std::nullopt, QString(), QString());
      return;
    }
    api::GroupCalls::instance().chatroom_getGroupPublicKeyWithUserName(
        session.accountName, session.token,
        [group, groupKey, invite, completion](const api::ReplyData& data, const api::HttpResponse&,
                                              const std::optional<platform::Error>& error) {
          // A transport error and a refusing reply both end as code 0, so the caller does not see
          // the service's own code here; an error's text goes to the log.
          if (error || api::replyStatus(data.json) != kMembershipSuccess) {
            if (error) DLogError("getGroupPublicKey error %@", errorText(*error));
            onMain([completion] { complete(completion, 0); });
            return;
          }
          const QJsonObject reply = data.object();
          const QString wrapped = retained::wrapForService(groupKey, foundation::stringExistForKey(reply, kPublicKey));
          // A missing or unusable public key ends here as a local failure. The invitation is not
          // sent, so nobody joins without having been given the key.
          if (wrapped.isNull()) {
            complete(completion, kMembershipLocalFailure);
            return;
          }
          // The request id comes from the same reply as the public key, so the invitation refers
          // to the key it was wrapped with.
          invite(group->keyVer, wrapped, foundation::stringExistForKey(reply, kRequestId));
        });
  });
}

// Invites a single bot, named by its account name. The local failure is reported on the internal
// queue, the service's result on the thread of its answer.
void GroupIMManager::addBot(const ContactPtr& bot, const GroupInfoPtr& group, MembershipCompletion completion) {
  internalQueue_->async([bot, group, completion] {
    const Session session = loginSession();
    if (!bot || !usable(group) || !session.signedIn()) {
      DLogWarn("%s: no bot, no group or no signed-in account", "addBot");
      complete(completion, kMembershipLocalFailure);
      return;
    }
    api::TagCalls::instance().inviteBotToGroup(
        QString::number(session.userId), session.token, session.accountName, bot->accountName, *group->groupId,
        [completion](const api::ReplyData& data, const api::HttpResponse&,
                     const std::optional<platform::Error>& error) {
          const qint64 status = api::replyStatus(data.json);
          // The status in the reply decides success; for anything else resultOf derives the code
          // from the reply and the error together.
          complete(completion, status == kMembershipSuccess ? kMembershipSuccess : resultOf(data, error));
        });
  });
}

// Takes one of two service calls by group type. In both, the completion runs first and the member
// list is fetched again afterwards whatever the result, so a caller must not expect the refreshed
// list inside its completion.
void GroupIMManager::kickUser(const QList<ContactPtr>& members, const GroupInfoPtr& group,
                              MembershipCompletion completion) {
  internalQueue_->async([members, group, completion] {
    const Session session = loginSession();
    if (!usable(group) || !session.signedIn()) {
      DLogWarn("%s: no group or no signed-in account", "kickUser");
      complete(completion, kMembershipLocalFailure);
      return;
    }
    // A group without a type counts as 0 and so takes the ordinary call below.
    if (group->type.value_or(0) == kAnonymousGroup) {
      QStringList anonymousNames;
      for (const ContactPtr& member : members)
        if (member) anonymousNames << member->accountName;
      // This call wants bare account names instead of invitees, and its completion receives a code
      // without a value; the ordinary call also hands on the reply.
      api::ChatroomCalls::instance().anonymousChatRoom_kickMember(
          session.accountName, session.token, *group->groupId, anonymousNames,
          [group, completion](const api::ReplyData& data, const api::HttpResponse&,
                              const std::optional<platform::Error>& error) {
            complete(completion, resultOf(data, error));
            reloadGroupMembers(group);
          });
      return;
    }
    api::GroupCalls::instance().kickUser(inviteesOf(members), *group->groupId, session.accountName, session.token,
                                         [group, completion](qint64 status, const QJsonValue& reply) {
                                           complete(completion, status, reply);
                                           reloadGroupMembers(group);
                                         });
  });
}
