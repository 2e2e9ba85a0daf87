/*
 * Carries out the moderation of a group from its chat view: deleting messages for everyone,
 * speaking bans, role changes and removals. A request first passes the role check in mayAct(),
 * then goes out through a replaceable table of calls, and its answer returns to the GUI thread
 * through onView(), which drops it once the view is gone. Confirmed bans and role changes are
 * written into the room's member list text and stored from a queue of their own. Deletes take
 * another path: after the job is handed over, copies of the records are rewritten in the account's
 * database, whether or not the view still exists.
 */
#include "ui/group/GroupAdminActions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "core/api/calls/GroupCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/MessageHooks.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupChat.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/rooms/AlbumMedia.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"
#include "ui/group/GroupIMViewController.h"

namespace {

const QString kUserName = QStringLiteral("userName");
const QString kUserId = QStringLiteral("userId");
const QString kBanExpiredTime = QStringLiteral("banExpiredTime");
const QString kPosition = QStringLiteral("position");
const QString& kNoPermissionKey = foundation::textkey::kNoPermission;
const QString kAdminOnlyKey = QStringLiteral("Only group admin and creator have permissions");
const QString kTooManyAdminsKey = QStringLiteral("The number of admins in this group has exceeded the limit.");
const QString kAdminDeleteFailedKey = QStringLiteral("The messages could not be removed for everyone.");

GroupAdminActions::Calls defaultCalls() {
  GroupAdminActions::Calls calls;
  calls.sendAdminDelete = [](const GroupAdminActions::Records& rows, const GroupInfoPtr& group,
                             std::function<void(bool)> done) {
    GroupIMManager::instance().sendDeleteMessages(rows, group, true, std::move(done));
  };
  calls.setMemberSpeak = [](const QString& member, qint64 groupId, bool banned, bool isAnonymous,
                            api::DataCompletion done) {
    // Account and token are read at each call, not when the table is built, because the table
    // outlives a login.
    LoginManager& login = LoginManager::instance();
    api::GroupCalls::instance().setMemberSpeakWithUserName(login.loginAccountName(), login.token(), groupId, {member},
                                                           banned, isAnonymous, std::move(done));
  };
  calls.changeUserPosition = [](qint64 userId, int position, qint64 groupId, bool isAnonymous,
                                api::DataCompletion done) {
    LoginManager& login = LoginManager::instance();
    api::GroupCalls::instance().changeUser(QVariantList{userId}, position, groupId, login.user_id(), login.token(),
                                           isAnonymous, std::move(done));
  };
  calls.kickUser = [](const GroupAdminActions::ContactPtr& member, const GroupInfoPtr& group,
                      std::function<void(qint64)> done) {
    GroupIMManager::instance().kickUser({member}, group, [done = std::move(done)](qint64 code, const QJsonValue&) {
      if (done) done(code);
    });
  };
  calls.transferRootAndLeave = [](const GroupAdminActions::ContactPtr& owner, const GroupInfoPtr& group,
                                  chatlist::ChatRoomActions::HandOverCallbacks callbacks) {
    chatlist::ChatRoomActions::doTranferRootAndLeaveTo(owner, group, std::move(callbacks));
  };
  return calls;
}

// One table for all instances, built on first use.
GroupAdminActions::Calls& currentCalls() {
  static GroupAdminActions::Calls calls = defaultCalls();
  return calls;
}

// On the GUI thread while the view lives.
void onView(QPointer<GroupIMViewController> view, std::function<void(GroupIMViewController&)> work) {
  // The pointer is tested inside the queued job, not before queueing it, because the view can be
  // destroyed while the job waits. Work that is dropped here takes its `done` report with it.
  platform::DispatchQueue::main()->async([view, work = std::move(work)] {
    if (view) work(*view);
  });
}

QString adminDeleteText() {
  return MiscUtil::dictionaryToString(QJsonObject{{QStringLiteral("isAdminDelete"), 1}});
}

// A copy of a group message or an album photo, so that the shown record is never written from
// another thread; null for anything else.
std::shared_ptr<MessageProtocol> workingCopy(const std::shared_ptr<MessageProtocol>& record) {
  if (const auto chat = std::dynamic_pointer_cast<GroupChat>(record)) return chat->copy();
  if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(record)) return photo->copy();
  return nullptr;
}

// The removed-by-administrator notice, written in the account's database queue.
void markRemovedByAdmin(const std::shared_ptr<MessageProtocol>& record, database::Connection& db) {
  if (const auto chat = std::dynamic_pointer_cast<GroupChat>(record)) {
    chat->clearWithDB(db);
    chat->setText(adminDeleteText());
    chat->messageType = GroupChat::kTypeHidden;
    chat->updateMsgTypeAndTextAndShowWithDB(db);
  } else if (const auto photo = std::dynamic_pointer_cast<AlbumMedia>(record)) {
    photo->hideNoNotifyWithDB(db);
    photo->setText(adminDeleteText());
    photo->messageType = AlbumMedia::kTypeHidden;
    // Set after hideNoNotifyWithDB(), so that the update below writes 1 whatever the hiding left
    // in the field.
    photo->show = 1;
    photo->updateMsgTypeAndTextAndShowWithDB(db);
    // The album goes once every remaining photo is removed by an administrator.
    photo->checkAllMediaIsAllDelete(db);
  }
}

// The member list as a JSON array (an unreadable text is an empty list).
QJsonArray memberArray(const QString& memberList) {
  const QJsonDocument document = MiscUtil::receiveJsonObject(memberList);
  return document.isArray() ? document.array() : QJsonArray();
}

// Takes the first entry `matches` accepts out of `members` (an empty entry when none does).
template <typename Match>
QJsonObject takeEntry(QJsonArray& members, Match matches) {
  // Elements that are not objects are passed over and stay in the list. Returning right after
  // takeAt() matters, since the removal shifts the following indexes. A second matching entry is
  // left where it is.
  for (qsizetype i = 0; i < members.size(); ++i) {
    if (members.at(i).isObject() && matches(members.at(i).toObject())) return members.takeAt(i).toObject();
  }
  return QJsonObject();
}

// Member-list writes of the view, one at a time so that the last change is the one stored.
const platform::DispatchQueue::Ptr& memberListQueue() {
  static const platform::DispatchQueue::Ptr queue =
      platform::DispatchQueue::create(QStringLiteral("DNMR.GroupView.memberList"));
  return queue;
}

// `done` is optional throughout, so outcomes are reported through here and not by calling it
// directly.
void report(const GroupAdminActions::Done& done, bool confirmed) {
  if (done) done(confirmed);
}

QString errorTextOf(const std::optional<platform::Error>& error) {
  return chatlist::ChatRoomActions::requestFailureText(error, QJsonValue());
}

}  // namespace

// Gaps are filled from the real calls, so passing an empty Calls puts the whole real table back.
void GroupAdminActions::setCallsForTesting(Calls calls) {
  const Calls defaults = defaultCalls();
  if (!calls.sendAdminDelete) calls.sendAdminDelete = defaults.sendAdminDelete;
  if (!calls.setMemberSpeak) calls.setMemberSpeak = defaults.setMemberSpeak;
  if (!calls.changeUserPosition) calls.changeUserPosition = defaults.changeUserPosition;
  if (!calls.kickUser) calls.kickUser = defaults.kickUser;
  if (!calls.transferRootAndLeave) calls.transferRootAndLeave = defaults.transferRootAndLeave;
  currentCalls() = std::move(calls);
}

// Returns a copy, so a function taken from it stays alive while it runs even if the table is
// replaced meanwhile.
GroupAdminActions::Calls GroupAdminActions::calls() {
  return currentCalls();
}

// A true result also guarantees that the room info and its group id are present; callers
// dereference both afterwards without testing again. On refusal the user has already been told, so
// callers only have to return.
bool GroupAdminActions::mayAct(const char* action) {
  if (vc_.roomInfo_ && vc_.roomInfo_->groupId && vc_.isAdmin()) return true;
  DLogWarn("group view: %s refused, %@ holds no role in the group", action, vc_.senderId());
  vc_.showAlert(foundation::localized(kAdminOnlyKey), foundation::localized(kNoPermissionKey));
  return false;
}

// ---- Removing for everyone ----

void GroupAdminActions::doAdminDelete(const Records& items) {
  if (!mayAct("doAdminDelete")) return;
  Records originals;
  Records copies;
  for (const std::shared_ptr<MessageProtocol>& item : items) {
    const std::shared_ptr<MessageProtocol> copy = workingCopy(item);
    if (!copy) continue;
    // A second, separate copy: the sender gets the message as it is now, while `copies` are
    // overwritten with the notice on another thread. Sharing one object would let the notice text
    // reach the delete job.
    originals << workingCopy(item);
    copies << copy;
  }
  if (copies.isEmpty()) return;
  const GroupInfoPtr group = vc_.roomInfo_;
  // Taken now because the answer may come after a change of login, and the notices belong in the
  // database of the account that deleted the messages.
  const QString account = LoginManager::instance().loginAccountName();
  QPointer<GroupIMViewController> weakView(&vc_);
  // The job is stored before anything changes here: a job that cannot be handed over leaves every
  // message as it was.
  calls().sendAdminDelete(originals, group, [weakView, copies, account](bool published) {
    if (!published) {
      DLogWarn("group view: admin delete of %d messages not handed over", static_cast<int>(copies.size()));
      onView(weakView,
             [](GroupIMViewController& view) { view.showAlert(foundation::localized(kAdminDeleteFailedKey)); });
      return;
    }
    // The answer may arrive on any thread, the GUI thread included, so the database work is moved
    // away from it.
    platform::DispatchQueue::global()->async([copies, account] {
      const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
      if (!queue) return;
      for (const std::shared_ptr<MessageProtocol>& record : copies) {
        // The lambda captures by reference and the hook follows directly, so both count on
        // inDatabase() having finished when it returns. The hook must come after the write, since
        // it announces the changed record.
        queue->inDatabase([&](database::Connection& db) { markRemovedByAdmin(record, db); });
        MessageHooks::pushMessageNeedUpdateInQueue(record);
      }
    });
  });
}

// ---- Speaking bans ----

void GroupAdminActions::onBannedMember(const ChatMessageSubject& subject) {
  banSenderOf(subject, true);
}

void GroupAdminActions::onUnBannedMember(const ChatMessageSubject& subject) {
  banSenderOf(subject, false);
}

// Works on group messages and album photos that name a sender; any other record is ignored without
// a word. The room counts as anonymous only when its type is 1, and a missing type is read as 0.
void GroupAdminActions::banSenderOf(const ChatMessageSubject& subject, bool banned) {
  const std::shared_ptr<MessageProtocol> record = subject.record();
  if (!record || record->sender.isEmpty()) return;
  if (!std::dynamic_pointer_cast<GroupChat>(record) && !std::dynamic_pointer_cast<AlbumMedia>(record)) return;
  doUpdateMember(record->sender, banned, vc_.roomInfo_ && vc_.roomInfo_->type.value_or(0) == 1);
}

void GroupAdminActions::memberInfoSetBannedStateForContact(const ContactPtr& contact, bool setBanned, Done done) {
  if (!contact || contact->accountName.isEmpty()) return report(done, false);
  doUpdateMember(contact->accountName, setBanned, vc_.roomInfo_ && vc_.roomInfo_->type.value_or(0) == 1,
                 std::move(done));
}

void GroupAdminActions::doUpdateMember(const QString& member, bool banned, bool isAnonymous, Done done) {
  // The order of the tests matters: an empty name ends here silently, whereas a missing role also
  // shows the alert.
  if (member.isEmpty() || !mayAct("doUpdateMember")) return report(done, false);
  QPointer<GroupIMViewController> weakView(&vc_);
  calls().setMemberSpeak(
      member, *vc_.roomInfo_->groupId, banned, isAnonymous,
      [weakView, member, banned, done = std::move(done)](const api::ReplyData& data, const api::HttpResponse&,
                                                         const std::optional<platform::Error>& error) {
        // Only the status is taken from the reply here; everything that touches the view waits for
        // the GUI thread.
        const qint64 status = api::replyStatus(data.json);
        onView(weakView, [member, banned, error, status, done](GroupIMViewController& view) {
          if (error) {
            view.showAlert(errorTextOf(error));
          } else if (status == 1) {
            // Reached through the view and not through a captured `this`, because the view owns
            // this object and onView() has just confirmed that the view is alive. A ban stores
            // 9999, a release stores 0.
            view.adminActions().updateLocaGroupInfoWithlUser(member, banned ? kBannedTime : qint64(0));
          } else {
            // Refused: the member list stays as it was, and the user learns why.
            view.showAlert(LoginManager::getErrorMsgFromState(status));
          }
          // Runs after the list update, so a caller that reads the member list in `done` finds the
          // new state.
          report(done, !error && status == 1);
        });
      });
}

// ---- The local member list ----

void GroupAdminActions::updateLocaGroupInfoWithlUser(const QString& member, qint64 banExpiredTime) {
  if (!vc_.roomInfo_) return;
  QJsonArray members = memberArray(vc_.roomInfo_->memberList);
  // The entry is changed and not rebuilt, so its other fields survive: {"userName": "x",
  // "position": 9} banned becomes the same object with "banExpiredTime": 9999 added.
  QJsonObject entry = takeEntry(members, [&](const QJsonObject& m) { return m.value(kUserName).toString() == member; });
  // Needed when no entry matched: the empty object would otherwise be appended without a name and
  // could not be found by the next update.
  entry.insert(kUserName, member);
  entry.insert(kBanExpiredTime, banExpiredTime);
  members.append(entry);
  storeMemberList(members);
}

void GroupAdminActions::updateLocaGroupInfoWithlUser(qint64 userId, int position) {
  if (!vc_.roomInfo_) return;
  QJsonArray members = memberArray(vc_.roomInfo_->memberList);
  QJsonObject entry = takeEntry(members, [&](const QJsonObject& m) {
    const QJsonValue id = m.value(kUserId);
    // The type test comes first, so an entry whose userId is missing or stored as text is never
    // taken for this user.
    return id.isDouble() && platform::checkedInt64(id) == userId;
  });
  entry.insert(kUserId, userId);
  entry.insert(kPosition, position);
  members.append(entry);
  storeMemberList(members);
}

// Expects the room info to be present, as both callers have checked. The shared GroupInfo is
// changed in place on the GUI thread, so the view sees the new list before it is stored.
void GroupAdminActions::storeMemberList(QJsonArray members) {
  GroupInfo& group = *vc_.roomInfo_;
  group.memberList = MiscUtil::ObjToString(members);
  // The parsed members are built again from the new text.
  group.memberListDict.reset();
  group.memberContactArray.reset();
  // The queue works on a snapshot, because the shared object may change again while the write is
  // waiting. Two quick changes make two snapshots, written in the order they were made.
  const auto row = std::make_shared<GroupInfo>(group);
  memberListQueue()->async([row] { row->updateMemberList(); });
}

// ---- Roles and removal ----

void GroupAdminActions::memberInfoSetAdminStateForContact(const ContactPtr& contact, bool setAdmin, Done done) {
  setMemberPosition(contact, setAdmin ? kPositionAdmin : kPositionMember, std::move(done));
}

void GroupAdminActions::setMemberPosition(const ContactPtr& contact, int position, Done done) {
  // The service addresses members by user id here, not by account name as for bans, so a contact
  // without one is reported as failed before anything is sent.
  if (!contact || !contact->userId || !mayAct("setMemberPosition")) return report(done, false);
  // Shown only after the checks, so that an early return never leaves the progress display
  // standing.
  vc_.hudShow(true);
  const qint64 userId = *contact->userId;
  QPointer<GroupIMViewController> weakView(&vc_);
  calls().changeUserPosition(
      userId, position, *vc_.roomInfo_->groupId, vc_.roomInfo_->type.value_or(0) == 1,
      [weakView, userId, position, done = std::move(done)](const api::ReplyData& data, const api::HttpResponse&,
                                                           const std::optional<platform::Error>& error) {
        const qint64 status = api::replyStatus(data.json);
        onView(weakView, [userId, position, error, status, done](GroupIMViewController& view) {
          view.hudShow(false);
          // The two known refusals are tested before the general case because they have texts of
          // their own; success needs status 1 and no request error together.
          if (status == kStatusTooManyAdmins) {
            view.showAlert(foundation::localized(kTooManyAdminsKey));
          } else if (status == kStatusNoPermission) {
            view.showAlert(foundation::localized(kAdminOnlyKey), foundation::localized(kNoPermissionKey));
          } else if (status == 1 && !error) {
            view.adminActions().updateLocaGroupInfoWithlUser(userId, position);
          } else {
            view.showAlert(LoginManager::getErrorMsgFromState(status));
          }
          report(done, status == 1 && !error);
        });
      });
}

void GroupAdminActions::memberInfoKickMemberForContact(const ContactPtr& contact, Done done) {
  if (!contact || !mayAct("memberInfoKickMemberForContact")) return report(done, false);
  vc_.hudShow(true);
  QPointer<GroupIMViewController> weakView(&vc_);
  // Removal sends the whole contact and room info, unlike the other member actions, and gets back
  // a bare status, so there is no separate request error to test.
  calls().kickUser(contact, vc_.roomInfo_, [weakView, done = std::move(done)](qint64 status) {
    onView(weakView, [status, done](GroupIMViewController& view) {
      view.hudShow(false);
      // Success closes the member's card and leaves the local member list untouched in this place;
      // a refusal keeps the card open under the alert.
      if (status == 1)
        view.baseForward().closeContactInfoCard();
      else
        view.showAlert(LoginManager::getErrorMsgFromState(status));
      report(done, status == 1);
    });
  });
}
