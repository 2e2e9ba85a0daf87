/*
 * Sends the chosen settings of a new secret chat as separate requests and reports once, after the
 * last answer. The path starts either with a record at hand or with a one-time observer that waits
 * for the new group's notification and loads its record. The requests share one counter and one
 * error list, both touched only on the main queue. A setting reaches the record and its row only
 * after the service has accepted it, so a refused one leaves local data as it was.
 */
#include "core/anongroup/AnonymousGroupCreateSettings.h"

#include <QStringList>

#include "core/api/ApiTypes.h"
#include "core/api/calls/GroupCalls.h"
#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/foundation/DNMRBaseModel.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"

namespace anongroupcreate {

namespace {

// What the requests of one creation share: how many are still out and what failed.
struct Run {
  // Must hold the full number of requests before the first one is sent, or an early answer could
  // end the run too soon.
  int pending = 0;
  QStringList errors;
  Done done;
  // Called once per request, whether it succeeded or not. With two requests out, the first answer
  // takes the count from 2 to 1 and returns; the second takes it to 0 and reports. An empty error
  // list is reported as a null text.
  void finishOne() {
    if (--pending > 0) return;
    if (done) done(errors.isEmpty() ? QString() : errors.join(QLatin1Char('\n')));
  }
};

// A transport error takes precedence over the status, which says nothing useful in that case.
QString failureText(const std::optional<platform::Error>& error, qint64 status) {
  QString text = error ? DNMRBaseModel::getErrorMsgWithObj(*error)
                       : DNMRBaseModel::getErrorMsgWithObj(QVariant::fromValue(status));
  // A failure without a text of its own borrows the one for status 0, so that the user has
  // something to read.
  return text.isEmpty() ? DNMRBaseModel::getErrorMsgWithObj(QVariant::fromValue(qint64(0))) : text;
}

// The completion for one setting: on status 1 `store` runs on the account's write queue, off the
// GUI thread; the run hears of the answer on the GUI thread either way.
api::DataCompletion answer(const std::shared_ptr<Run>& run, const QString& account,
                           std::function<void(database::Connection&)> store) {
  // The closure owns a share of the run, which therefore lives until its last answer has been
  // handled.
  return [run, account, store = std::move(store)](const api::ReplyData& data, const api::HttpResponse&,
                                                  const std::optional<platform::Error>& error) {
    const qint64 status = error ? error->code : api::replyStatus(data.json);
    const bool ok = !error && status == 1;
    if (ok) {
      // The write happens before the hop to the main queue, so the run counts this answer only
      // after the local data was dealt with. A failed write is logged but not listed as an error,
      // because the service has already taken the setting.
      if (const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
        if (!queue->inDatabase(store)) DLogWarn("secret chat settings: write of a setting failed");
      }
    }
    // Null stands for success, and the block below tells the two cases apart by isNull().
    const QString text = ok ? QString() : failureText(error, status);
    // Going through the main queue puts the answers in sequence, so the counter and the list need
    // no lock.
    platform::DispatchQueue::main()->async([run, text] {
      if (!text.isNull()) run->errors << text;
      run->finishOne();
    });
  };
}

}  // namespace

void applyAfterCreation(const std::shared_ptr<GroupInfo>& group, const Choices& choices, Done done) {
  LoginManager& login = LoginManager::instance();
  const QString account = login.loginAccountName();
  // Having nothing to send is a normal end and stays quiet; the warning is only for settings that
  // were chosen but cannot be sent.
  if (!group || !group->groupId || !choices.sendsAnything() || account.isEmpty()) {
    if (group && choices.sendsAnything()) DLogWarn("secret chat settings: no group id or no account to send them");
    if (done) done(QString());
    return;
  }
  auto run = std::make_shared<Run>();
  run->done = std::move(done);
  // Each bool adds 0 or 1, so an admin level and a speaking frequency without a ban give 2. The
  // conditions must match the three blocks below, or the run would end early or never.
  run->pending = int(choices.sendsAdminLevel()) + int(choices.sendsSpeakFrequency()) + int(choices.sendsBanAll());
  const qint64 groupId = *group->groupId;
  // A record without a type is taken as anonymous.
  const bool anonymous = group->type.value_or(1) == 1;
  api::GroupCalls& calls = api::GroupCalls::instance();
  if (choices.sendsAdminLevel()) {
    const qint64 level = *choices.adminLevel;
    calls.setMemberAdminLevelWithUserId(login.user_id(), groupId, level, login.token(), anonymous,
                                        answer(run, account, [group, level](database::Connection& db) {
                                          // The value is set on the record first because the
                                          // update call takes none of its own. Capturing the
                                          // shared pointer keeps the record alive until the
                                          // answer.
                                          group->member_admin_level = level;
                                          group->updateMemberAdminLevelWithDB(db);
                                        }));
  }
  if (choices.sendsSpeakFrequency()) {
    const qint64 seconds = *choices.speakFrequency;
    calls.setGroupSpeakFrequencyWithUserName(account, login.token(), groupId, static_cast<float>(seconds), anonymous,
                                             answer(run, account, [group, seconds](database::Connection& db) {
                                               group->speaking_frequency = seconds;
                                               group->updateSpeakFrequencyWithDB(db);
                                             }));
  }
  if (choices.sendsBanAll()) {
    calls.chatroom_setGroupBanAllMembersWithUserName(account, login.token(), groupId, true, anonymous,
                                                     answer(run, account, [group](database::Connection& db) {
                                                       // The flag has the opposite sense of the choice:
                                                       // banning all members means switching chat off.
                                                       group->switchChat = false;
                                                       group->updateSwitchChatWithDB(db);
                                                     }));
  }
}

// Has to be called before the notification is posted, since the observer sees only what is posted
// after it was added.
void applyToCreatedGroup(const Choices& choices, Done done) {
  if (!choices.sendsAnything()) return;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Delivered on the posting thread before post() returns: the creation posts it right after
  // its success, on the GUI thread.
  auto token = std::make_shared<std::optional<platform::NotificationCenter::ObserverToken>>();
  *token = center.addObserver(foundation::kLocalNotificationProcessNotification, QVariant(), nullptr,
                              [token, choices, done](const platform::Notification& notification) {
                                if (!*token) return;
                                platform::NotificationCenter::defaultCenter().removeObserver(**token);
                                // Emptying the holder makes the observer work once: a further call
                                // stops at the check above.
                                token->reset();
                                const qint64 groupId =
                                    notification.userInfo.value(QStringLiteral("group")).toLongLong();
                                if (groupId <= 0) {
                                  DLogWarn("secret chat settings: the created group has no id");
                                  return;
                                }
                                // The record is read on a background queue to keep the database
                                // off the GUI thread, and the result goes back to the main queue,
                                // where applyAfterCreation() belongs.
                                platform::DispatchQueue::global()->async([groupId, choices, done] {
                                  const std::shared_ptr<GroupInfo> group = GroupInfo::readByGroupID(groupId);
                                  platform::DispatchQueue::main()->async([group, groupId, choices, done] {
                                    if (!group) {
                                      DLogWarn("secret chat settings: group %@ is not stored", groupId);
                                      return;
                                    }
                                    applyAfterCreation(group, choices, done);
                                  });
                                });
                              });
}

}  // namespace anongroupcreate
