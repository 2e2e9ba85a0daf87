/*
 * Runs the chat views' two server queries, the access to a kanban card and the rooms with a
 * speaking ban, and turns the JSON replies into plain answers. Both raise the busy callback, read
 * the sign-in on a background queue and then call the service. The card query returns to the GUI
 * thread before it touches the model, guarded by a QPointer. The ban query chains two requests and
 * handles their replies on the service client's queue, so it shares a Life record with the
 * destructor and uses the model only under that lock.
 */
#include "ui/chat/BaseMessageModel.h"

#include <QJsonArray>
#include <QPointer>
#include <mutex>

#include "core/api/AccountSysAPI.h"
#include "core/foundation/Log.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Numbers.h"

// Lets the reply queues use the model only while it exists: the destructor waits for a reply
// being handled and marks the model gone.
struct BaseMessageModel::Life {
  std::mutex lock;
  bool alive = true;
};

namespace {

constexpr qint64 kStatusOk = 1;

// The card's access levels.
constexpr int kNoPermission = 0;
constexpr int kMayOpen = 1;
constexpr int kMayOpenAsMember = 2;
constexpr int kMayOpenAsEditor = 3;
constexpr int kArchived = 4;

struct Session {
  qint64 userId = -1;
  QString accountName;
  QString token;
};

// Read off the GUI thread: the token comes from the keychain.
Session signedInSession() {
  LoginManager& login = LoginManager::instance();
  return {login.user_id(), login.loginAccountName(), login.token()};
}

// An integer of the card detail; none when the key is absent or null. Any other value that is no
// number counts as 0.
std::optional<qint64> integerOf(const QJsonObject& data, const QString& key) {
  const QJsonValue value = data.value(key);
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  return platform::checkedInt64(value).value_or(0);
}

// The ids of the reply's rooms with a speaking ban, in reply order; none unless its status is 1.
QList<qint64> bannedIn(const api::ReplyData& data) {
  QList<qint64> banned;
  if (api::replyStatus(data.json) != kStatusOk) return banned;
  for (const QJsonValue& entry : data.object().value(QStringLiteral("chatrooms")).toArray()) {
    const QJsonObject room = entry.toObject();
    // An absent, unreadable, zero or negative expiry means no ban: banExpiredTime 0 is skipped,
    // 5000 adds the room.
    if (platform::checkedInt64(room.value(QStringLiteral("banExpiredTime"))).value_or(0) <= 0) continue;
    if (const std::optional<qint64> id = platform::checkedInt64(room.value(QStringLiteral("chatroomId"))))
      banned.append(*id);
  }
  return banned;
}

void cardDetailArrived(BaseMessageModel& model, const api::ReplyData& data, const std::optional<platform::Error>& error,
                       const BaseMessageModel::CardPermissionCompletion& completion) {
  // Queued now, the busy callback still runs after the completion.
  model.notifyDataLoading(false);
  if (error) return model.showErrorWithErrorObject(*error);
  const qint64 status = api::replyStatus(data.json);
  if (status != kStatusOk) return model.showErrorWithErrorObject(QVariant(status));
  if (completion)
    completion(BaseMessageModel::cardPermissionOf(data.object().value(QStringLiteral("data")).toObject()));
}

}  // namespace

BaseMessageModel::BaseMessageModel(QObject* parent) : DNMRBaseModel(parent), life_(std::make_shared<Life>()) {}

// The body runs before life_ and the base class are torn down, so a reply that holds the lock can
// still call the busy and error callbacks. Replies hold Life through their own shared_ptr and can
// read alive after the model has gone.
BaseMessageModel::~BaseMessageModel() {
  std::lock_guard<std::mutex> guard(life_->lock);
  life_->alive = false;
}

int BaseMessageModel::cardPermissionOf(const QJsonObject& data) {
  const std::optional<qint64> isPublic = integerOf(data, QStringLiteral("public"));
  const std::optional<qint64> userAuth = integerOf(data, QStringLiteral("userAuth"));
  // Checked before the archive flag, so a card with isArchive 1 but no userAuth answers 1, not 4.
  if (!isPublic || !userAuth) return kMayOpen;
  // Archive outranks the user's role: userAuth 2 with isArchive 1 gives 4. Without the flag
  // userAuth 2 gives 3, userAuth 1 gives 2, and userAuth 0 gives 1 or 0 depending on public.
  if (integerOf(data, QStringLiteral("isArchive")) == 1) return kArchived;
  switch (*userAuth) {
    case 0:
      return *isPublic == 1 ? kMayOpen : kNoPermission;
    case 1:
      return kMayOpenAsMember;
    case 2:
      return kMayOpenAsEditor;
    default:
      return kNoPermission;
  }
}

void BaseMessageModel::board_getCardPermission(const QVariant& kanbanId, const QVariant& cardId,
                                               CardPermissionCompletion completion) {
  notifyDataLoading(true);
  const std::optional<qint64> kanban = platform::checkedInt64(kanbanId);
  const std::optional<qint64> card = platform::checkedInt64(cardId);
  // Carried through the background steps but tested only on the main queue, right before the model
  // is used.
  QPointer<BaseMessageModel> weakSelf(this);
  platform::DispatchQueue::global()->async([weakSelf, kanban, card, completion = std::move(completion)] {
    const Session session = signedInSession();
    // The service client sends nothing without these and never answers: the progress must end here.
    if (session.userId <= 0 || session.token.isEmpty() || !kanban || !card) {
      DLogWarn("card permission: no signed-in account or no card; nothing is asked");
      platform::DispatchQueue::main()->async([weakSelf] {
        if (weakSelf) weakSelf->notifyDataLoading(false);
      });
      return;
    }
    api::AccountSysAPI::instance().board_getCardDetailWithUserID(
        session.userId, session.accountName, session.token, *kanban, *card,
        [weakSelf, completion](const api::ReplyData& data, const api::HttpResponse&,
                               const std::optional<platform::Error>& error) {
          platform::DispatchQueue::main()->async([weakSelf, completion, data, error] {
            if (weakSelf) cardDetailArrived(*weakSelf, data, error, completion);
          });
        });
  });
}

void BaseMessageModel::getBannedGroup(const QList<qint64>& roomIds, BannedGroupsCompletion completion) {
  notifyDataLoading(true);
  // A QPointer would not do here: replies are handled off the GUI thread, where the model could be
  // deleted between the null test and the call. The raw pointer is used only after alive is seen
  // true under the lock.
  const std::shared_ptr<Life> life = life_;
  BaseMessageModel* self = this;
  platform::DispatchQueue::global()->async([self, life, roomIds, completion = std::move(completion)] {
    const Session session = signedInSession();
    auto& api = api::AccountSysAPI::instance();
    api.chatroom_getGroupInfoWithUserName(
        session.accountName, session.token, roomIds,
        [self, life, session, roomIds, completion](const api::ReplyData& data, const api::HttpResponse&,
                                                   const std::optional<platform::Error>& error) {
          QList<qint64> banned;
          {
            std::unique_lock<std::mutex> guard(life->lock);
            if (!life->alive) return;
            // Ends the busy state of the first request; the second raises it again below, so the
            // true and false calls stay paired on the error path too.
            self->notifyDataLoading(false);
            if (error) {
              self->showErrorWithErrorObject(*error);
              // Released before the completion, which may delete the model; the destructor would
              // otherwise wait for this same lock.
              guard.unlock();
              if (completion) completion(std::nullopt);
              return;
            }
            banned = bannedIn(data);
            self->notifyDataLoading(true);
          }
          api::AccountSysAPI::instance().chatroom_getAnonymousGroupIofoWithUserName(
              session.accountName, session.token, roomIds,
              [self, life, banned, completion](const api::ReplyData& data, const api::HttpResponse&,
                                               const std::optional<platform::Error>& error) {
                std::optional<QList<qint64>> answer;
                {
                  std::lock_guard<std::mutex> guard(life->lock);
                  // A model deleted between the two replies drops the whole answer, and the
                  // completion is not called.
                  if (!life->alive) return;
                  self->notifyDataLoading(false);
                  // An error here discards the first reply's rooms as well, as answer stays empty.
                  // Otherwise the lists are joined: [3, 5] and [9] give [3, 5, 9], and an id in
                  // both is listed twice.
                  if (error)
                    self->showErrorWithErrorObject(*error);
                  else
                    answer = banned + bannedIn(data);
                }
                if (completion) completion(answer);
              });
        });
  });
}
