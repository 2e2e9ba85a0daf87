// The join bar of an invited account and its events, the favourite flag sent to the service,
// the rows redrawn for new appearance settings, and the draft kept when the application stops
// being active.
#include <QJsonValue>
#include <mutex>

#include "core/api/calls/ContactCalls.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "ui/group/GroupFeatureSwitches.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupJoinView.h"

namespace {

using JoinCalls = GroupIMViewController::JoinCalls;

// Adapts a manager method to the simpler call the view uses: the manager is looked up at call
// time, and the reply's JSON is dropped so that just the result code reaches the caller.
JoinCalls::Membership membershipCall(void (GroupIMManager::*operation)(const GroupInfoPtr&,
                                                                       GroupIMManager::MembershipCompletion)) {
  return [operation](const GroupInfoPtr& group, std::function<void(qint64)> done) {
    (GroupIMManager::instance().*operation)(group, [done](qint64 code, const QJsonValue&) { done(code); });
  };
}

JoinCalls defaultJoinCalls() {
  JoinCalls calls;
  calls.acceptGroup = membershipCall(&GroupIMManager::acceptGroup);
  calls.selfLeaveGroup = membershipCall(&GroupIMManager::selfLeaveGroup);
  calls.blockGroup = membershipCall(&GroupIMManager::blockGroup);
  // Reorders the service's reply into error first, then JSON, and leaves the HTTP response out.
  calls.changeFavoriteContacts = [](const QList<QVariantMap>& targets, bool isFavorite, std::optional<qint64> userId,
                                    const QString& token, auto done) {
    api::ContactCalls::instance().changeFavoriteContacts(
        targets, isFavorite, userId, token,
        [done](const api::ReplyData& data, const api::HttpResponse&, const std::optional<platform::Error>& error) {
          done(error, data.json);
        });
  };
  return calls;
}

// Guards joinCallsSlot. Whoever touches the slot holds this lock, as the slot itself hands out a
// bare reference.
std::mutex& joinCallsMutex() {
  static std::mutex mutex;
  return mutex;
}

JoinCalls& joinCallsSlot() {
  static JoinCalls calls = defaultJoinCalls();
  return calls;
}

// The banner reports to the view through this; it lives as long as the view.
class JoinBarDelegate : public GroupJoinViewDelegate {
 public:
  explicit JoinBarDelegate(GroupIMViewController& view) : view_(view) {}
  void groupJoinViewEvent(int event, QObject* para1, QObject* para2) override {
    view_.groupJoinViewEvent(event, para1, para2);
  }

 private:
  GroupIMViewController& view_;
};

// The chat list is told to refresh before the group's removal is announced with the group
// attached. Both callers' paths reach this on the main queue.
void postLeft(const GroupInfoPtr& group) {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(foundation::kChatlistDataUpdateNotification);
  center.post(foundation::kGroupKickNotification, QVariant(), {{QStringLiteral("group"), QVariant::fromValue(group)}});
}

}  // namespace

// Gaps are filled from the defaults, so a caller may replace a single call and groupJoinViewEvent
// can invoke the others without checking them for empty functions. The lock covers just the final
// store.
void GroupIMViewController::setJoinCallsForTesting(JoinCalls calls) {
  const JoinCalls fallback = defaultJoinCalls();
  if (!calls.acceptGroup) calls.acceptGroup = fallback.acceptGroup;
  if (!calls.selfLeaveGroup) calls.selfLeaveGroup = fallback.selfLeaveGroup;
  if (!calls.blockGroup) calls.blockGroup = fallback.blockGroup;
  if (!calls.changeFavoriteContacts) calls.changeFavoriteContacts = fallback.changeFavoriteContacts;
  std::lock_guard lock(joinCallsMutex());
  joinCallsSlot() = std::move(calls);
}

// Returns a copy taken under the lock, so an action already started keeps its functions even if
// the slot is replaced meanwhile.
GroupIMViewController::JoinCalls GroupIMViewController::joinCalls() {
  std::lock_guard lock(joinCallsMutex());
  return joinCallsSlot();
}

// Needs a group: roomInfo_ is dereferenced without a check, and viewWillAppear calls this after
// testing for a group with relation 0 and no bar yet.
void GroupIMViewController::showJoinView() {
  auto* join = new GroupJoinView(QRect(0, 0, width(), height()), this);
  // The bar gets a bare pointer, while joinDelegate_ owns the object and is reused if a bar is
  // built again.
  if (!joinDelegate_) joinDelegate_ = std::make_shared<JoinBarDelegate>(*this);
  join->delegate = joinDelegate_.get();
  join->setupUI(roomInfo_->memberList);
  join->inviteJoinGroupMessage->setText(groupfeatures::inviteJoinGroupMessage(*roomInfo_));
  join->layoutContent();
  join->show();
  // Above the conversation and everything laid over it.
  join->raise();
  groupjoinview_ = join;
  showInputToolbar(false);
}

void GroupIMViewController::groupJoinViewEvent(int event, QObject* /*para1*/, QObject* /*para2*/) {
  if (!roomInfo_) return;
  // A copy of its own keeps this group in hand for the reply, whatever roomInfo_ holds by then.
  const GroupInfoPtr group = roomInfo_;
  const JoinCalls calls = joinCalls();
  // The reply can arrive after the view is gone, so it is moved to the main queue and the pointer
  // is tested there before use.
  QPointer<GroupIMViewController> weakSelf(this);
  switch (event) {
    case GroupJoinViewDelegate::kAccept:
      calls.acceptGroup(group, [weakSelf](qint64 code) {
        platform::DispatchQueue::main()->async([weakSelf, code] {
          GroupIMViewController* vc = weakSelf.data();
          // Any other result leaves the bar for another try.
          if (!vc || code != GroupIMManager::kMembershipSuccess) return;
          if (vc->groupjoinview_) {
            vc->groupjoinview_->hide();
            vc->groupjoinview_->deleteLater();
            // Cleared at once although the widget is freed later, so that the layouts below no
            // longer size the bar.
            vc->groupjoinview_ = nullptr;
          }
          // Relation 1 marks a member. viewDidLoad skipped the messages for an invited account, so
          // they are loaded here, after the controls have been switched to a member's.
          vc->roomInfo_->relation = 1;
          vc->customUI(false);
          vc->updateHeadView();
          vc->loadData();
          // Queued instead of posted in place, so that the input bar is asked to return before the
          // listeners run.
          platform::DispatchQueue::main()->async(
              [] { platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification); });
          vc->showInputToolbar(true);
        });
      });
      return;
    case GroupJoinViewDelegate::kRefuse:
    case GroupJoinViewDelegate::kBlock: {
      // Refusing and blocking differ just in the call made; success is announced the same way, and
      // another code changes nothing here.
      const auto& call = event == GroupJoinViewDelegate::kRefuse ? calls.selfLeaveGroup : calls.blockGroup;
      call(group, [weakSelf, group](qint64 code) {
        platform::DispatchQueue::main()->async([weakSelf, group, code] {
          if (weakSelf && code == GroupIMManager::kMembershipSuccess) postLeft(group);
        });
      });
      return;
    }
    case GroupJoinViewDelegate::kMemberDetail:
      platform::NotificationCenter::defaultCenter().post(foundation::kPopupEditGroupNotification, QVariant(),
                                                         {{QStringLiteral("group"), QVariant::fromValue(group)}});
      return;
    default:
      DLogDebug("group view: join bar event %@ is not known", event);
  }
}

void GroupIMViewController::updateFavoriteToServer(bool isFavorite, const FavoriteObject& object,
                                                   std::function<void(bool)> completion) {
  // An object that yields no target ends the request here, and completion is not called.
  const std::optional<QVariantMap> target = chatlist::ChatRoomActions::favoriteTarget(object);
  if (!target) return;
  // Account and token are read before the work is queued, so the request goes out for whoever was
  // logged in when the flag was changed.
  LoginManager& login = LoginManager::instance();
  const std::optional<qint64> userId = login.user_id();
  const QString token = login.token();
  const JoinCalls calls = joinCalls();
  QPointer<GroupIMViewController> weakSelf(this);
  platform::DispatchQueue::global()->async([=, target = *target] {
    calls.changeFavoriteContacts(
        {target}, isFavorite, userId, token,
        [weakSelf, completion](const std::optional<platform::Error>& error, const QJsonValue& reply) {
          // A null text means success. The tests use isNull, so an empty but non-null text would
          // still count as a failure.
          const QString failure = chatlist::ChatRoomActions::requestFailureText(error, reply);
          platform::DispatchQueue::main()->async([weakSelf, completion, failure] {
            if (!weakSelf) return;
            if (!failure.isNull()) weakSelf->showAlert(failure);
            if (completion) completion(failure.isNull());
          });
        });
  });
}

void GroupIMViewController::reloadAppearanceSetting() {
  updateBGImageView();
  // The chat records are collected from the rows before those are cleared, since the rows are
  // rebuilt from them. A row whose tag is not a GroupChat is left out.
  QList<GroupChatPtr> records;
  for (const IMMessageUIModelPtr& row : rows)
    if (auto record = row ? std::dynamic_pointer_cast<GroupChat>(row->tag) : nullptr) records << record;
  // A reader at the newest message stays there although every row changes height.
  const bool atBottom = tableView_ && tableView_->isAtBottom();
  rows.clear();
  rows = rowBuilder_.chatModelsToIMMessageUIModel(records);
  reloadMessageTable();
  if (atBottom) tableView_->scrollToEndOfDocument();
}

void GroupIMViewController::willResignActiveNotification() {
  storeInputText();
}
