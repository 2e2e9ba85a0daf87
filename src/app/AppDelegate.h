#pragma once
// The application delegate: the start-up sequence, the switch between the login window and the
// main window, the application menu, the key-down monitor (an application event filter), the
// activation checks with the server's version check, and the hand-over of clicked desktop
// notifications. Everything here runs on the GUI thread, except the start-up steps that open the
// account's database or ask the keychain, which run in order on a worker of their own. The version
// check and its upgrade prompt are in AppDelegateVersionCheck.cpp, the chat menu in
// AppDelegateChatMenu.cpp.
#include <QDateTime>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "platform/DispatchQueue.h"

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // Activation checks run again only after more than this long away.
  static constexpr qint64 kActivationCheckIntervalSecs = 3600;

  // Makes a window; the owner takes it. The login window is a LoginWindowController, the main
  // window a MainWindowController (the default).
  using WindowFactory = std::function<QWidget*()>;
  // Start-up steps of subsystems that register themselves when built (note uploads, the emoji
  // download, the call manager); an unset step is logged as skipped.
  struct StartupSteps {
    std::function<void()> uploadNoteFiles;
    std::function<void()> downloadEmojiGIF;
    std::function<void()> startCallManager;
  };
  static void setStartupSteps(StartupSteps steps);

  explicit AppDelegate(QObject* parent = nullptr);
  ~AppDelegate() override;

  void setLoginWindowFactory(WindowFactory factory) { loginFactory_ = std::move(factory); }
  void setMainWindowFactory(WindowFactory factory) { mainFactory_ = std::move(factory); }

  // The start-up sequence. It returns at once: the first window is made and shown once the
  // database check and the token read have run on the start-up worker (launchFinished then).
  void applicationDidFinishLaunching();
  // Started at login: the first window is made but stays hidden until the user opens it.
  void setStartHidden(bool hidden) { startHidden_ = hidden; }
  bool launchFinishedYet() const { return launched_; }
  // Activation: logs, then (on the first activation and after more than an hour away) the
  // remote-delete and version checks, and always the daily token and profile refreshes.
  void applicationDidBecomeActive();
  void applicationWillResignActive();
  // Brings the current window forward; answers whether no window was visible.
  bool applicationShouldHandleReopen(bool hasVisibleWindows);

  // Creates the process-wide managers, in order.
  static void startApplication();
  // Makes the window current and sets the menus for it; null is ignored.
  void changeMainWindowController(QWidget* windowController);
  // Observer of "userLogout": back to the login window (nothing when it is already current); a
  // non-empty message shows there as the sign-in's error text.
  void logout(const QString& message = {});
  // What the login window says after a "userLogout": why the session ended when the service
  // ended it by refusing the token, else nothing.
  static QString logoutMessage(const QVariantMap& userInfo);
  // The login window finished a sign-in: the main window replaces it.
  void openMainWindowAfterLogin();

  void checkVersionByServer();
  // A result of the version check (503, 504, 506, else nothing), on the GUI thread.
  void handleVersionResult(qint64 code);
  void showCheckVersion(const QVariantMap& info);
  void setAlertShowingToFalse() { alertShowing_ = false; }
  bool alertShowing() const { return alertShowing_; }
  void checkRemoteDelete();
  void checkNoteUpload();
  // The user clicked a desktop notification: its "data" opens the chat, when the notification's
  // "account" is the signed-in one; one of another account (or of none) does nothing.
  void notificationActivated(const QVariantMap& userInfo);

  // Menu operations, sent to the current window's content when it offers them.
  void menuAboutAction();
  void sendFeedbackAction();
  void settingAction();
  void menuLogoutAction();
  void shortcutKeysAction();
  void kanbanAction();
  void safeboxAction();
  void meAction();
  void momentAction();
  // The chat menu: the main window's chat on screen opens its file panel (Ctrl+O), its sticker
  // window (Ctrl+E), its chat or group settings (Ctrl+S), or edits the last message it sent (the
  // item names ↑, which the chat's input takes itself). Nothing without such a chat.
  void sendFileAction();
  void stickerAction();
  void chatSettingAction();
  void editLastTextAction();
  void lastChatAction();

  // Launch on login, as an XDG autostart entry.
  bool launchOnLogin() const;
  void setLaunchOnLogin(bool enabled);

  QWidget* currentWindowController() const { return current_; }
  QMenuBar* menuBar() const { return menuBar_; }
  QMenu* appMenu() const { return appMenue_; }
  QAction* aboutMenu() const { return aboutBrisvane_; }
  QAction* logoutMenu() const { return logoutMenu_; }
  QAction* settingMenu() const { return settingMenu_; }
  QAction* feedbackMenu() const { return feedbackMenu_; }
  QMenu* chatMenu() const { return chatMenu_; }
  std::optional<QDateTime> lastEnterBackgroundTime() const { return lastEnterBackgroundTime_; }

  // The key-down monitor.
  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  void launchFinished();
  // The main window's chat list holds its whole first list, and the memory its load left free
  // went back to the system.
  void chatListLoaded(int rows);

 public:
  // The content view controller of a window: what its contentViewController() answers, else the
  // window itself.
  static QObject* contentOf(QWidget* window);
  // Whether the object offers the invokable operation of that signature.
  static bool respondsTo(QObject* object, const char* signature);

  // Tests: the clock of the activation checks and what those checks run.
  void setClockForTesting(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  void setActivationChecksForTesting(std::function<void()> checks) { activationChecks_ = std::move(checks); }

 private:
  void buildMenus();
  void setMenuTitles();
  void buildChatMenu();
  void setChatMenuTitles();
  // Ctrl+O, Ctrl+E and Ctrl+S in the main window trigger their chat menu items; true when the key
  // was one of them.
  bool chatMenuKeyAction(QWidget* window, QKeyEvent* event);
  // On the start-up worker.
  static void firstLaunchResetOrTableCheck();
  // The start-up steps after the database check, and after the token read, on the GUI thread.
  void continueLaunchingAfterDatabaseCheck();
  void finishLaunching(bool signedIn);
  void returnLoadMemoryOnceListed(QWidget* window);
  void showWindow(QWidget* window);
  QWidget* makeLoginWindow();
  bool isLoginWindow(const QWidget* window) const;
  // Sends the operation to the current content when it has it (and, when asked, only while the
  // main window is current).
  void sendToContent(const char* operation, bool mainWindowOnly);
  bool handleKeyPress(QWidget* receiver, QKeyEvent* event);
  // F1 to F5 open their feature windows through the menu actions; true when the key was one.
  bool functionKeyAction(QKeyEvent* event);

  platform::DispatchQueue::Ptr startupQueue_;
  bool startHidden_ = false;
  bool launched_ = false;
  WindowFactory loginFactory_;
  WindowFactory mainFactory_;
  QPointer<QWidget> current_;
  bool alertShowing_ = false;
  std::optional<QDateTime> lastEnterBackgroundTime_;
  std::function<QDateTime()> clock_;
  std::function<void()> activationChecks_;
  quint64 logoutObserver_ = 0;
  bool logoutObserved_ = false;
  // The key event last seen, so that one press propagating to parent widgets counts once.
  const QKeyEvent* lastKeyEvent_ = nullptr;
  quint64 lastKeyTimestamp_ = 0;
  QPointer<QWidget> lastKeyReceiver_;

  QPointer<QMenuBar> menuBar_;  // lent to the current window's layout, which may delete it
  QMenu* appMenue_ = nullptr;
  QAction* aboutBrisvane_ = nullptr;
  QAction* settingMenu_ = nullptr;
  QAction* feedbackMenu_ = nullptr;
  QAction* logoutMenu_ = nullptr;
  QAction* hideBrisvane_ = nullptr;
  QAction* quitBrisvane_ = nullptr;
  QMenu* chatMenu_ = nullptr;
  struct ChatMenuItem {
    QAction* action = nullptr;
    int hotKeyRow = -1;  // the entry of the shortcut table it carries
  };
  std::vector<ChatMenuItem> chatMenuItems_;
};
