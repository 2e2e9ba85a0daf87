/*
 * Builds the main window's content and routes events to it: a tab bar, a left column with the
 * profile and the lists, and a right pane with a chat or the welcome view. Control arrives as Qt
 * signals from the child widgets and as notifications that observe() brings to the main queue.
 * Optional parts come from one process-wide Hooks record behind a mutex, read as a copy at the
 * moment of use, so they may be registered after this view exists. Lists are made on first use and
 * kept, while a replaced right pane is deleted unless it was taken out first.
 */
#include "ui/main/MainViewController.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>
#include <mutex>

#include "core/database/DataBaseManager.h"
#include "core/database/DatabaseQueue.h"
#include "core/engine/IMManager.h"
#include "core/foundation/AvatarInitials.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/rooms/Contact.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "ui/chat/BaseMessageLinks.h"
#include "ui/chatlist/ChatListRoomOpen.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/foundation/AlertTipView.h"
#include "ui/foundation/CircleImage.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DragCursorButton.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/main/LauncherBadge.h"
#include "ui/main/MainExportWindows.h"
#include "ui/main/MainFeatureWindows.h"
#include "ui/main/MainKeys.h"
#include "ui/main/MainPostWindows.h"
#include "ui/main/MainViewControllerHooks.h"
#include "ui/main/SeperatedWindowTipViewController.h"
#include "ui/shell/BVNetworkTipView.h"
#include "ui/shell/NetworkTipPresenter.h"
#include "ui/shell/WelcomeViewControler.h"

using chatlist::ChatListRow;

namespace mainview {

namespace {
// Guards the record in storedHooks(); hooks() and changeHooks() are the two ways to it and both
// take this lock.
std::mutex hooksMutex;
// The static inside the function is built on the first call, so a hook can be registered even
// while other globals are still being initialized.
Hooks& storedHooks() {
  static Hooks hooks;
  return hooks;
}
}  // namespace

// Returns a copy made under the lock. Callers run the callbacks after the lock is released, so a
// hook may itself register or read hooks, and a change made meanwhile does not disturb the copy in
// use.
Hooks hooks() {
  std::lock_guard lock(hooksMutex);
  return storedHooks();
}

// The change runs with the lock held, and std::mutex is not recursive: a change that calls hooks()
// or changeHooks() would lock it a second time. Keep such functions to plain assignments.
void changeHooks(const std::function<void(Hooks&)>& change) {
  std::lock_guard lock(hooksMutex);
  change(storedHooks());
}

bool applicationIsActive() {
  // A source set for tests decides alone; the window system is then not asked.
  if (const auto source = hooks().applicationActive) return source();
  // Qt keeps saying active after the focused window is destroyed; a focus window says it truly is.
  return QGuiApplication::applicationState() == Qt::ApplicationActive && QGuiApplication::focusWindow() != nullptr;
}

// Finds a window's content by method name, so the window's class need not be known here. A window
// without an invokable contentViewController() counts as its own content, which lets the main view
// work as a bare top-level widget too. A window that has the method but holds nothing gives null.
QWidget* contentOf(QWidget* window) {
  if (!window) return nullptr;
  const int index = window->metaObject()->indexOfMethod("contentViewController()");
  if (index < 0) return window;
  QWidget* content = nullptr;
  QMetaObject::invokeMethod(window, "contentViewController", Q_RETURN_ARG(QWidget*, content));
  return content;
}

// Calls an optional method without arguments on an object whose class is not known here. The
// lookup comes first because invokeMethod prints a warning for a missing method, while here its
// absence is a normal case. The method must be a slot or Q_INVOKABLE to be found.
void invokeIfPresent(QObject* object, const char* method) {
  if (!object) return;
  if (object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(method) + "()").constData())) <
      0)
    return;
  QMetaObject::invokeMethod(object, method);
}

// Compares the stored type exactly and converts nothing: a QVariant holding a ContactPtr gives
// nullopt, and so does one of the three accepted types whose pointer is null. A row that is
// returned therefore holds a real object.
std::optional<ChatListRow> roomOfValue(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<ChatRoomPtr>()) {
    if (ChatRoomPtr room = value.value<ChatRoomPtr>()) return ChatListRow(room);
  } else if (value.metaType() == QMetaType::fromType<GroupInfoPtr>()) {
    if (GroupInfoPtr group = value.value<GroupInfoPtr>()) return ChatListRow(group);
  } else if (value.metaType() == QMetaType::fromType<TagPtr>()) {
    if (TagPtr tag = value.value<TagPtr>()) return ChatListRow(tag);
  }
  return std::nullopt;
}

// The same for a method taking one bool. "hideTableViewForToolTip" is looked up as
// "hideTableViewForToolTip(bool)", so a version without the argument does not match and nothing is
// called.
void invokeIfPresent(QObject* object, const char* method, bool argument) {
  if (!object) return;
  if (object->metaObject()->indexOfMethod(
          QMetaObject::normalizedSignature((QByteArray(method) + "(bool)").constData())) < 0)
    return;
  QMetaObject::invokeMethod(object, method, Q_ARG(bool, argument));
}

}  // namespace mainview

using mainview::changeHooks;
using mainview::hooks;

// ---- Hooks ----

void MainViewController::setContactListFactory(ListFactory factory) {
  // Capturing by reference is enough in these setters, because changeHooks() runs the lambda
  // before it returns.
  changeHooks([&](mainview::Hooks& h) { h.contactListFactory = std::move(factory); });
}
void MainViewController::setTagListFactory(ListFactory factory) {
  changeHooks([&](mainview::Hooks& h) { h.tagListFactory = std::move(factory); });
}
void MainViewController::setChatViews(ChatViews views) {
  changeHooks([&](mainview::Hooks& h) { h.chatViews = std::move(views); });
}
void MainViewController::setGlobalSearch(GlobalSearch search) {
  changeHooks([&](mainview::Hooks& h) { h.search = std::move(search); });
}
void MainViewController::setFeatureWindows(FeatureWindows windows) {
  changeHooks([&](mainview::Hooks& h) { h.features = std::move(windows); });
}
void MainViewController::setReadTimeSenders(ReadTimeSenders senders) {
  changeHooks([&](mainview::Hooks& h) { h.readTimes = std::move(senders); });
}
void MainViewController::setAvatarImageLoader(AvatarImageLoader loader) {
  changeHooks([&](mainview::Hooks& h) { h.avatarLoader = std::move(loader); });
}
void MainViewController::setStickerDataReset(StickerDataReset reset) {
  changeHooks([&](mainview::Hooks& h) { h.stickerReset = std::move(reset); });
}
void MainViewController::resetHooksForTesting() {
  // Replacing the whole record also drops the source set by
  // setApplicationActiveSourceForTesting().
  changeHooks([](mainview::Hooks& h) { h = mainview::Hooks(); });
  // The post window factories are kept outside Hooks, so they need a reset of their own.
  mainview::setPostWindows({});
}
void MainViewController::setApplicationActiveSourceForTesting(std::function<bool()> source) {
  changeHooks([&](mainview::Hooks& h) { h.applicationActive = std::move(source); });
}

// ---- Loading ----

MainViewController::MainViewController(QWidget* parent) : DNMRAlertBaseViewController(parent) {
  workQueue_ = platform::DispatchQueue::create(QStringLiteral("DNMR.MainViewController.Work"));
  badgeQueue_ = platform::DispatchQueue::create(QStringLiteral("DNMR.MainViewController.Badge"));
  launcherBadge_ = std::make_unique<LauncherBadge>();
  // The three helpers are made before viewDidLoad(), because the handlers registered there reach
  // for them, for example through exportWindows().
  featureWindows_ = new MainFeatureWindows(this);
  exportWindows_ = new MainExportWindows(this);
  postWindows_ = new MainPostWindows(this);
  viewDidLoad();
}

MainViewController::~MainViewController() {
  DLogInfo("main dealloc");
  // The guard in observe() does not help yet, since a QPointer to this widget stays set while this
  // body runs. Removing the observers first keeps the deletions below from setting off new
  // handlers.
  removeAllObservers();
  // The lists and the tab bar go with this view's children, after this object stopped being a
  // MainViewController: nothing they say on the way may reach it.
  for (QObject* delegating :
       std::initializer_list<QObject*>{chatListViewController_.data(), contactListViewController_.data(),
                                       tagListViewController_.data(), tabbarView_}) {
    if (delegating) delegating->disconnect(this);
  }
  // The array is emptied before the first deletion, so code reacting to a closing window cannot
  // change the list being walked. Entries whose window is already destroyed are null and skipped.
  for (const QPointer<CustomTittleWindowController>& separate : std::exchange(windowsArray_, {})) {
    if (!separate) continue;
    // Cut off first, so that signals sent during the deletion no longer reach this half-destroyed
    // view.
    separate->disconnect(this);
    delete separate.data();
  }
  roomArray_.clear();
  // Both are QPointers: a window that was destroyed earlier reads as null here and is not deleted
  // twice.
  if (logoutWindowController_) delete logoutWindowController_.data();
  if (popupWindowController_) delete popupWindowController_.data();
}

void MainViewController::setLauncherBadge(std::unique_ptr<LauncherBadge> badge) {
  launcherBadge_ = std::move(badge);
}

// The order matters. setupUi() makes the widgets that all later steps use, and the observers come
// last, so a notification handler finds a finished view.
void MainViewController::viewDidLoad() {
  setupUi();
  // Called directly, as the tab bar's signal is not connected yet. It makes the chat list and puts
  // it in the left column.
  tabbarButtonDidSelectIndex(0);
  connect(tabbarView_, &CustomTabbarView::tabbarButtonDidSelectIndex, this,
          &MainViewController::tabbarButtonDidSelectIndex);
  connect(tabbarView_, &CustomTabbarView::tabbarButtonDidTapSetting, this,
          &MainViewController::tabbarButtonDidTapSetting);
  connect(tabbarView_, &CustomTabbarView::tabbarButtonDidTapSafeBox, this,
          &MainViewController::tabbarButtonDidTapSafeBox);
  connect(tabbarView_, &CustomTabbarView::tabbarButtonDidTapKanBan, this,
          &MainViewController::tabbarButtonDidTapKanBan);
  connect(tabbarView_, &CustomTabbarView::tabbarButtonDidTapMoment, this,
          &MainViewController::tabbarButtonDidTapMoment);
  connect(tabbarView_, &CustomTabbarView::tabbarButtonDidTapMe, this, &MainViewController::tabbarButtonDidTapMe);
  customUI();
  showWelcome();
  initSeperatedWindowTipViewController();
  registerObservers();
  registerPanelObservers();
}

// Registers a handler that runs on the main queue, where widgets may be touched. The block holds a
// QPointer and not this, since one already queued can still run after the view is gone. The token
// is kept for removeAllObservers().
void MainViewController::observe(const QString& name,
                                 std::function<void(MainViewController*, const platform::Notification&)> handler) {
  QPointer<MainViewController> self(this);
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      name, QVariant(), platform::DispatchQueue::main(), [self, handler](const platform::Notification& n) {
        if (self) handler(self, n);
      }));
}

void MainViewController::registerObservers() {
  using N = const platform::Notification&;
  observe(foundation::kUpdateTabbarAppIconBadgeNotification,
          [](MainViewController* self, N) { self->updateTabbarAndDockBadge(); });
  observe(foundation::kPopupLogoutNotification, [](MainViewController* self, N) { self->showLogoutAlert(); });
  observe(foundation::kShowExportChatHistoryNotification,
          [](MainViewController* self, N n) { self->exportWindows()->showExportChatHistoryFromNotif(n); });
  observe(foundation::kShowExportChatHistoryProgressNotification,
          [](MainViewController* self, N n) { self->exportWindows()->showExportChatHistoryProgressFromNotif(n); });
  observe(foundation::kGroupKickNotification, [](MainViewController* self, N n) { self->groupKickNotify(n.userInfo); });
  observe(foundation::kChatBeDeleteNotification, [](MainViewController* self, N n) { self->chatBeDelete(n.userInfo); });
  observe(foundation::kPopupNormalAlertNotification,
          [](MainViewController* self, N n) { self->popupNormalAlert(n.userInfo); });
  observe(foundation::kReloadProfileNotification, [](MainViewController* self, N) { self->updateProfileView(); });
  observe(foundation::kReloadNotificationListNotification,
          [](MainViewController* self, N n) { self->updateNotificationListIconFromNotif(n.object); });
  observe(foundation::kLocalNotificationProcessNotification,
          [](MainViewController* self, N n) { self->localNotificationProcess(n.userInfo); });
  observe(foundation::kMessageIncomingMultiNotification,
          [](MainViewController* self, N n) { self->messageIncoming(n.userInfo); });
  using Popup = FeatureWindows::PopupWindow FeatureWindows::*;
  // Pairs each notification with the Hooks member that shows its window. Only the pointer to the
  // member is stored, so the hook is looked up when the notification arrives and a window
  // registered after this loop still opens.
  for (const auto& [name, window] :
       {std::pair<QString, Popup>{foundation::kPopupAddContactNotification, &FeatureWindows::showAddContact},
        {foundation::kPopupCreateGroupNotification, &FeatureWindows::showCreateGroup},
        {foundation::kPopupEditGroupNotification, &FeatureWindows::showEditGroup},
        {foundation::kPopupGroupBanMemberNotification, &FeatureWindows::showGroupBanMember},
        {foundation::kPopupAnonymousGroupAdminSettingNotification, &FeatureWindows::showGroupSettings},
        {chatlinks::kPopupJoinGroupNotification, &FeatureWindows::showJoinGroup},
        {foundation::kPopupCreateAnonymousGroupNotification, &FeatureWindows::showCreateAnonymousGroup},
        {foundation::kPopupCreateTagNotification, &FeatureWindows::showCreateTag},
        {foundation::kPopupEditTagNotification, &FeatureWindows::showEditTag},
        {foundation::kPopupGroupInviteNotification, &FeatureWindows::showGroupInvite}}) {
    // The init-captures copy both values into the handler, which outlives the loop; C++17 does not
    // allow structured bindings to be captured by name.
    observe(name, [name = name, window = window](MainViewController* self, N n) {
      if (const FeatureWindows::PopupWindow show = hooks().features.*window)
        show(self, n.userInfo);
      else
        qInfo("main window: no window is registered for %s", qPrintable(name));
    });
  }
  observe(foundation::kGoToChatroomNotification, [](MainViewController* self, N n) { self->goToChatroomNotify(n); });
  observe(mainwindow::kSeperatedWindowNotification,
          [](MainViewController* self, N n) { self->seperatedWindowNotif(n); });
  registerFeatureObservers();
  registerPostObservers();
  registerShortcutObserver();
  lastRoomInfo_.reset();
}

// Emptying the list afterwards makes a second call harmless.
void MainViewController::removeAllObservers() {
  for (const platform::NotificationCenter::ObserverToken token : observers_)
    platform::NotificationCenter::defaultCenter().removeObserver(token);
  observers_.clear();
}

// ---- Layout ----

namespace {

void setBackground(QWidget* widget, const QColor& color) {
  // A child widget does not paint its palette's Window color unless this is on.
  widget->setAutoFillBackground(true);
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, color);
  widget->setPalette(pal);
}

QLabel* makeLabel(QWidget* parent, const QString& hex, bool bold) {
  auto* label = new QLabel(parent);
  // The account's name and status: never read as markup.
  label->setTextFormat(Qt::PlainText);
  QFont font = label->font();
  font.setPixelSize(15);
  font.setBold(bold);
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, StyleUtil::colorWithHex(hex));
  label->setPalette(pal);
  // The text's own width is ignored, so a long name or status is cut off at the space the layout
  // gives and cannot push the left column wider.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// The image cut to the circle of the avatar.
QPixmap circleImage(const QImage& image, int size) {
  // Expanding fits the shorter side to the circle: with size 40, a 200 by 100 image becomes 80 by
  // 40. Plain KeepAspectRatio would give 40 by 20 and leave part of the circle without picture.
  return QPixmap::fromImage(
      circleimage::stretched(image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation), size));
}

}  // namespace

void MainViewController::setupUi() {
  setObjectName(QStringLiteral("MainViewController"));

  tabbarView_ = new CustomTabbarView(this);
  tabbarView_->awakeFromNib();

  leftColumn_ = new QWidget(this);
  profileContentView_ = new QWidget(leftColumn_);
  // With the 16 pixel margins above and below set further down, 40 pixels of height remain for the
  // avatar and the names.
  profileContentView_->setFixedHeight(72);
  avatarImageView_ = new QLabel(profileContentView_);
  avatarImageView_->setFixedSize(kAvatarSize, kAvatarSize);
  // A child of the picture label and of the same size, so the initials cover the picture until
  // applyProfileAvatar() hides them.
  nameAvatarContentView_ = new NameAvatarView(QRect(0, 0, kAvatarSize, kAvatarSize), avatarImageView_);
  auto* names = new QWidget(profileContentView_);
  auto* namesLayout = new QGridLayout(names);
  namesLayout->setContentsMargins(0, 0, 0, 0);
  profileStackeView_ = new QWidget(names);
  auto* stack = new QVBoxLayout(profileStackeView_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  profileTopLabel_ = makeLabel(profileStackeView_, mainwindow::kTextColor, true);
  profileBottomLabel_ = makeLabel(profileStackeView_, mainwindow::kSecondaryTextColor, false);
  stack->addWidget(profileTopLabel_);
  stack->addWidget(profileBottomLabel_);
  profileCenterLabel_ = makeLabel(names, mainwindow::kTextColor, true);
  // The stack and the centered label share one grid cell; updateProfileView() keeps exactly one of
  // them visible.
  namesLayout->addWidget(profileStackeView_, 0, 0, Qt::AlignVCenter);
  namesLayout->addWidget(profileCenterLabel_, 0, 0, Qt::AlignVCenter);
  notificationListButton_ = new CursorButton(profileContentView_);
  notificationListButton_->setFixedSize(32, 32);
  notificationListButton_->setIconSize(QSize(24, 24));
  notificationListButton_->setFocusPolicy(Qt::NoFocus);
  auto* profileLayout = new QHBoxLayout(profileContentView_);
  profileLayout->setContentsMargins(16, 16, 12, 16);
  profileLayout->setSpacing(12);
  profileLayout->addWidget(avatarImageView_);
  profileLayout->addWidget(names, 1);
  profileLayout->addWidget(notificationListButton_);

  networkTipView_ = new BVNetworkTipView(leftColumn_);
  networkTipView_->awakeFromNib();
  leftListContainerView_ = new QWidget(leftColumn_);
  // The lists share cell 0,0 of this grid, so the visible one fills the column and, of two visible
  // ones, the raised one is on top.
  leftListLayout_ = new QGridLayout(leftListContainerView_);
  leftListLayout_->setContentsMargins(0, 0, 0, 0);

  auto* leftLayout = new QVBoxLayout(leftColumn_);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->setSpacing(0);
  leftLayout->addWidget(profileContentView_);
  leftLayout->addWidget(networkTipView_);
  leftLayout->addWidget(leftListContainerView_, 1);

  centerLineView_ = new DragCursorButton(this);
  centerLineView_->initialize();
  centerLineView_->setFixedWidth(11);
  centerLineView_->setFocusPolicy(Qt::NoFocus);

  // The alert tip is a wide strip: it runs across the top of the right pane.
  auto* rightColumn = new QWidget(this);
  alertTipView_ = new AlertTipView(rightColumn);
  rightContainerView_ = new QWidget(rightColumn);
  rightLayout_ = new QGridLayout(rightContainerView_);
  rightLayout_->setContentsMargins(0, 0, 0, 0);
  auto* rightColumnLayout = new QVBoxLayout(rightColumn);
  rightColumnLayout->setContentsMargins(0, 0, 0, 0);
  rightColumnLayout->setSpacing(0);
  rightColumnLayout->addWidget(alertTipView_);
  rightColumnLayout->addWidget(rightContainerView_, 1);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tabbarView_);
  layout->addWidget(leftColumn_);
  layout->addWidget(centerLineView_);
  // The stretch gives the right column all width that the tab bar, the left column and the divider
  // leave.
  layout->addWidget(rightColumn, 1);
}

void MainViewController::customUI() {
  setBackground(this, StyleUtil::colorWithHex(mainwindow::kWindowColor));
  initProfile();
  setupPanels();

  connect(notificationListButton_, &QAbstractButton::clicked, this, &MainViewController::onNotificationListButton);
  // The avatar and the names are the profile button.
  avatarImageView_->installEventFilter(this);
  // The parent is the names box from setupUi(), which has no member of its own. It holds both the
  // two-line stack and the centered name, so one filter serves either layout.
  profileStackeView_->parentWidget()->installEventFilter(this);
  updateNotificationListIcon();
}

void MainViewController::initProfile() {
  profileContentView_->setAutoFillBackground(false);
  nameAvatarContentView_->setVisible(true);
}

// ---- Life cycle ----

void MainViewController::showEvent(QShowEvent* event) {
  DNMRAlertBaseViewController::showEvent(event);
  // Spontaneous events come from the window system, such as a restore after minimizing; only a
  // show made by the program refreshes the view.
  if (event->spontaneous()) return;
  updateTabbarAndDockBadge();
  updateProfileView();
  networkTipPresenter_->checkNetworkTipViewShow();
}

void MainViewController::hideEvent(QHideEvent* event) {
  DNMRAlertBaseViewController::hideEvent(event);
  // Minimizing is spontaneous too, so popups survive it. They close only when the program hides
  // this view.
  if (event->spontaneous()) return;
  closeAllPopupWindow();
}

bool MainViewController::event(QEvent* event) {
  // The window passes its activation on to its children.
  if (event->type() == QEvent::WindowActivate) becomeMainWindow();
  return DNMRAlertBaseViewController::event(event);
}

// Marks the open chat as read when its window becomes active. That happens only if this view is
// the window's content and the right pane shows a room or a group; a tag has nothing to mark here.
// The profile is refreshed in every case.
void MainViewController::becomeMainWindow() {
  if (mainview::contentOf(window()) == this && rightViewController_) {
    const std::optional<ChatListRow> room = roomOfChatView(rightViewController_);
    if (room &&
        (chatlist::rowKind(*room) == chatlist::RowKind::Room || chatlist::rowKind(*room) == chatlist::RowKind::Group)) {
      // The built-in chat view is called directly; a pane of another class goes through the
      // registered hook, and without one nothing is marked.
      if (auto* chat = qobject_cast<IMViewController*>(rightViewController_.data()))
        chat->selectedToRead();
      else if (const auto read = hooks().chatViews.selectedToRead)
        read(rightViewController_);
    }
  }
  updateProfileView();
}

// ---- Profile panel ----

QString MainViewController::initialOf(const QString& displayName) {
  return foundation::avatarInitials(displayName, 1, QString());
}

void MainViewController::updateProfileView() {
  LoginManager& session = LoginManager::instance();
  const QString name = session.loginDisplayName();
  const QString status = session.loginStatusMessage();
  profileTopLabel_->setText(name);
  profileCenterLabel_->setText(name);
  profileBottomLabel_->setText(status.isNull() ? QStringLiteral("") : status);
  // With a status the name and status stand in two lines; without one the name alone is centered.
  const bool twoLines = !profileBottomLabel_->text().isEmpty();
  profileStackeView_->setVisible(twoLines);
  profileCenterLabel_->setVisible(!twoLines);
  // The title names the account too (a new display name shows at once).
  if (QWidget* host = window(); host != this)
    host->setWindowTitle(LauncherBadge::windowTitle(windowTitleAccount(), launcherCount_));

  // Counted up before the loader is checked, so an answer still on its way becomes outdated even
  // if this call only shows initials. With requests 4 and 5 running, the answer to 4 is dropped
  // even when it comes last.
  const quint64 request = ++avatarRequest_;
  const AvatarImageLoader loader = hooks().avatarLoader;
  if (!loader) {
    applyProfileAvatar(QImage());
    return;
  }
  QPointer<MainViewController> self(this);
  loader(session.loginPhotoKey(), [self, request](const QImage& image) {
    // The loader may answer on another thread, so the view is tested and touched only after the
    // hop to the main queue.
    platform::DispatchQueue::main()->async([self, request, image] {
      // Only the answer to the newest request counts.
      if (self && self->avatarRequest_ == request) self->applyProfileAvatar(image);
    });
  });
}

// Falls back to the account name when the display name is empty or only blanks: three spaces trim
// to nothing, while " Ann " gives "Ann".
QString MainViewController::windowTitleAccount() {
  LoginManager& session = LoginManager::instance();
  const QString name = session.loginDisplayName().trimmed();
  return name.isEmpty() ? session.loginAccountName() : name;
}

// Shows either the picture or, for a null image, the initials. Both branches set the overlay and
// the picture, so the result does not depend on what was shown before.
void MainViewController::applyProfileAvatar(const QImage& image) {
  if (!image.isNull()) {
    nameAvatarContentView_->hide();
    avatarImageView_->setPixmap(circleImage(image, kAvatarSize));
    return;
  }
  LoginManager& session = LoginManager::instance();
  nameAvatarContentView_->show();
  if (nameAvatarContentView_->nameLabel)
    nameAvatarContentView_->nameLabel->setText(initialOf(session.loginDisplayName()));
  // The color follows the account name, so it stays the same when the display name changes.
  nameAvatarContentView_->setViewBackgroundColor(StyleUtil::getAvatarBGColorByAccountName(session.loginAccountName()));
  avatarImageView_->setPixmap(QPixmap());
}

void MainViewController::updateNotificationListIcon() {
  const QString account = LoginManager::instance().loginAccountName();
  // The account is tested first, so no preference is read while nobody is logged in.
  const bool marked =
      !account.isEmpty() && AccountPreferenceManager::instance().getNotificationMessageNew(account) != 0;
  notificationListImageName_ = marked ? mainwindow::kNotificationListOnImage : mainwindow::kNotificationListImage;
  notificationListButton_->setIcon(QPixmap::fromImage(StyleUtil::getImageByName(notificationListImageName_)));
}

void MainViewController::updateNotificationListIconFromNotif(const QVariant& object) {
  // The object must be a string naming the account in use; news for another account leaves the
  // icon alone.
  if (object.metaType() != QMetaType::fromType<QString>()) return;
  const QString account = LoginManager::instance().loginAccountName();
  if (account.isEmpty() || object.toString() != account) return;
  updateNotificationListIcon();
}

void MainViewController::onNotificationListButton() {
  if (const auto show = hooks().features.showNotificationList) show(this);
}

// ---- Right pane ----

void MainViewController::setRightViewController(QWidget* controller) {
  // Without this check, setting the pane already shown would delete it and then add it again.
  if (rightViewController_ == controller) return;
  if (QWidget* old = rightViewController_) {
    rightLayout_->removeWidget(old);
    old->hide();
    // The old pane may be the one whose signal led here, so it is deleted later from the event
    // loop and not under its own running code.
    old->deleteLater();
  }
  rightViewController_ = controller;
  if (controller) {
    // A chat or the welcome pane lies over the tip.
    if (seperatedWindowTipViewController_) seperatedWindowTipViewController_->hide();
    controller->setParent(rightContainerView_);
    rightLayout_->addWidget(controller, 0, 0);
    controller->show();
  }
}

// Takes the pane out without deleting it. It has no parent afterwards, so the caller owns it, and
// since the member is cleared a later setRightViewController() cannot delete it.
QWidget* MainViewController::takeRightViewController() {
  QWidget* old = rightViewController_;
  if (!old) return nullptr;
  rightLayout_->removeWidget(old);
  old->hide();
  old->setParent(nullptr);
  rightViewController_ = nullptr;
  return old;
}

void MainViewController::showWelcome() {
  setRightViewController(new WelcomeViewControler(rightContainerView_));
}

// ---- Tabs ----

ChatListViewController* MainViewController::chatListViewController() const {
  return chatListViewController_;
}

// Takes a list off the screen but leaves it alive with its parent, so its state is still there
// when its tab is chosen again.
void MainViewController::removeListView(QWidget* list) {
  if (!list) return;
  leftListLayout_->removeWidget(list);
  list->hide();
}

void MainViewController::addListView(QWidget* list) {
  if (!list) return;
  list->setParent(leftListContainerView_);
  leftListLayout_->addWidget(list, 0, 0);
  // setParent() hides a widget, so it has to be shown again each time it is added.
  list->show();
  list->raise();
}

// Index 0 shows the chat list and 1 the contacts with the tag list over them. Index 2 opens the Me
// window and returns early, leaving the left column as it was.
void MainViewController::tabbarButtonDidSelectIndex(int index) {
  const mainview::Hooks h = hooks();
  if (index == 2) {
    featureWindows_->showMeWindow();
    return;
  }
  // Remembered before the member changes: the chat branch below uses it to tell a second tap on
  // the open tab from a switch to it.
  QWidget* shown = leftListViewController_;
  removeListView(shown);
  // The tag list lies over the contact list and is never the current left list itself, so leaving
  // the tab must remove it separately.
  if (tagListViewController_ && index != 1) removeListView(tagListViewController_);
  if (index == 1) {
    // Made on the first visit and then reused. If no factory is registered yet, the next visit
    // tries again.
    if (!contactListViewController_ && h.contactListFactory) contactListViewController_ = h.contactListFactory(this);
    if (!tagListViewController_ && h.tagListFactory) {
      tagListViewController_ = h.tagListFactory(this);
      tagListShown_ = false;
    }
    addListView(contactListViewController_);
    if (tagListViewController_) {
      addListView(tagListViewController_);
      // addListView() has just shown the tag list, so the remembered choice between contacts and
      // tags must be applied after it.
      tagListViewController_->setVisible(tagListShown_);
    }
    leftListViewController_ = contactListViewController_;
    IMManager::instance().clearContactAndGroupHightlight();
  } else if (index == 0) {
    // Scrolls only when the chat list was already the one shown. On the first call, from
    // viewDidLoad(), there is no list yet and nothing scrolls.
    if (chatListViewController_ && shown == chatListViewController_) chatListViewController_->scrollToUnread();
    if (!chatListViewController_) {
      chatListViewController_ = new ChatListViewController(leftListContainerView_);
      // Connected inside the creation branch, so returning to the tab does not connect twice and
      // run each handler twice.
      connect(chatListViewController_, &ChatListViewController::chatroomOrGroupDidSelect, this,
              &MainViewController::chatroomOrGroupDidSelect);
      connect(chatListViewController_, &ChatListViewController::openInNewWindow, this,
              &MainViewController::openInNewWindow);
      connect(chatListViewController_, &ChatListViewController::onChatListSearchTextChange, this,
              &MainViewController::onChatListSearchTextChange);
      connect(chatListViewController_, &ChatListViewController::onChatListSearchCancelButton, this,
              &MainViewController::onChatListSearchCancelButton);
    }
    addListView(chatListViewController_);
    chatListViewController_->setSelectTagMode(false);
    leftListViewController_ = chatListViewController_.data();
  }
}

// ---- List delegates ----

void MainViewController::onChatListSearchTextChange(const QString& text) {
  const mainview::Hooks h = hooks();
  if (h.search.updateSearchText) h.search.updateSearchText(this, text);
  // Without a global search pane the chat list's own filtered table is the search result.
  if (chatListViewController_ && h.search.showSearchVC)
    chatListViewController_->hideTableViewForToolTip(!text.isEmpty());
  // The pane has received the text before it is shown or hidden. Typing "an" updates it and shows
  // it; clearing the field updates it and hides it.
  const auto next = text.isEmpty() ? h.search.hideSearchVC : h.search.showSearchVC;
  if (next) next(this);
}

void MainViewController::onChatListSearchCancelButton() {
  if (chatListViewController_) chatListViewController_->hideTableViewForToolTip(false);
  if (const auto hide = hooks().search.hideSearchVC) hide(this);
}

void MainViewController::onContactListSearchTextChange(const QString& text) {
  const mainview::Hooks h = hooks();
  if (h.search.updateSearchText) h.search.updateSearchText(this, text);
  // The contact list comes from a factory and is known here only as a widget, so the method is
  // looked up by name and skipped if the list lacks it.
  mainview::invokeIfPresent(contactListViewController_, "hideTableViewForToolTip", !text.isEmpty());
  const auto next = text.isEmpty() ? h.search.hideSearchVC : h.search.showSearchVC;
  if (next) next(this);
}

void MainViewController::onContactListSearchCancelButton() {
  mainview::invokeIfPresent(contactListViewController_, "hideTableViewForToolTip", false);
  if (const auto hide = hooks().search.hideSearchVC) hide(this);
}

// The flag is kept even when no tag list exists, and tabbarButtonDidSelectIndex() restores the
// choice from it on return to the tab.
void MainViewController::contactListViewControllerOnContactButton() {
  tagListShown_ = false;
  if (tagListViewController_) tagListViewController_->hide();
}

void MainViewController::contactListViewControllerOnTagButton() {
  tagListShown_ = true;
  if (tagListViewController_) {
    tagListViewController_->show();
    // Both lists share one grid cell, so the tag list has to be raised to cover the contacts.
    tagListViewController_->raise();
  }
}

void MainViewController::objectDidSelect(const ChatListRow& row) {
  // The chat list's selection is cleared even for a null row, which then leaves the right pane
  // unchanged.
  if (chatListViewController_) chatListViewController_->deselectAllItem();
  if (chatlist::rowIsNull(row)) return;
  showObject(row);
}

void MainViewController::objectDidSelectContact(const ContactPtr& contact) {
  if (chatListViewController_) chatListViewController_->deselectAllItem();
  if (!contact || contact->accountName.isEmpty()) return;
  const QString account = LoginManager::instance().loginAccountName();
  const QString name = contact->accountName;
  const qint64 type = contact->isBotAccount() ? 3 : 0;
  // The answer can come after this view is gone, so the callback holds a QPointer and then does
  // nothing.
  QPointer<MainViewController> self(this);
  // The room is read, or made, on the account's write queue: never from the main thread.
  chatlist::openRoomOfAccountName(workQueue_, account, name, type, [self](const ChatRoomPtr& room) {
    if (self) self->showObject(ChatListRow(room));
  });
}
