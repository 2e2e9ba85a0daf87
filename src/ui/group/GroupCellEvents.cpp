// The quote jump with its go-back bar; and the transfers and sending the clicks use.
#include "ui/group/GroupCellEvents.h"

#include "core/database/DataBaseManager.h"
#include "core/database/DatabasePool.h"
#include "core/foundation/Log.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chat/ChatGoBackReplyBar.h"
#include "ui/chat/ChatRowClicks.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"

namespace groupcells {

namespace {

Calls defaultCalls() {
  // Each lambda looks up the manager when it runs, so building this table does not reach for the
  // singleton. The helpers fill the transfers that do not differ from chat to chat; the two
  // cancels and the calls below them are the group's own.
  Calls c;
  c.transfers.userCancelUploadChat = [](const std::shared_ptr<MessageProtocol>& r) {
    GroupIMManager::instance().userCancelUploadChat(r);
  };
  c.transfers.userCancelDownloadChat = [](const std::shared_ptr<MessageProtocol>& r) {
    GroupIMManager::instance().userCancelDownloadChat(r);
  };
  chatcells::fillHubDownloads(c.transfers);
  chatcells::fillCommonTransfers(c.transfers);
  c.sendMessageFeedbackInfo = [](const QString& text, qint64 groupId, const QJsonObject& info) {
    GroupIMManager::instance().sendMessageFeedbackInfo(text, groupId, info);
  };
  c.userResendAlbumMedia = [](const AlbumMediaPtr& media, const GroupInfoPtr& group) {
    GroupIMManager::instance().userResendAlbumMedia(media, group);
  };
  c.openPostDetailVC = [](GroupIMViewController& vc, qint64 noteID) { vc.openPostDetailVC(noteID); };
  return c;
}

}  // namespace

void setCallsForTesting(Calls given) {
  // Starting from fresh defaults rather than from the table in place means an override set by an
  // earlier call does not carry over into the next one.
  Calls c = defaultCalls();
  chatcells::takeTransfers(c.transfers, given.transfers);
  chatcells::take(c.sendMessageFeedbackInfo, given.sendMessageFeedbackInfo);
  chatcells::take(c.userResendAlbumMedia, given.userResendAlbumMedia);
  chatcells::take(c.openPostDetailVC, given.openPostDetailVC);
  chatcells::callsStore<Calls, defaultCalls>() = std::move(c);
}

const Calls& calls() {
  return chatcells::callsStore<Calls, defaultCalls>();
}

}  // namespace groupcells

GroupCellEvents::GroupCellEvents(GroupIMViewController& view) : vc_(view) {}

// Callers have to check the returned model, not the index: rowIndex is written before the range
// check, so it can hold -1 while the result is null, and it is left untouched when there is no
// cell or table.
IMMessageUIModelPtr GroupCellEvents::rowOf(IMTableCellView* cell, int* rowIndex) const {
  if (!cell || !vc_.tableView()) return nullptr;
  const int row = vc_.tableView()->rowForView(cell);
  if (rowIndex) *rowIndex = row;
  if (row < 0 || row >= vc_.rows.size()) return nullptr;
  return vc_.rows.at(row);
}

bool GroupCellEvents::isOwn(const IMMessageUIModel& row) const {
  return row.sender == vc_.senderId();
}

bool GroupCellEvents::ownFromThisDevice(const IMMessageUIModel& row) const {
  return chatrowclicks::ownFromThisDevice(vc_, row);
}

// ---- Quote jumps ----

void GroupCellEvents::showGoBackBar(const GroupChatPtr& from) {
  // The bar can outlive a change of chat or the view itself, so its click handler holds the view
  // weakly and checks it before scrolling.
  QPointer<GroupIMViewController> view(&vc_);
  chatgoback::showGoBackReplyView(
      vc_,
      [](const BaseMessageViewController& base) {
        const auto& group = static_cast<const GroupIMViewController&>(base);
        const int postWidth = group.postListWidth();
        // Above the whole input area, so that its buttons stay reachable.
        const QWidget* input =
            group.toolbarTopLineView ? static_cast<const QWidget*>(group.toolbarTopLineView) : group.textContentView;
        QRect place = chatgoback::placeAbove(base, input, base.width() - postWidth);
        // QRect::bottom() is the last row inside the rectangle, one less than the edge below it. A
        // bar with top 500 and height 40 has bottom 539, so standOn gets the edge 540; if it
        // answers 500, the bar's bottom moves to 499 and it ends just above that edge.
        place.moveBottom(chatgoback::standOn(base, group.selectMessageView(), place.bottom() + 1) - 1);
        return place;
      },
      [view, from] {
        if (!view) return;
        view->scrollToChat(from, false);
        chatgoback::hideGoBackReplyView(*view);
      },
      {vc_.toolbarTopLineView ? static_cast<QWidget*>(vc_.toolbarTopLineView) : vc_.textContentView,
       vc_.selectMessageView()});
}

void GroupCellEvents::jumpToQuotedMessage(const GroupChatPtr& from, qint64 globalId, bool fromText) {
  QPointer<GroupIMViewController> weakView(&vc_);
  // Each jump takes the next number and its answer is dropped if a later jump has started. With
  // two quick clicks numbered 1 and 2, the first answer finds the counter at 2 and does nothing,
  // even if it arrives last.
  const quint64 generation = ++jumpGeneration_;
  // Taken before the read is queued, so the lookup uses the account that was logged in at the
  // click.
  const QString account = LoginManager::instance().loginAccountName();
  platform::DispatchQueue::global()->async([weakView, generation, from, globalId, fromText, account] {
    const chatcells::Quoted found = chatcells::readQuoted(globalId, fromText, true, account);
    platform::DispatchQueue::main()->async([weakView, generation, from, quoted = found.record, photo = found.photo] {
      // A quote that cannot be found ends the jump here: no bar appears and the table stays where
      // it is.
      if (!weakView || !quoted) return;
      GroupCellEvents& self = weakView->cellEvents();
      if (generation != self.jumpGeneration_) return;
      // A message shows the bar only without the quote or edit bar; a photo shows it anyway.
      const IMSelectMessageView* quoteBar = weakView->selectMessageView();
      if (photo || !quoteBar || quoteBar->isHidden()) self.showGoBackBar(from);
      weakView->scrollToChat(quoted, true);
    });
  });
}

namespace groupcells {

// Priority 101 is the earliest open to programs, so both keys are built before namespace-scope
// objects of ordinary priority in other source files, whose initializers may already read them.
[[gnu::init_priority(101)]] const QString kUserNotFoundKey = QStringLiteral("User not found");
[[gnu::init_priority(101)]] const QString kPrivateChatDisabledKey =
    QStringLiteral("Admin has disabled private chat in this group");

}  // namespace groupcells
