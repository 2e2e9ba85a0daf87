// The chat list following the message hub: new messages, changed messages and immediate
// updates decide between refreshing the top row, moving a changed chat's row and reloading the
// list (chatlist::ChatListLiveUpdate); rows are re-read on the loader's queue and every change of
// the list is applied here, on the main thread.
#include "core/chatlist/ChatListLiveUpdate.h"
#include "core/chatlist/ChatListLoader.h"
#include "core/chatlist/ChatListRowMove.h"
#include "core/database/DataBaseManager.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "ui/chatlist/ChatListModel.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/foundation/ObserverTokens.h"

namespace {

// Observes the name on the main queue unless already observed; the controller is held weakly.
void observe(platform::NotificationCenter::ObserverToken& token, const QString& name, ChatListViewController* owner,
             std::function<void(ChatListViewController&, const platform::Notification&)> handler) {
  if (token != 0) return;
  QPointer<ChatListViewController> weakSelf(owner);
  token = platform::NotificationCenter::defaultCenter().addObserver(
      name, {}, platform::DispatchQueue::main(), [weakSelf, handler](const platform::Notification& notification) {
        if (weakSelf) handler(*weakSelf, notification);
      });
}

}  // namespace

void ChatListViewController::setupMessageNotification() {
  observe(imMessageUpdateNotificationObject_, foundation::kMessageUpdatedImmediateNotification, this,
          [](ChatListViewController& self, const platform::Notification& n) {
            self.handleDecision(self.liveUpdate_->messageUpdatedImmediate(n.userInfo, self.dataSource_));
          });
}

void ChatListViewController::setupMessageIncomingNotification() {
  observe(imMessageIncomingNotificationObject_, foundation::kMessageIncomingMultiNotification, this,
          [](ChatListViewController& self, const platform::Notification& n) {
            self.handleDecision(self.liveUpdate_->messageIncoming(n.userInfo, self.dataSource_));
          });
}

void ChatListViewController::setupMessageUpdateMutliNotification() {
  observe(imMessageUpdateMutliNotificationObject_, foundation::kMessageUpdatedMultiNotification, this,
          [](ChatListViewController& self, const platform::Notification& n) {
            self.handleDecision(self.liveUpdate_->messageUpdateMulti(n.userInfo, self.dataSource_));
          });
}

void ChatListViewController::removeAppearanceObservers() {
  // The update-multi observer stays until the controller goes.
  observertokens::removeAll(
      {&imMessageUpdateNotificationObject_, &imMessageIncomingNotificationObject_, &chatlistDataUpdateToken_});
}

void ChatListViewController::handleDecision(const chatlist::LiveUpdateDecision& decision) {
  using Action = chatlist::LiveUpdateDecision::Action;
  QPointer<ChatListViewController> weakSelf(this);
  switch (decision.action) {
    case Action::None:
      return;
    case Action::FullReload:
      if (decision.changed)
        moveChangedChatOrReload(*decision.changed);
      else
        getChatRoomData();
      return;
    case Action::RefreshTopRow:
      loader_->requestReread(decision.row, [weakSelf](const chatlist::ChatListRow& fresh) {
        if (weakSelf) weakSelf->applyRefreshedTopRow(fresh);
      });
      // The loader's queue runs the re-read before this load, so the row is redrawn first.
      if (decision.reloadAfterRefresh) getChatRoomData();
      return;
    case Action::ResortList: {
      auto resort = [weakSelf](const chatlist::ChatListRow& fresh) {
        if (!weakSelf) return;
        ChatListViewController& self = *weakSelf;
        self.dataSource_ =
            chatlist::ChatListLiveUpdate::resortAfterUpdate(self.dataSource_, fresh, self.options_.disableDraftSync);
        if (self.searching_) {
          self.searchDataSourceAndUpdateTableView();
        } else {
          self.reloadTable();
        }
        DataBaseManager::instance().setChatRoomDataUpdate(false);
      };
      if (decision.needsReread()) {
        loader_->requestReread(decision.row, resort);
      } else {
        resort(ChatRoomPtr());
      }
      return;
    }
  }
}

void ChatListViewController::moveChangedChatOrReload(const chatlist::ChangedChat& chat) {
  // Only a whole list with no load under way is what a move starts from.
  const quint64 generation = loader_->loadGeneration();
  if (generation != appliedLoadGeneration_) {
    getChatRoomData();
    return;
  }
  QPointer<ChatListViewController> weakSelf(this);
  loader_->requestChangedRow(
      takeSnapshot(), chat.kind, chat.id, [weakSelf, generation](const std::optional<chatlist::ChatListRow>& fresh) {
        if (!weakSelf) return;
        ChatListViewController& self = *weakSelf;
        // A load asked for meanwhile brings the whole list.
        if (self.loader_->loadGeneration() != generation) return;
        const std::optional<QList<chatlist::ChatListRow>> moved =
            fresh ? chatlist::moveChangedRow(self.dataSource_, *fresh, self.options_.disableDraftSync) : std::nullopt;
        if (!moved) {
          self.getChatRoomData();
          return;
        }
        self.showMovedList(*moved);
      });
}

void ChatListViewController::applyRefreshedTopRow(const chatlist::ChatListRow& fresh) {
  const int position = chatlist::indexOfSameChat(dataSource_, fresh);
  if (position < 0) return;
  // Another chat of the same batch may have been moved above the row meanwhile, so the row takes
  // the place the display order gives it; in place only where that is where it stands.
  const std::optional<QList<chatlist::ChatListRow>> moved =
      chatlist::moveChangedRow(dataSource_, fresh, options_.disableDraftSync);
  if (moved && chatlist::indexOfSameChat(*moved, fresh) != position) {
    showMovedList(*moved);
    return;
  }
  chatlist::ChatListLiveUpdate::applyRefreshedRow(dataSource_, fresh);
  if (searching_) {
    chatlist::ChatListLiveUpdate::applyRefreshedRow(searchResult_, fresh);
    reloadTable();
  } else {
    model_->replaceRow(position, fresh);
    if (chatlist::sameChat(selectRoom_, fresh)) selectRoom_ = fresh;
  }
  // Shown at once; where its place is uncertain, the whole load puts it there.
  if (!moved) getChatRoomData();
}

void ChatListViewController::showMovedList(const QList<chatlist::ChatListRow>& rows) {
  // Shown as a load's list is shown.
  dataSource_ = rows;
  if (searching_)
    searchDataSourceAndUpdateTableView();
  else
    reloadTable();
  checkStartChatViewNeedShow();
  DataBaseManager::instance().setChatRoomDataUpdate(false);
}

void ChatListViewController::chatListDataReloadNotify(const platform::Notification& notification) {
  const chatlist::ChangedChat chat = chatlist::classifyRoom(notification.userInfo.value(engine::hub::kRoomKey));
  if (chat.kind == chatlist::RowKind::Room || chat.kind == chatlist::RowKind::Group)
    moveChangedChatOrReload(chat);
  else
    getChatRoomData();
}

void ChatListViewController::notificationDraftSync() {
  getChatRoomData();
}
