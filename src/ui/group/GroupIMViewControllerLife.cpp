// The group chat view's life: what loading, showing, hiding and layout do, in their order, and
// the observers each moment registers and removes.
#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include "core/database/DataBaseManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NetworkClock.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/chat/ChatWindowWatch.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/foundation/IMTextView.h"
#include "ui/group/GroupHeadMenu.h"
#include "ui/group/GroupIMViewController.h"
#include "ui/group/GroupMemberNames.h"
#include "ui/group/GroupPins.h"

namespace {

void runLater(const char* name, const grouplater::Step& step, GroupIMViewController& vc) {
  if (step) {
    step(vc);
  } else {
    DLogDebug("group view: %@ is not available", QString::fromLatin1(name));
  }
}

}  // namespace

void GroupIMViewController::setSeperatedInWindow(bool separated) {
  seperatedInWindow_ = separated;
  if (separated) {
    postList().hidePostListView();
  }
}

void GroupIMViewController::viewDidLoad() {
  BaseMessageViewController::viewDidLoad();
  haveMoreNewMessage = true;
  haveMoreOldMessage = true;
  dateTipView_->hide();
  const bool invited = roomInfo_ && roomInfo_->relation == 0;
  customUI(invited);
  setIsBannedSpeaking(roomInfo_ && roomInfo_->ban_expired_time.value_or(0) > 0);
  configTableView();
  updateBGImageView();
  runLater("loadScheduleMessages", later().loadScheduleMessages, *this);
  const QString account = LoginManager::instance().loginAccountName();
  BaseMessageViewController::senderId =
      roomInfo_ && roomInfo_->type.value_or(0) == 1 ? roomInfo_->anonymous_name : account;
  setupMessageNotification();
  setupMessageMutiUpdateNotification();
  setupMessageIncomingNotification();
  automaticallyScrollsToRow = -1;
  // The member contacts name the rows: their read starts with the page's, off the GUI thread.
  memberNames().request(roomInfo_);
  // Only a member's view reads its messages; an invited one loads them on joining.
  if (!firstLoadTargetChat && roomInfo_ && roomInfo_->relation == 1) loadData();
  headMenu().loadGroupRead();
  pins().loadPinMessage();
  registerLoadObservers();
  checkInputTextToSetupUI();

  if (roomInfo_) {
    const GroupInfoPtr group = roomInfo_;
    const bool anonymous = group->type.value_or(0) == 1;
    const bool noMembers = group->memberList.isEmpty();
    const ReadCalls calls = readCalls();
    // Each may reach the network or the database: they run off the GUI thread.
    platform::DispatchQueue::global()->async([calls, group, anonymous, noMembers] {
      calls.checkGroupRead(group->groupId.value_or(0), anonymous);
      calls.getChatRoomInfoAndUpdate(group);
      if (noMembers) calls.getChatRoomMemberListAndUpdate(group);
    });
  }
  addStickerObserver();
  watchPostList(loadTokens_);
}

void GroupIMViewController::registerLoadObservers() {
  connect(tableView_, &IMTableView::boundsChanged, this, [this] { myBoundsChangeNotificationHandler(); });
  loadTokens_ << observe(foundation::kContactDataUpdateNotification,
                         [this](const platform::Notification& n) { contactDataReloadNotify(n); });
  // Resizes of the view's own window reach it as its own resize (resizeEvent).
  loadTokens_ << observe(foundation::kGroupReadUpdateNotification,
                         [this](const platform::Notification& n) { headMenu().handleGroupReadUpdate(n); });
  loadTokens_ << observe(foundation::kUpdateTabbarAppIconBadgeNotification,
                         [this](const platform::Notification&) { onBadgeUpdate(); });
  loadTokens_ << observe(foundation::kGroupTypingNotification,
                         [this](const platform::Notification& n) { handleGroupTypeingMsgNotify(n); });
  loadTokens_ << observe(foundation::kApplicationWillResignActiveNotification,
                         [this](const platform::Notification&) { willResignActiveNotification(); });
  // A window becoming main arrives as the activation change of this view's window (event()).
}

void GroupIMViewController::viewWillAppear() {
  BaseMessageViewController::viewWillAppear();
  pins().setIsPinFolded(true);
  // Only the resizes of the window the view is in now count (the pane or a window of its own).
  chatwindow::watchOwnWindow(*this, watchedWindow_);
  if (automaticallyScrollsToRow != -1) {
    tableView_->scrollRowToVisible(automaticallyScrollsToRow);
    QPointer<GroupIMViewController> weakSelf(this);
    platform::DispatchQueue::main()->async([weakSelf] {
      if (!weakSelf) return;
      weakSelf->tableView_->scrollRowToVisible(weakSelf->automaticallyScrollsToRow);
      if (weakSelf->textView) weakSelf->textView->setFocus();
      weakSelf->automaticallyScrollsToRow = -1;
    });
  }
  chatframe::startTick(this, refreshTimer_, source()->framePlan(), [this] { refreshTimer(); });
  if (firstUnreadChat) {
    scrollToChat(std::exchange(firstUnreadChat, nullptr), false);
  } else if (firstLoadTargetChat) {
    scrollToChat(std::exchange(firstLoadTargetChat, nullptr), true);
  } else {
    QPointer<GroupIMViewController> weakSelf(this);
    platform::DispatchQueue::main()->async([weakSelf] {
      if (weakSelf && !weakSelf->rows.isEmpty()) weakSelf->tableView_->scrollRowToVisible(weakSelf->rows.size() - 1);
    });
  }
  onBadgeUpdate();
  groupSuspendUpdateUI();
  if (roomInfo_ && roomInfo_->relation == 0 && !groupjoinview_) showJoinView();
  updateInputPlaceHolder();
  checkShareLink();
  speakLimits_->checkAndSetupLimitSpeakingTimer();
  registerAppearObservers();
}

void GroupIMViewController::registerAppearObservers() {
  removeAppearObservers();
  appearTokens_ << observe(foundation::kReloadChatAppearanceNotification,
                           [this](const platform::Notification&) { reloadAppearanceSetting(); });
  if (!deleteTimeToken_)
    deleteTimeToken_ = observe(foundation::kUpdateDeleteTimeNotification,
                               [this](const platform::Notification& n) { updateRoomDeleteTimerFromNotif(n); });
  appearTokens_ << observe(foundation::kWallpaperChangeNotification,
                           [this](const platform::Notification& n) { wallpaper().wallPaperChangeNotif(n); });
  appearTokens_ << observe(foundation::kOpenScreenshotBySpaceNotification,
                           [this](const platform::Notification&) { openScreenShotByHotKey(); });
}

void GroupIMViewController::viewDidAppear() {
  BaseMessageViewController::viewDidAppear();
  updateHeadView();
  if (!configed_) markGroupReadOnFirstAppearance();
  initializeGoDownButton();
  configed_ = true;
  resizeMessage();
  if (roomInfo_ && !roomInfo_->showInChatroomList) {
    roomInfo_->showInChatroomList = true;
    roomInfo_->lastUpdateTime = platform::NetworkClock::sharedNetworkClock().now();
    const auto row = std::make_shared<GroupInfo>(*roomInfo_);
    const QString account = LoginManager::instance().loginAccountName();
    // Written off the GUI thread; the chat list hears of it once it is stored.
    platform::DispatchQueue::global()->async([row, account] {
      const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
      if (!queue) return;
      queue->inDatabase([&](database::Connection& db) { row->updateShowInChatroomListAndLastUpdateTime(db); });
      platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification);
    });
  }
  // The key event lives only while the key monitor posts it: heard there, on its thread.
  if (!shortcutToken_) {
    QPointer<GroupIMViewController> weakSelf(this);
    shortcutToken_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kShortcutPressedNotification, {}, nullptr, [weakSelf](const platform::Notification& n) {
          if (weakSelf && QThread::currentThread() == weakSelf->thread()) weakSelf->onShortCutPressed(n);
        });
  }
}
