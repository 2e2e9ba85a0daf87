// The chat view's life: what loading, showing, hiding and layout do, in their order, and the
// observers each moment registers.
#include <QApplication>
#include <QThread>
#include <QTimer>

#include "core/database/DataBaseManager.h"
#include "core/engine/DNMRIMSystem.h"
#include "core/engine/DNMRIMWebServicer.h"
#include "core/engine/IMManagerKeys.h"
#include "core/foundation/NotificationNames.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/rooms/Contact.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "platform/NetworkClock.h"
#include "ui/chat/ChatPostList.h"
#include "ui/chat/ChatViewFrame.h"
#include "ui/chat/ChatWallpaper.h"
#include "ui/chat/ChatWindowWatch.h"
#include "ui/chat/IMDateTipView.h"
#include "ui/im/IMViewController.h"
#include "ui/im/IMViewPins.h"
#include "ui/im/IMViewQuoteEdit.h"

namespace {

void runLater(const IMViewController::Step& step, IMViewController& vc) {
  if (step) step(vc);
}

}  // namespace

void IMViewController::setSeperatedInWindow(bool separated) {
  seperatedInWindow_ = separated;
  if (separated) postList().hidePostListView();
}

void IMViewController::viewDidLoad() {
  BaseMessageViewController::viewDidLoad();
  haveMoreNewMessage = true;
  haveMoreOldMessage = true;
  dateTipView_->hide();
  customUI();
  updateBGImageView();
  runLater(later().loadSchedules, *this);
  senderId = LoginManager::instance().loginAccountName();
  setupMessageNotification();
  setupMessageMutiUpdateNotification();
  setupMessageIncomingNotification();
  automaticallyScrollsToRow = -1;
  if (!firstLoadTargetChat) loadData();
  pins_->loadPinMessage();
  updateAddContactView();
  registerLoadObservers();

  const std::shared_ptr<Contact> peer = peerContact();
  const QString peerName = peer ? peer->accountName : QString();
  const QString account = senderId;
  // Both calls may reach the network or the database: they run off the GUI thread.
  platform::DispatchQueue::global()->async([account, peerName] {
    if (const auto web = DNMRIMSystem::defaultIMSystem().getIMWebServicerWithAccountName(account))
      web->checkUserRead(peerName);
    PersistentIMManager::instance().updateUserProfileRetainTopicMessage(peerName);
  });
  if (peer && !peer->isBotAccount() && !peer->isSBAccount() && roomInfo) {
    const std::optional<qint64> roomId = roomInfo->chatRoomId();
    platform::DispatchQueue::global()->async([account, roomId] {
      const auto servicer = std::dynamic_pointer_cast<DNMRIMMessageReceiveServicer>(
          DNMRIMSystem::defaultIMSystem().getMessageReceiveServicerWithAccountName(account));
      if (servicer) servicer->redo_decodeMessageWithRoomID(roomId);
    });
  }
}

void IMViewController::registerLoadObservers() {
  connect(tableView_, &IMTableView::boundsChanged, this, [this] { myBoundsChangeNotificationHandler(); });
  // The resizes of the view's own window are watched from each showing (chatwindow::watchOwnWindow): the
  // window it is in may change between the pane and a separate window.
  loadTokens_ << observe(foundation::kUpdateTabbarAppIconBadgeNotification, [this](const platform::Notification& n) {
    if (later().onBadgeUpdateNotification) later().onBadgeUpdateNotification(*this, n);
  });
  loadTokens_ << observe(foundation::kUpdateDeleteTimeNotification,
                         [this](const platform::Notification& n) { updateRoomDeleteTimerFromNotif(n); });
  checkInputTextToSetupUI();
  loadTokens_ << observe(foundation::kContactDataUpdateNotification,
                         [this](const platform::Notification& n) { contactDataReloadNotify(n); });
  loadTokens_ << observe(foundation::kUserTypingNotification,
                         [this](const platform::Notification& n) { handleUserTypeingMsgNotify(n); });
  watchPostList(loadTokens_);
  addStickerObserver();
  // The window becoming the active one arrives as an activation change (changeEvent).
  loadTokens_ << observe(foundation::kApplicationWillResignActiveNotification,
                         [this](const platform::Notification&) { storeInputText(); });
}

void IMViewController::viewWillAppear() {
  BaseMessageViewController::viewWillAppear();
  // The pinned list rests folded.
  pins_->setIsPinFolded(true);
  chatwindow::watchOwnWindow(*this, watchedWindow_);
  resizeMessage();
  if (automaticallyScrollsToRow != -1) {
    tableView_->scrollRowToVisible(automaticallyScrollsToRow);
    QPointer<IMViewController> weakSelf(this);
    QTimer::singleShot(0, this, [weakSelf] {
      if (!weakSelf) return;
      weakSelf->tableView_->scrollRowToVisible(weakSelf->automaticallyScrollsToRow);
      weakSelf->automaticallyScrollsToRow = -1;
      if (weakSelf->textView) weakSelf->textView->setFocus();
    });
  }
  chatframe::startTick(this, refreshTimer_, source_.framePlan(), [this] { refreshTimerFired(); });
  if (firstUnreadChat) {
    const ChatPtr target = std::exchange(firstUnreadChat, nullptr);
    scrollToChat(target, false);
  } else if (firstLoadTargetChat) {
    const ChatPtr target = std::exchange(firstLoadTargetChat, nullptr);
    scrollToChat(target, true);
  }
  runLater(later().onBadgeUpdate, *this);
  registerAppearObservers();
}

void IMViewController::rebuildRows() {
  QList<ChatPtr> chats;
  for (const IMMessageUIModelPtr& row : messages)
    if (auto chat = row ? std::dynamic_pointer_cast<Chat>(row->tag) : nullptr) chats << chat;
  // A reader at the newest message stays there although every row changes height.
  const bool atBottom = tableView_ && tableView_->isAtBottom();
  messages.clear();
  messages = chatModelsToIMMessageUIModel(chats);
  reloadMessageTable();
  if (atBottom) tableView_->scrollToEndOfDocument();
}

void IMViewController::registerAppearObservers() {
  removeAppearObservers();
  appearTokens_ << observe(foundation::kReloadChatAppearanceNotification, [this](const platform::Notification& n) {
    if (later().reloadAppearanceSetting) later().reloadAppearanceSetting(*this, n);
  });
  appearTokens_ << observe(foundation::kOpenScreenshotBySpaceNotification,
                           [this](const platform::Notification&) { openScreenShotByHotKey(); });
  // The key event lives only while the key monitor posts it: heard there and then, on the GUI
  // thread the monitor runs on, never from a queue.
  QPointer<IMViewController> weakSelf(this);
  appearTokens_ << platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kShortcutPressedNotification, {}, nullptr, [weakSelf](const platform::Notification& n) {
        if (weakSelf && QThread::currentThread() == weakSelf->thread()) weakSelf->onShortCutPressed(n);
      });
  appearTokens_ << observe(foundation::kWallpaperChangeNotification,
                           [this](const platform::Notification& n) { wallpaper().wallPaperChangeNotif(n); });
}

void IMViewController::viewDidAppear() {
  BaseMessageViewController::viewDidAppear();
  if (!configed_) {
    markRoomReadOnFirstAppearance();
    // A chat just opened is answered by typing: the input takes the keyboard.
    if (textView && textView->isVisible()) textView->setFocus(Qt::OtherFocusReason);
  }
  initializeGoDownButton();
  configed_ = true;
  resizeMessage();
  if (roomInfo && !roomInfo->showInChatroomList) {
    roomInfo->showInChatroomList = true;
    roomInfo->lastUpdateTime = platform::NetworkClock::sharedNetworkClock().now();
    // The shown record is the GUI thread's: the write works on a copy, and the stored row comes
    // back through a read whose answer is applied here.
    const auto row = std::make_shared<ChatRoom>(*roomInfo);
    const QString account = senderId;
    QPointer<IMViewController> weakSelf(this);
    platform::DispatchQueue::global()->async([row, account, weakSelf] {
      const auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account);
      if (!queue) return;
      queue->inDatabase([&](database::Connection& db) { row->updateShowInChatroomListAndLastUpdateTime(db); });
      // Named, so the list may move the room's row in place rather than load the whole list.
      platform::NotificationCenter::defaultCenter().post(foundation::kChatlistDataUpdateNotification, {},
                                                         {{engine::hub::kRoomKey, QVariant::fromValue(row)}});
      platform::DispatchQueue::main()->async([weakSelf] {
        if (weakSelf) weakSelf->reloadRoomInfoThen({});
      });
    });
  }
  const std::shared_ptr<Contact> peer = peerContact();
  if (peer && peer->illegalAlert.value_or(0) == 1)
    platform::NotificationCenter::defaultCenter().post(foundation::kShowAlertTipNotification);
}
