// The kanban window model's sharing: inviting viewers, leaving a kanban shared with the user, and
// forwarding a card into chats.
#include <QVariantList>

#include "core/api/calls/BoardCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/groups/GroupInfo.h"
#include "core/kanban/BoardHomeModel.h"
#include "core/kanban/KanbanTitleCache.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"

namespace {

// The last two lines hold the keys of localised texts, looked up when used. In the second one, %@
// receives the search keys or account names of the contacts that have no user id, joined with a
// comma.
const QString kDefaultTitleKey = QStringLiteral("Kanban");
const QString kNoUserIdKey = QStringLiteral("%@ cannot be invited yet: this contact's account is not known.");
// Viewers are invited without the edit right, whatever the caller asked.
constexpr int kInvitedEditAuth = 0;

}  // namespace

// ---------------------------------------------------------------- Viewers

void BoardHomeModel::inviteMemberWithContact(const QList<ContactPtr>& contacts, bool editAuth, Completion completion) {
  // The flag is accepted but has no effect: the request below sends kInvitedEditAuth.
  Q_UNUSED(editAuth);
  // The contacts are sorted in one pass, those with a positive user id into viewers and the rest
  // by name into unknown. Nothing is sent until all of them have been looked at.
  QVariantList viewers;
  QStringList unknown;
  for (const ContactPtr& contact : contacts) {
    // A null entry counts neither as a viewer nor as unknown, so it does not block the invitation
    // of the others.
    if (!contact) continue;
    // A contact the service never gave a user id cannot be named in the invitation; sending the
    // others alone would leave the user thinking everyone chosen was invited.
    if (!contact->userId || *contact->userId <= 0) {
      unknown.append(contact->searchKey().isEmpty() ? contact->accountName : contact->searchKey());
      continue;
    }
    viewers.append(*contact->userId);
  }
  // One unknown contact stops the whole invitation. With three chosen contacts of which one has no
  // id, no request goes out and the completion gets false with a text naming that one.
  if (!unknown.isEmpty()) {
    const QString text =
        platform::stringWithFormat(BundleEx::localizedStringForKey(kNoUserIdKey), unknown.join(QStringLiteral(", ")));
    DLogInfo("kanban invitation not sent: %d chosen contacts have no user id", int(unknown.size()));
    // The answer goes through later, as the reply of the service does below, so the completion is
    // not run inside this call on either path.
    later(QPointer<BoardHomeModel>(this), [completion = std::move(completion), text](BoardHomeModel&) {
      if (completion) completion(false, text);
    });
    return;
  }
  const Account a = account();
  // A list that was empty or held nothing but null entries ends here without a request, as does a
  // missing kanban or account. The completion is not called in these cases.
  if (!kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull() || viewers.isEmpty()) return;
  api::BoardCalls::instance().board_inviteKanbanViewersWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, viewers, kInvitedEditAuth,
      [model = QPointer<BoardHomeModel>(this), completion = std::move(completion)](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        // The outcome is worked out while the reply is at hand. Just this value travels to the
        // completion, which is told both success and failure.
        const Outcome outcome = outcomeOf(data, error);
        const QJsonObject reply = data.object();
        DLogDebug("state:%@, message:%@", reply.value(QStringLiteral("status")).toVariant().toString(),
                  reply.value(QStringLiteral("message")).toString());
        later(model, [completion, outcome](BoardHomeModel&) {
          if (completion) completion(outcome.ok(), failureText(outcome));
        });
      });
}

void BoardHomeModel::leaveKanbanCompletion(Completion completion) {
  const Account a = account();
  if (!kanban_ || !kanban_->kanbanId || !a.userId.isValid() || a.token.isNull()) return;
  // Leaving is the call that removes viewers, made with the user's own id as the only one in the
  // list.
  api::BoardCalls::instance().board_kickKanbanViewersWithUserID(
      a.userId, a.userName, a.token, kanban_->kanbanId, QVariantList{a.userId},
      [model = QPointer<BoardHomeModel>(this), completion = std::move(completion)](
          const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
        const Outcome outcome = outcomeOf(data, error);
        later(model, [completion, outcome](BoardHomeModel&) {
          if (completion) completion(outcome.ok(), failureText(outcome));
        });
      });
}

// ---------------------------------------------------------------- Forwarding

QStringList BoardHomeModel::forwardTopics(const QList<ForwardTarget>& targets) {
  // One topic is built per usable target, in the order given: a contact with accountName "ann"
  // gives "user/ann/MessageBox", a group with id 17 gives "chatroom/17/MessageBox". Null pointers
  // and groups without an id add nothing, so the result can be empty; forwardCardToSelectContact
  // then sends nothing.
  QStringList topics;
  for (const ForwardTarget& target : targets) {
    if (const ContactPtr* contact = std::get_if<ContactPtr>(&target); contact && *contact) {
      topics.append(platform::stringWithFormat("user/%@/MessageBox", (*contact)->accountName));
    } else if (const GroupInfoPtr* group = std::get_if<GroupInfoPtr>(&target); group && *group && (*group)->groupId) {
      // groupId is optional, so the condition above must have checked both the pointer and the id
      // before this double dereference.
      topics.append(platform::stringWithFormat("chatroom/%lu/MessageBox", static_cast<quint64>(*(*group)->groupId)));
    }
  }
  return topics;
}

QString BoardHomeModel::forwardKanbanTitle(const QString& title, const QString& roomId) {
  // The title is chosen in steps: the kanban's own title, else a name made from the room id, else
  // the title cache. The localised default is the starting value and also the sign that no better
  // name was found.
  const QString defaultTitle = BundleEx::localizedStringForKey(kDefaultTitleKey);
  QString result = defaultTitle;
  if (!title.isEmpty()) {
    result = title;
  } else if (!roomId.contains(QLatin1Char('-'))) {
    // A room id without a hyphen is read as one group id. If it is empty, not a number or names no
    // group that can be read, the default stays and the cache gets its turn below.
    bool ok = false;
    const qint64 groupId = roomId.toLongLong(&ok);
    if (const GroupInfoPtr group = ok ? GroupInfo::readByGroupID(groupId) : nullptr) result = group->searchKey();
  } else {
    // A room id with hyphens lists user ids. With own id 12, the room "12-34" becomes the user's
    // own display name, a hyphen, and the display name of contact 34, in the order of the ids.
    LoginManager& login = LoginManager::instance();
    const qint64 ownId = login.user_id();
    QString names;
    for (const QString& part : roomId.split(QLatin1Char('-'))) {
      bool ok = false;
      const qint64 id = part.toLongLong(&ok);
      QString name;
      if (ok && id == ownId) {
        name = AccountPreferenceManager::instance().getDisplayNameByAccountName(login.loginAccountName());
      } else if (const ContactPtr contact = ok ? Contact::readByUserID(id) : nullptr) {
        name = contact->displayName;
      } else {
        // A part that is not a number or has no readable contact is left out along with its
        // hyphen, so "12-x-34" reads like "12-34".
        continue;
      }
      names = names.isEmpty() ? name : platform::stringWithFormat("%@-%@", names, name);
    }
    result = names;
  }
  // The comparison is by text, so a kanban whose own title equals the localised default is looked
  // up in the cache too. An empty cached title does not replace the default.
  if (result == defaultTitle) {
    const kanban::TitleCache cache = kanban::readTitleCache(LoginManager::instance().loginAccountName());
    const auto cached = cache.constFind(roomId);
    if (cached != cache.cend() && !cached->title.isEmpty()) result = cached->title;
  }
  return result;
}

void BoardHomeModel::forwardCardToSelectContact(const QList<ForwardTarget>& targets, const CardDataPtr& card,
                                                ForwardCompletion completion) {
  const Account a = account();
  if (!kanban_ || !kanban_->kanbanId || !card || !card->cardId || !a.userId.isValid() || a.token.isNull()) return;
  // The topics are settled before the loading state is switched on. From here on only the reply
  // switches it off, so an early return must stay above notifyDataLoading(true).
  const QStringList topics = forwardTopics(targets);
  if (topics.isEmpty()) return;
  notifyDataLoading(true);
  // The ids, title and room are copied here because the block below runs on another thread, where
  // kanban_ must not be read.
  const qint64 kanbanId = *kanban_->kanbanId;
  const qint64 cardId = *card->cardId;
  // The title reads the database and the title cache: off the GUI thread.
  platform::DispatchQueue::global()->async([model = QPointer<BoardHomeModel>(this), a, kanbanId, cardId, topics,
                                            title = kanban_->title, room = kanban_->roomId,
                                            completion = std::move(completion)] {
    const QString kanbanTitle = forwardKanbanTitle(title, room);
    api::BoardCalls::instance().board_shareCardWithUserID(
        a.userId, a.userName, a.token, kanbanId, cardId, topics, kanbanTitle,
        [model, completion](const api::ReplyData& data, const api::HttpResponse&,
                            const std::optional<platform::Error>& error) {
          const Outcome outcome = outcomeOf(data, error);
          // The loading state ends first, for success and failure alike. A failure is then handed
          // to report and the completion stays uncalled; it hears of success alone.
          later(model, [completion, outcome](BoardHomeModel& m) {
            m.notifyDataLoading(false);
            if (!outcome.ok()) {
              m.report(outcome);
              return;
            }
            if (completion) completion(true);
          });
        });
  });
}
