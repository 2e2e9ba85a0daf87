/*
 * Takes the program from launch to its first window and on through login, logout, activation and
 * key presses. Launching passes between a worker queue, for the database and the keychain, and the
 * GUI thread, for services and windows; each stage queues the next, so their order holds without
 * blocking the GUI. One window at a time is current_, and the single menu bar moves along with it.
 * Menu items and function keys reach that window's content by method name, so content lacking the
 * method simply ignores them. The application-wide event filter goes in once the first window has
 * been made.
 */
#include "app/AppDelegate.h"

#include <malloc.h>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHostInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QSysInfo>
#include <QWidget>
#include <mutex>

#include "app/AlbumWindowWiring.h"
#include "app/CalendarEntriesWiring.h"
#include "app/CallsWiring.h"
#include "app/CardDraftWiring.h"
#include "app/ChatViewsWiring.h"
#include "app/ChooserWiring.h"
#include "app/ConferenceWiring.h"
#include "app/ContactsWiring.h"
#include "app/EmojiWiring.h"
#include "app/ForwardWiring.h"
#include "app/GiphyWiring.h"
#include "app/GroupWindowsWiring.h"
#include "app/KanbanAttachWiring.h"
#include "app/KanbanListWiring.h"
#include "app/KanbanSecondaryWiring.h"
#include "app/KanbanTextsWiring.h"
#include "app/LaunchOnLogin.h"
#include "app/LinksWiring.h"
#include "app/LogArchiveScanSecrets.h"
#include "app/MainFeatureWindows.h"
#include "app/MessageItemsWiring.h"
#include "app/PostNoticeWiring.h"
#include "app/PreviewWiring.h"
#include "app/ReadInfoWiring.h"
#include "app/ReminderWiring.h"
#include "app/SafeBoxChatWiring.h"
#include "app/SafeBoxServicerWiring.h"
#include "app/SafeBoxWiring.h"
#include "app/ScheduleWiring.h"
#include "app/SinglePostWindowWiring.h"
#include "app/StickersWiring.h"
#include "app/TagsSearchWiring.h"
#include "app/UpcaseContactRepair.h"
#include "core/api/RemoteSettingManager.h"
#include "core/api/calls/LogUpload.h"
#include "core/calls/SignalManager.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/database/DataBaseManager.h"
#include "core/emoji/EmojiDownloader.h"
#include "core/emoji/EmojiJsonInfo.h"
#include "core/engine/DNMRIMWebServicerRead.h"
#include "core/engine/DraftArea.h"
#include "core/engine/IMManager.h"
#include "core/engine/SyncDeleteArea.h"
#include "core/filetransfer/AvatarLoader.h"
#include "core/filetransfer/BroadcastTransfer.h"
#include "core/filetransfer/DNMRIMDownloadFileServicer.h"
#include "core/filetransfer/DataTransferHandler.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DNMRLogManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/MiscUtil.h"
#include "core/foundation/NotificationNames.h"
#include "core/groupsending/GroupIMManager.h"
#include "core/notifications/NotificationListInstall.h"
#include "core/notifications/NotificationManager.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/receiving/DNMRIMMessageReceiveServicer.h"
#include "core/retained/DNMRIMRetainMessageServicer.h"
#include "core/sending/PersistentIMManager.h"
#include "core/session/LoginManager.h"
#include "core/settings/InAppSettingManager.h"
#include "core/signin/IdleLogout.h"
#include "core/stickers/DNMRStickerServicer.h"
#include "platform/Bundle.h"
#include "platform/DesktopNotifications.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/Keychain.h"
#include "platform/NetworkClock.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerEvents.h"
#include "platform/UserDefaults.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/chatlist/ChatTableCellView.h"
#include "ui/feedback/IllegalReportViewController.h"
#include "ui/foundation/ShortcutKeyUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/main/MainViewController.h"
#include "ui/notifications/NotificationListCell.h"
#include "ui/shell/MainWindowController.h"
#include "ui/signin/LoginWindowController.h"
#include "ui/signin/WebLoginViewController.h"

namespace {

// Guards the object inside steps(); take it before calling steps().
std::mutex stepsMutex;
// The defaults are built on first use and stay replaceable through setStartupSteps().
AppDelegate::StartupSteps& steps() {
  // Notes whose files did not all go up before the program ended go up again at launch.
  // The emoji GIFs the catalogue lists and this computer lacks are fetched once per launch.
  static AppDelegate::StartupSteps s{[] { filetransfer::DataTransferHandler::create()->uploadNoteFiles(); },
                                     [] { EmojiDownloader().downloadEmojiGIF(); }, [] { app::installCalls(); }};
  return s;
}

// Answers a copy, so a step runs after the lock is released and may itself replace the steps
// without a deadlock.
AppDelegate::StartupSteps currentSteps() {
  std::lock_guard<std::mutex> lock(stepsMutex);
  return steps();
}

}  // namespace

// Counts only for steps not yet fetched: the call manager's is fetched in startApplication(), the
// uploads and emoji GIFs in finishLaunching(). An empty function switches its step off, leaving a
// log line.
void AppDelegate::setStartupSteps(StartupSteps s) {
  std::lock_guard<std::mutex> lock(stepsMutex);
  steps() = std::move(s);
}

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
  // Only the recipes are kept here; no window is built until launching has found out which one is
  // wanted.
  mainFactory_ = [] { return new MainWindowController(new MainViewController); };
  loginFactory_ = [] { return new LoginWindowController; };
  clock_ = [] { return QDateTime::currentDateTimeUtc(); };
  activationChecks_ = [this] {
    checkRemoteDelete();
    checkVersionByServer();
  };
  buildMenus();
}

AppDelegate::~AppDelegate() {
  // The observer handle is meaningful only after registration, which a launch cut short never
  // reaches.
  if (logoutObserved_) platform::NotificationCenter::defaultCenter().removeObserver(logoutObserver_);
  // The application object may already be gone when the delegate is destroyed.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  // A menu bar with a parent belongs to that window and is deleted with it; deleting it only when
  // it has none avoids doing so twice.
  if (menuBar_ && !menuBar_->parent()) delete menuBar_;
}

// Creates the actions with empty titles, which setMenuTitles() fills in. The bar starts without a
// parent, because no window exists yet.
void AppDelegate::buildMenus() {
  menuBar_ = new QMenuBar;
  appMenue_ = menuBar_->addMenu(QString());
  aboutBrisvane_ = appMenue_->addAction(QString(), this, &AppDelegate::menuAboutAction);
  appMenue_->addSeparator();
  settingMenu_ = appMenue_->addAction(QString(), this, &AppDelegate::settingAction);
  feedbackMenu_ = appMenue_->addAction(QString(), this, &AppDelegate::sendFeedbackAction);
  logoutMenu_ = appMenue_->addAction(QString(), this, &AppDelegate::menuLogoutAction);
  appMenue_->addSeparator();
  hideBrisvane_ = appMenue_->addAction(QString(), this, [this] {
    if (current_) current_->hide();
  });
  quitBrisvane_ = appMenue_->addAction(QString(), qApp, &QCoreApplication::quit);
  // The application menu's standard key equivalents (Cmd+H, Cmd+Q on the system's own menus).
  hideBrisvane_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  quitBrisvane_->setShortcut(QKeySequence::Quit);
  // Application-wide context, so both shortcuts also work from windows that do not hold the menu
  // bar.
  hideBrisvane_->setShortcutContext(Qt::ApplicationShortcut);
  quitBrisvane_->setShortcutContext(Qt::ApplicationShortcut);
  buildChatMenu();
  setMenuTitles();
}

// Runs at construction and again once the language is set, so it must only change texts and never
// add actions. The name replaces the placeholder: "Quit %@" with the name "Abc" becomes "Quit
// Abc".
void AppDelegate::setMenuTitles() {
  const QString name = MiscUtil::getAppName();
  settingMenu_->setText(foundation::localized(QStringLiteral("setting_tittle")));
  logoutMenu_->setText(foundation::localized(QStringLiteral("item_logout")));
  feedbackMenu_->setText(foundation::localized(QStringLiteral("title_feedback")));
  appMenue_->setTitle(name);
  aboutBrisvane_->setText(
      platform::stringWithFormat(foundation::localized(QStringLiteral("setting_about_item")), name));
  hideBrisvane_->setText(platform::stringWithFormat(foundation::localized(QStringLiteral("Hide %@")), name));
  quitBrisvane_->setText(platform::stringWithFormat(foundation::localized(QStringLiteral("Quit %@")), name));
  setChatMenuTitles();
}

void AppDelegate::applicationDidFinishLaunching() {
  DNMRLogManager::instance();
  // The language comes before the titles, which are looked up in it.
  BundleEx::setLanguage(InAppSettingManager::getUseSetCurrentLanguage().value(QStringLiteral("code")).toString());
  setMenuTitles();
  DLogInfo("applicationDidFinishLaunching");
  // The steps that open the account's database or ask the keychain run on a worker in their
  // order; the GUI thread keeps turning and takes each result when it comes.
  if (!startupQueue_) startupQueue_ = platform::DispatchQueue::create(QStringLiteral("DNMR.App.Startup"));
  // The delegate may be destroyed while the worker is busy. The guarded pointer is tested only
  // back on the GUI thread, where it can be used without racing that destruction.
  QPointer<AppDelegate> self(this);
  startupQueue_->async([self] {
    // The reset has to come before LoginManager exists: on a first launch it purges the keychain
    // from which LoginManager reads the account name.
    firstLaunchResetOrTableCheck();
    LoginManager::instance();  // reads the signed-in account's name from the keychain
    platform::DispatchQueue::main()->async([self] {
      if (self) self->continueLaunchingAfterDatabaseCheck();
    });
  });
}

// Second stage, on the GUI thread: installs the services, starts listening for logouts and
// notification clicks, then sends the token question back to the worker.
void AppDelegate::continueLaunchingAfterDatabaseCheck() {
  startApplication();

  // Registering twice would run logout() twice for one notification.
  if (!logoutObserved_) {
    QPointer<AppDelegate> self(this);
    // Delivered on the main queue, since logout() closes and creates widgets.
    logoutObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kUserLogoutNotification, QVariant(), platform::DispatchQueue::main(),
        [self](const platform::Notification& note) {
          if (self) self->logout(logoutMessage(note.userInfo));
        });
    logoutObserved_ = true;
  }
  // There may be no desktop notifications at all, in which case no click can arrive either.
  if (platform::DesktopNotifications* n = IMManager::instance().desktopNotifications()) {
    connect(n, &platform::DesktopNotifications::activated, this, &AppDelegate::notificationActivated,
            Qt::UniqueConnection);
  }

  // The token lives in the keychain.
  QPointer<AppDelegate> self(this);
  startupQueue_->async([self] {
    LoginManager& session = LoginManager::instance();
    // Both are needed: a stored token with automatic login switched off still leads to the login
    // window.
    const bool signedIn = !session.token().isEmpty() && session.getAutoLoginEnable();
    platform::DispatchQueue::main()->async([self, signedIn] {
      if (self) self->finishLaunching(signedIn);
    });
  });
}

// Last stage, on the GUI thread: makes and registers the first window, starts the background jobs
// and announces the end of launching.
void AppDelegate::finishLaunching(bool signedIn) {
  if (signedIn) {
    QWidget* window = mainFactory_();
    // Made current before it is shown, so the menu bar and the enabled menu items are in place
    // when it appears.
    changeMainWindowController(window);
    returnLoadMemoryOnceListed(window);
    // A hidden start still builds the window and connects; only showing it is left to a later
    // reopen or notification click.
    if (!startHidden_) showWindow(window);
    LoginManager::instance().connectToServer();
  } else {
    QWidget* window = makeLoginWindow();
    changeMainWindowController(window);
    if (!startHidden_) showWindow(window);
  }

  // The database fix-up waits on the account's write queue: off the GUI thread.
  platform::DispatchQueue::create("DNMR.App.FixUp")->async([] { app::fixUpcaseContactDBIssue(); });
  checkNoteUpload();
  // Installed on the application object, the filter sees the events of all widgets. Key presses
  // before this point are not handled here.
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
  if (auto download = currentSteps().downloadEmojiGIF) {
    download();
  } else {
    DLogInfo("emoji download not available");
  }
  // Set before the signal, so a receiver already finds the launch complete. From here on
  // applicationShouldHandleReopen() no longer touches startHidden_.
  launched_ = true;
  Q_EMIT launchFinished();
}

// Runs on the startup worker, so it must not touch widgets. A first launch clears settings and
// keychain and stops there; a later one opens the signed-in account's database and creates the
// tables it lacks.
void AppDelegate::firstLaunchResetOrTableCheck() {
  if (DataBaseManager::isFirstTimeLunchAPP()) {
    DLogInfo("Delete all nsuser defautls and Keychain");
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.reset();
    defaults.synchronize();
    platform::Keychain::purgeService(platform::Keychain::getServiceName());  // errors ignored
    return;
  }
  const QString account = LoginManager::instance().loginAccountName();
  // Nobody is signed in, so there is no database to choose.
  if (account.isEmpty()) return;
  if (auto queue = DataBaseManager::instance().getDBQueueWithAccountName(account)) {
    queue->inDatabase([](database::Connection& db) { DataBaseManager::instance().checkAndCreateTableNotExist(db); });
    DLogInfo("account database opened and its tables checked");
  }
}

// Connects the layers that do not know each other: core services get their handlers, and views get
// functions that reach the services. It runs before the first window is made, because views use
// these hooks once they exist.
void AppDelegate::startApplication() {
  EmojiJsonInfo::install();
  api::RemoteSettingManager::instance().updateRemoteSetting();
  DNMRLogManager::instance();
  platform::NetworkClock::sharedNetworkClock();
  DataBaseManager::instance();
  LoginManager::instance();
  IMManager::instance();
  DNMRIMMessageReceiveServicer::install();
  NotificationManager::install();
  DNMRIMRetainMessageServicer::install();
  DNMRStickerServicer::install();
  DNMRPostServicer::install();
  app::installSafeBoxServicer();
  notifications::installNotificationList();
  app::installEmojiServices();
  app::installLinksServices();
  app::installPreviewServices();
  app::installForwardServices();
  app::warmEmojiCatalogue();
  app::installReadInfoServices();
  app::installMessageItems();
  app::installPostNotices();
  app::installKanbanTexts();
  app::installKanbanAttachTiles();
  app::installKanbanSecondaryWindows();
  app::installCardDraftsAndMentions();
  app::installGiphyLookUp();
  app::installChatViews();
  app::installContacts();
  app::installGroupPages();
  app::installConferenceRoom();
  app::installStickerPicker();
  app::installScheduleMode();
  app::installReminderServices();
  app::installSafeBox();
  app::installSafeBoxChat();
  app::installCalendarEntries();
  app::installTagsAndSearch();
  // The personal remote controls; the kanban list joins them in installKanbanList().
  DNMRIMRetainMessageServicer::setLaterAreas(
      {[](DNMRIMRetainMessageServicer& servicer) { servicer.remoteControl_fetchPersonalRemoteControl(); }, {}});
  // The handlers are matched by position, not by name; two neighbours with the same signature
  // could be swapped without the compiler noticing.
  DNMRIMRetainMessageServicer::setRemoteControlActions(
      {[](const QString& account) { LoginManager::instance().getUserProfile(account); },
       [](const QString& account) { LoginManager::instance().getBindingPhone(account); },
       [](const QJsonObject& record) { calls::SignalManager::instance().handleMissCallRemoteControl(record); },
       [](const QJsonObject& record, const QString& account) {
         calls::SignalManager::instance().handleNotFriendCallRemoteControl(record, account);
       }});
  app::installKanbanList();
  PersistentIMManager::install();
  GroupIMManager::install();
  // Read marks of peers and groups go to the web servicer's read area.
  engine::ReadArea::install();
  engine::SyncDeleteArea::install();
  // Drafts shared with the account's other devices, and broadcasts with their media uploads.
  engine::DraftArea::install();
  // Without a servicer, or with one that has no draft area, the request is dropped quietly.
  ChatListViewController::setDraftListRequest([](const std::shared_ptr<DNMRIMWebServicer>& servicer) {
    if (const auto area = servicer ? engine::DraftArea::of(*servicer) : nullptr) area->draft_getDraftList();
  });
  filetransfer::installBroadcastTransfer();
  // The chat list's read marks go out without a date, while the main view's, set further down,
  // pass on the read date they were given.
  chatlist::ChatRoomActions::setReadTimeSenders(
      {[](const QString& peer) { PersistentIMManager::instance().sendReadTimeToSender(peer); },
       [](const GroupInfoPtr& group) { GroupIMManager::instance().sendReadTimeToGroup(group); }});
  chatlist::ChatRoomActions::setLeaveGroupHandler(
      [](const GroupInfoPtr& group, std::function<void(qint64 status)> completion) {
        // Only the status code is passed on; the answer's JSON is dropped. The caller may leave
        // the completion empty, hence the test.
        GroupIMManager::instance().selfLeaveGroup(group, [completion](qint64 code, const QJsonValue&) {
          if (completion) completion(code);
        });
      });
  MainViewController::setReadTimeSenders({[](const QString& peer, double readDate) {
                                            PersistentIMManager::instance().sendReadTimeToSender(peer, readDate);
                                          },
                                          [](const GroupInfoPtr& group, double readDate) {
                                            GroupIMManager::instance().sendReadTimeToGroup(group, readDate);
                                          }});
  filetransfer::DataTransferHandler::registerWithHub();
  filetransfer::AvatarLoader::install();
  // Chat rows, message cells and the notification list all ask the one AvatarLoader through the
  // same function. The callback is moved along, so nothing here keeps a cell's closure alive.
  ChatTableCellView::setAvatarImageProvider([](const QString& photoKey, ChatTableCellView::AvatarArrived arrived) {
    return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
  });
  IMTableCellView::setAvatarImageProvider([](const QString& photoKey, IMTableCellView::AvatarArrived arrived) {
    return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
  });
  MainViewController::setAvatarImageLoader([](const QString& photoKey, std::function<void(const QImage&)> callback) {
    filetransfer::AvatarLoader::instance().getLocalAvatarImageByPhotoKey(photoKey, std::move(callback));
  });
  NotificationListCell::setAvatarImageProvider(
      [](const QString& photoKey, NotificationListCell::AvatarArrived arrived) {
        return filetransfer::AvatarLoader::instance().rowAvatarImage(photoKey, std::move(arrived));
      });
  app::registerFeatureWindows();
  app::singlePostWindowContent();
  app::albumWindowContent();
  // Takes the services as they stand, adds one entry and stores them back; starting from an empty
  // set would drop the other entries.
  imhead::Services head = IMViewController::headServices();
  head.illegalReportViewController = [](bool isGroup, qint64 targetID) -> QWidget* {
    // Created without a parent, so whoever asked for the window takes it over.
    auto* report = new IllegalReportViewController;
    report->setIsGroup(isGroup);
    report->setTargetID(targetID);
    return report;
  };
  IMViewController::setHeadServices(head);
  app::installChooserServices();
  filetransfer::DNMRIMDownloadFileServicer::install();
  LoginManager::registerSessionHooks();
  LoginManager::observeSessionEvents();
  platform::PowerEvents::start();
  api::installLogUpload();
  // Hands over the function and not its result, so nothing is read from the account at this point.
  DNMRLogManager::setSecretProvider(&logsecrets::accountSecrets);
  IdleLogout::instance().idelCheck_startIdleTimer();
  // Comes last, when the other services a call may need have been installed.
  if (auto start = currentSteps().startCallManager) {
    start();
  } else {
    DLogInfo("call manager not available");
  }
}

// Waits for the window's chat list to report that it is complete, then returns freed memory once.
// The list is searched for among all descendants; a null window or one without a list leaves
// nothing to wait for.
void AppDelegate::returnLoadMemoryOnceListed(QWidget* window) {
  auto* list = window ? window->findChild<ChatListViewController*>() : nullptr;
  if (!list) return;
  // Loading a large account's chat list leaves most of what its workers allocated free but still
  // held by the allocator's arenas; once the whole list is in, it goes back to the system. The
  // top rows the list shows first are not the end of the load.
  auto trimmed = std::make_shared<bool>(false);
  connect(list, &ChatListViewController::wholeListApplied, this, [this, trimmed](int rows) {
    // The signal can come again for later reloads. The flag is shared by the copies of the
    // closure, so only the first signal gets past this test.
    if (*trimmed) return;
    *trimmed = true;
    // Queued, so the signal's other receivers finish first and what they release is trimmed too.
    // chatListLoaded follows the trim, which lets a listener measure the memory after it.
    QMetaObject::invokeMethod(
        this,
        [this, rows] {
          malloc_trim(0);
          Q_EMIT chatListLoaded(rows);
        },
        Qt::QueuedConnection);
  });
}

// May answer null when there is no factory; changeMainWindowController() and showWindow() both
// ignore a null window.
QWidget* AppDelegate::makeLoginWindow() {
  if (loginFactory_) return loginFactory_();
  DLogError("no login window");
  return nullptr;
}

// Goes by the class name, so a subclass counts as well; null is not a login window.
bool AppDelegate::isLoginWindow(const QWidget* window) const {
  return window && window->inherits("LoginWindowController");
}

// Brings a window forward from any state: hidden, minimised or covered. Nothing happens on null.
void AppDelegate::showWindow(QWidget* window) {
  if (!window) return;
  // Clears only the minimised flag, so a maximised window comes back maximised.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

// Makes a window the current one and fits the menus to it: logout, settings, feedback and chat are
// for signed-in windows only. Null changes nothing, so the previous state stays. Showing the
// window is left to the caller.
void AppDelegate::changeMainWindowController(QWidget* windowController) {
  if (!windowController) return;
  current_ = windowController;
  const bool login = isLoginWindow(windowController);
  logoutMenu_->setEnabled(!login);
  settingMenu_->setEnabled(!login);
  feedbackMenu_->setVisible(!login);
  chatMenu_->setEnabled(!login);
  // The layout makes the menu bar a child of its window. That window would now delete it too,
  // which is why both window changes below detach it first.
  if (QLayout* layout = windowController->layout(); layout && menuBar_) layout->setMenuBar(menuBar_);
  if (auto* login = qobject_cast<LoginWindowController*>(windowController)) {
    // Unique, so making the same login window current again does not open two main windows for one
    // login.
    connect(login, &LoginWindowController::openMainWindow, this, &AppDelegate::openMainWindowAfterLogin,
            Qt::UniqueConnection);
  }
}

// Swaps the login window for a new main window.
void AppDelegate::openMainWindowAfterLogin() {
  QWidget* login = current_;
  QWidget* window = mainFactory_();
  // Detached before the old window goes, and only if that window really holds it.
  if (login && menuBar_ && menuBar_->parent() == login) menuBar_->setParent(nullptr);
  changeMainWindowController(window);
  // Shown before the login window closes, so the user has a window on screen throughout.
  showWindow(window);
  // This slot runs inside the login window's own signal, so the sender may only be deleted later,
  // once the event loop is back.
  if (login && login != window) {
    login->close();
    login->deleteLater();
  }
}

QString AppDelegate::logoutMessage(const QVariantMap& userInfo) {
  // A session the service ended by refusing its token says so; a chosen logout says nothing.
  const bool refused = userInfo.value(QString::fromLatin1(LoginManager::kLogoutReasonKey)).toString() ==
                       QLatin1String(LoginManager::kLogoutReasonTokenRefused);
  // A missing reason counts as a chosen logout, and the empty text keeps logout() from showing an
  // error.
  return refused ? foundation::localized(QStringLiteral("msg_session_ended")) : QString();
}

// Closes the current window and opens the login window, with a message when there is one. A second
// logout while the login window is current does nothing, so repeated notifications do not stack
// windows. With no current window at all, the login window is still made.
void AppDelegate::logout(const QString& message) {
  if (isLoginWindow(current_)) return;
  if (current_) {
    QObject* content = contentOf(current_);
    if (content && content->inherits("MainViewController")) {
      // Its observers must not outlive it; it removes them when asked.
      QMetaObject::invokeMethod(content, "removeAllObservers");
    }
    // Left in place, the menu bar and all its actions would be deleted together with the old
    // window.
    if (menuBar_ && menuBar_->parent() == current_) menuBar_->setParent(nullptr);
    QWidget* old = current_;
    // Cleared before closing, so code that runs during the close finds no current window instead
    // of one that is going away.
    current_ = nullptr;
    old->close();
    old->deleteLater();
  }
  QWidget* window = makeLoginWindow();
  changeMainWindowController(window);
  // The text is set before the window is shown, so it is there from the start.
  if (auto* login = qobject_cast<LoginWindowController*>(window); login && !message.isEmpty()) {
    if (WebLoginViewController* content = login->contentViewController()) content->showErrorText(message);
  }
  showWindow(window);
}

void AppDelegate::applicationWillResignActive() {
  NotificationManager::setApplicationActive(false);
  // Start of the time away, which applicationDidBecomeActive() compares with the interval.
  lastEnterBackgroundTime_ = clock_();
}

void AppDelegate::applicationDidBecomeActive() {
  // Desktop notifications are for an application the user is not looking at.
  NotificationManager::setApplicationActive(true);
  DLogInfo("applicationDidBecomeActive");
  DLogInfo("App version %@, Build version %@, OSX Version %@, PC Name %@", platform::Bundle::shortVersion(),
           platform::Bundle::version(), QSysInfo::prettyProductName(), QHostInfo::localHostName());
  const QDateTime now = clock_();
  // The first activation has no earlier time and therefore runs the checks. After that they need
  // an absence longer than the interval; one of exactly that length runs nothing.
  if (!lastEnterBackgroundTime_ || lastEnterBackgroundTime_->secsTo(now) > kActivationCheckIntervalSecs) {
    if (activationChecks_) activationChecks_();
  }
  // These two are asked on every activation, however short the absence; any limit of their own is
  // up to LoginManager.
  LoginManager::instance().checkNeedChangeToken();
  LoginManager::instance().checkNeedGetProfileV5();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
  // Asked for while still starting: the first window shows when it comes.
  if (!launched_) startHidden_ = false;
  // Before the first window exists current_ is null and this does nothing; clearing startHidden_
  // above is then what makes the window appear.
  showWindow(current_);
  return !hasVisibleWindows;
}

void AppDelegate::checkRemoteDelete() {
  LoginManager::instance().inAppAccountsRemoteDeleteCheck();
}

void AppDelegate::checkNoteUpload() {
  if (auto upload = currentSteps().uploadNoteFiles) {
    upload();
  } else {
    DLogInfo("note upload not available");
  }
}

void AppDelegate::notificationActivated(const QVariantMap& userInfo) {
  DLogInfo("Notification - Clicked");
  // A notification shown before a switch of accounts names a chat of the account it came for:
  // opened now, the same name would open a chat of the account signed in instead.
  const QString account = userInfo.value(QString::fromLatin1(NotificationManager::kAccountKey)).toString();
  // An empty name is refused on its own, since it would otherwise match the empty login name of a
  // signed-out program.
  if (account.isEmpty() || account != LoginManager::instance().loginAccountName()) {
    DLogInfo("Notification - Clicked for an account not signed in");
    return;
  }
  const QVariant data = userInfo.value(QStringLiteral("data"));
  // The window comes forward even when hidden or minimised; the chat follows once it is found.
  showWindow(current_);
  // Without a payload the click still brought the window forward, but no chat is opened.
  if (data.isValid()) {
    LoginManager::instance().viewcontrollerActionFromNotificationData(data.toMap());
  } else {
    DLogInfo("didActivateNotification No Data");
  }
}

// Finds methods known to Qt's meta-object system, inherited ones included. The signature is
// normalised first, so spacing does not matter; null answers false.
bool AppDelegate::respondsTo(QObject* object, const char* signature) {
  return object && object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature)) >= 0;
}

// Finds the object that carries out menu operations: the login window's content, else what the
// window's contentViewController() answers, else the window itself.
QObject* AppDelegate::contentOf(QWidget* window) {
  if (!window) return nullptr;
  if (auto* login = qobject_cast<LoginWindowController*>(window)) return login->contentViewController();
  if (respondsTo(window, "contentViewController()")) {
    QWidget* content = nullptr;
    // Called by name, so no window class is needed here. The method must be declared as returning
    // QWidget*, the type Qt is asked for; when the call fails, content stays null.
    QMetaObject::invokeMethod(window, "contentViewController", Q_RETURN_ARG(QWidget*, content));
    return content;
  }
  return window;
}

// Calls a method without arguments on the current content by its name, given without parentheses:
// "showSetting" is looked up as "showSetting()". The name is checked only at run time, so a
// renamed method stops working without a compile error.
void AppDelegate::sendToContent(const char* operation, bool mainWindowOnly) {
  if (!current_) return;
  // Keeps operations for signed-in users away from the login window, even if its content had a
  // method of that name.
  if (mainWindowOnly && !current_->inherits("MainWindowController")) return;
  QObject* content = contentOf(current_);
  if (respondsTo(content, (QByteArray(operation) + "()").constData())) QMetaObject::invokeMethod(content, operation);
}

// About, feedback and settings are offered to whatever content is current; the handlers from
// logout down to the moments insist on the main window.
void AppDelegate::menuAboutAction() {
  sendToContent("showAboutPopup", false);
}
void AppDelegate::sendFeedbackAction() {
  sendToContent("showFeedback", false);
}
void AppDelegate::settingAction() {
  sendToContent("showSetting", false);
}
void AppDelegate::menuLogoutAction() {
  sendToContent("showLogoutAlert", true);
}
void AppDelegate::shortcutKeysAction() {
  sendToContent("onOpenHotKeyList", true);
}
void AppDelegate::kanbanAction() {
  sendToContent("onOpenKanban", true);
}
void AppDelegate::safeboxAction() {
  sendToContent("onOpenSafeBox", true);
}
void AppDelegate::meAction() {
  sendToContent("onOpenMe", true);
}
void AppDelegate::momentAction() {
  sendToContent("onOpenMoment", true);
}

// Asking and setting both go by the path of the running executable.
bool AppDelegate::launchOnLogin() const {
  return app::isLaunchOnLoginEnabled(QCoreApplication::applicationFilePath());
}

void AppDelegate::setLaunchOnLogin(bool enabled) {
  // A failure is only logged, so a caller that shows the state has to ask launchOnLogin() again.
  if (!app::setLaunchOnLoginEnabled(enabled, QCoreApplication::applicationFilePath())) {
    DLogWarn("launch on login not changed");
  }
}

// Sees the events of every object in the GUI thread, so the cheap type test comes first. True ends
// the event here; false lets it go on to its receiver.
bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Qt hands a key press to the native window object before the widget, and that first delivery is
  // skipped here.
  if (!widget) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // An unhandled press travels up to the parent widgets: act on it once, where it was first
  // delivered. (The same event object reaching an ancestor of its first receiver is that trip; a
  // new press may reuse the address and carry the same time stamp.)
  if (key == lastKeyEvent_ && key->timestamp() == lastKeyTimestamp_ && lastKeyReceiver_ && lastKeyReceiver_ != widget &&
      widget->isAncestorOf(lastKeyReceiver_))
    return false;
  // The address is kept for comparison only and must never be followed, since the event is gone
  // after its delivery.
  lastKeyEvent_ = key;
  lastKeyTimestamp_ = key->timestamp();
  lastKeyReceiver_ = widget;
  return handleKeyPress(widget, key);
}

// The keypad flag is masked out and does not count as a modifier, while Ctrl+F4 is left alone. A
// matching key counts as handled even when the current content does nothing with it.
bool AppDelegate::functionKeyAction(QKeyEvent* event) {
  // The feature windows' function keys, with no modifier, as the shortcut list names them.
  if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  switch (event->key()) {
    case Qt::Key_F1:
      shortcutKeysAction();
      return true;
    case Qt::Key_F2:
      momentAction();
      return true;
    case Qt::Key_F3:
      meAction();
      return true;
    case Qt::Key_F4:
      safeboxAction();
      return true;
    case Qt::Key_F5:
      kanbanAction();
      return true;
    default:
      return false;
  }
}

// Tries the handlers in a fixed order: closing the window, function keys, the chat menu, Esc, and
// at last the general notification. The first that takes the key ends the search, so moving one
// changes which wins.
bool AppDelegate::handleKeyPress(QWidget* receiver, QKeyEvent* event) {
  if (ShortcutKeyUtil::isKeyCapsLock(event)) return false;
  // A modifier pressed alone is no key press of its own (the system reports it as a change of
  // flags): only the key it goes with counts.
  switch (event->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
      return false;
    default:
      break;
  }
  // The window that received the key, which can be a separate one and need not be current_.
  QWidget* window = receiver->window();
  if (ShortcutKeyUtil::isKeyW(event) && ShortcutKeyUtil::isPressingCommand(event)) {
    window->close();
    return true;
  }
  if (functionKeyAction(event)) return true;
  if (chatMenuKeyAction(window, event)) return true;
  // The variant holds just a pointer to an event owned by Qt, so an observer must not keep it
  // beyond the delivery.
  const QVariant object = QVariant::fromValue(static_cast<QEvent*>(event));
  if (ShortcutKeyUtil::isKeyEsc(event)) {
    // Some fields use Esc themselves; false lets the press reach them.
    if (ShortcutKeyUtil::fieldTakesEsc(receiver)) return false;
    // Content with an Esc of its own is told through the notification and its window stays open;
    // otherwise the window closes. Either way the press ends here.
    if (ShortcutKeyUtil::haveCustomEsc(contentOf(window))) {
      platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification, object);
    } else {
      window->close();
    }
    return true;
  }
  // Observers are told of the key, but false still delivers it to the widget, so ordinary typing
  // goes through.
  platform::NotificationCenter::defaultCenter().post(foundation::kShortcutPressedNotification, object);
  return false;
}
