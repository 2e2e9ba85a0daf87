// The main view: its layout and the left column's width, the profile panel, the notification
// mark, the tabs and list panes, the list delegates' hand-over to later subsystems, the logout
// dialog and the generic alert.
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <thread>

#include "MainViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "ui/chatlist/ChatListViewController.h"
#include "ui/foundation/AlertTipView.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DragCursorButton.h"
#include "ui/foundation/NameAvatarView.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/im/IMViewController.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/shell/BVNetworkTipView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/WelcomeViewControler.h"
#include "ui/signin/LogOutViewController.h"

namespace {

using mainviewtest::MainViewTest;
using mainviewtest::TestChatView;

TEST(MainViewProfileWidth, StoredWidthIsClamped) {
  EXPECT_EQ(MainViewController::clampedProfileWidth(200), 328);
  EXPECT_EQ(MainViewController::clampedProfileWidth(328), 328);
  EXPECT_EQ(MainViewController::clampedProfileWidth(329), 329);
  EXPECT_EQ(MainViewController::clampedProfileWidth(500), 500);
  EXPECT_EQ(MainViewController::clampedProfileWidth(900), 500);
  EXPECT_EQ(MainViewController::clampedProfileWidth(-5), 328);
}

TEST(MainViewProfileInitial, FirstCharacterKeepsSurrogatePairs) {
  EXPECT_EQ(MainViewController::initialOf(QStringLiteral("Zoë")), QStringLiteral("Z"));
  EXPECT_EQ(MainViewController::initialOf(QStringLiteral("😀 Smile")), QStringLiteral("😀"));
  EXPECT_EQ(MainViewController::initialOf(QStringLiteral("")), QStringLiteral(""));
  EXPECT_EQ(MainViewController::initialOf(QString()), QStringLiteral(""));
}

TEST_F(MainViewTest, LoadsWithTheChatListAndTheWelcomePane) {
  platform::UserDefaults::standard().setInteger(900, mainwindow::kMainProfileWidthKey);
  openWindow();
  EXPECT_EQ(view->profileWidth(), 500);
  ASSERT_TRUE(view->chatListViewController());
  EXPECT_EQ(view->leftListViewController(), view->chatListViewController());
  EXPECT_TRUE(view->chatListViewController()->isVisible());
  EXPECT_EQ(view->chatListViewController()->parentWidget(), view->leftListContainerView());
  ASSERT_TRUE(view->rightViewController());
  EXPECT_TRUE(view->rightViewController()->inherits("WelcomeViewControler"));
  EXPECT_EQ(view->rightViewController()->geometry(), view->rightContainerView()->rect());
  EXPECT_EQ(view->tabbarView()->selectIndex(), 0);
  EXPECT_EQ(view->centerLineView()->cursor().shape(), Qt::SizeHorCursor);
  EXPECT_TRUE(view->networkTipView()->isHidden());
  EXPECT_TRUE(view->alertTipView()->isHidden());
  // The menu's logout item and the application delegate reach these by name.
  EXPECT_GE(view->metaObject()->indexOfMethod("showLogoutAlert()"), 0);
  EXPECT_GE(view->metaObject()->indexOfMethod("removeAllObservers()"), 0);
}

TEST_F(MainViewTest, RemovedObserversHearNothing) {
  openWindow();
  // What the application delegate does at logout.
  QMetaObject::invokeMethod(view, "removeAllObservers");
  const int before = view->badgeUpdatesApplied();
  post(foundation::kUpdateTabbarAppIconBadgeNotification, {});
  post(foundation::kPopupNormalAlertNotification, {{mainwindow::kMsgKey, QStringLiteral("x")}});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->badgeUpdatesApplied(), before);
  EXPECT_EQ(view->popupWindowController(), nullptr);
}

TEST_F(MainViewTest, MissingWidthKeepsTheDefault) {
  openWindow();
  EXPECT_EQ(view->profileWidth(), MainViewController::kMinProfileWidth);
}

TEST_F(MainViewTest, ProfileShowsNameCentredOrWithStatusAndTheInitialAvatar) {
  openWindow();
  // No status: the name once, centred.
  EXPECT_TRUE(view->profileCenterLabel()->isVisible());
  EXPECT_FALSE(view->profileStackeView()->isVisible());
  EXPECT_EQ(view->profileCenterLabel()->text(), QStringLiteral("Zoë Example"));
  // No photo: the first letter on the account's colour.
  ASSERT_TRUE(view->nameAvatarContentView()->isVisible());
  EXPECT_EQ(view->nameAvatarContentView()->nameLabel->text(), QStringLiteral("Z"));
  EXPECT_EQ(view->nameAvatarContentView()->viewLayer().backgroundColor,
            StyleUtil::getAvatarBGColorByAccountName(accountName));
  EXPECT_EQ(view->profileTopLabel()->font().pixelSize(), 15);
  EXPECT_TRUE(view->profileTopLabel()->font().bold());
  EXPECT_EQ(view->profileBottomLabel()->palette().color(QPalette::WindowText), StyleUtil::colorWithHex("8D92A6"));

  LoginManager::instance().setLoginStatusMessage(QStringLiteral("Out fishing"));
  post(foundation::kReloadProfileNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->profileStackeView()->isVisible(); }));
  EXPECT_FALSE(view->profileCenterLabel()->isVisible());
  EXPECT_EQ(view->profileTopLabel()->text(), QStringLiteral("Zoë Example"));
  EXPECT_EQ(view->profileBottomLabel()->text(), QStringLiteral("Out fishing"));
  testsupport::saveSnapshot(window.get(), QStringLiteral("MainViewController-profile"));
}

TEST_F(MainViewTest, AvatarFromTheLoaderReplacesTheInitialOnlyForTheNewestRequest) {
  std::vector<std::function<void(const QImage&)>> answers;
  MainViewController::setAvatarImageLoader(
      [&](const QString&, std::function<void(const QImage&)> callback) { answers.push_back(std::move(callback)); });
  openWindow();
  ASSERT_FALSE(answers.empty());
  // A second request (the profile reloads) makes the first answer stale.
  post(foundation::kReloadProfileNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return answers.size() >= 2; }));
  QImage photo(64, 64, QImage::Format_ARGB32);
  photo.fill(Qt::blue);
  // Answers may come from any thread.
  std::thread([&] { answers.front()(photo); }).join();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(view->nameAvatarContentView()->isVisible());
  std::thread([&] { answers.back()(photo); }).join();
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->nameAvatarContentView()->isHidden(); }));
  EXPECT_FALSE(view->avatarImageView()->pixmap().isNull());
}

TEST_F(MainViewTest, NotificationMarkFollowsOnlyTheSignedInAccount) {
  openWindow();
  EXPECT_EQ(view->notificationListImageName(), mainwindow::kNotificationListImage);
  ASSERT_TRUE(AccountPreferenceManager::instance().setNotificationMessageNew(1, accountName));
  post(foundation::kReloadNotificationListNotification, {}, QStringLiteral("someone.else"));
  post(foundation::kReloadNotificationListNotification, {}, 42);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->notificationListImageName(), mainwindow::kNotificationListImage);
  post(foundation::kReloadNotificationListNotification, {}, accountName);
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return view->notificationListImageName() == mainwindow::kNotificationListOnImage; }));

  int shown = 0;
  MainViewController::FeatureWindows windows;
  windows.showNotificationList = [&](MainViewController*) { ++shown; };
  MainViewController::setFeatureWindows(windows);
  QTest::mouseClick(view->notificationListButton(), Qt::LeftButton);
  EXPECT_EQ(shown, 1);
}

TEST_F(MainViewTest, ContactsTabLeavesThePaneEmptyUntilAListIsRegistered) {
  openWindow();
  QTest::mouseClick(view->tabbarView()->fullContactButton(), Qt::LeftButton);
  EXPECT_FALSE(view->chatListViewController()->isVisible());
  EXPECT_EQ(view->leftListViewController(), nullptr);
  EXPECT_EQ(view->contactListViewController(), nullptr);
  QTest::mouseClick(view->tabbarView()->fullChatButton(), Qt::LeftButton);
  EXPECT_TRUE(view->chatListViewController()->isVisible());
  EXPECT_EQ(view->leftListViewController(), view->chatListViewController());
}

TEST_F(MainViewTest, ContactAndTagListsAreMadeOnceAndClearTheHighlightsEachTime) {
  int contactLists = 0;
  int tagLists = 0;
  MainViewController::setContactListFactory([&](MainViewController* host) {
    ++contactLists;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("contacts"));
    EXPECT_TRUE(host);
    return list;
  });
  MainViewController::setTagListFactory([&](MainViewController*) {
    ++tagLists;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("tags"));
    return list;
  });
  openWindow();
  const auto markNewFriend = [&] {
    inDB([&](database::Connection& db) {
      db.executeUpdate(QStringLiteral("UPDATE Contact SET new_friend = 1, friend = 1"));
    });
  };
  makeRoom(QStringLiteral("newfriend"));
  markNewFriend();
  ASSERT_EQ(Contact::newFriendCount(), 1);

  QTest::mouseClick(view->tabbarView()->fullContactButton(), Qt::LeftButton);
  ASSERT_TRUE(view->contactListViewController());
  ASSERT_TRUE(view->tagListViewController());
  EXPECT_EQ(view->leftListViewController(), view->contactListViewController());
  EXPECT_TRUE(view->contactListViewController()->isVisible());
  EXPECT_FALSE(view->tagListViewController()->isVisible());
  EXPECT_FALSE(view->chatListViewController()->isVisible());
  EXPECT_EQ(view->contactListViewController()->geometry(), view->leftListContainerView()->rect());
  ASSERT_TRUE(testsupport::spinUntil([] { return Contact::newFriendCount() == 0; }));

  // The tag button lays the tag list over the contact list; that stays across tab switches.
  view->contactListViewControllerOnTagButton();
  EXPECT_TRUE(view->tagListViewController()->isVisible());
  QTest::mouseClick(view->tabbarView()->fullChatButton(), Qt::LeftButton);
  EXPECT_FALSE(view->tagListViewController()->isVisible());
  EXPECT_FALSE(view->contactListViewController()->isVisible());

  markNewFriend();
  QWidget* contacts = view->contactListViewController();
  QTest::mouseClick(view->tabbarView()->fullContactButton(), Qt::LeftButton);
  QTest::mouseClick(view->tabbarView()->fullContactButton(), Qt::LeftButton);
  EXPECT_EQ(contactLists, 1);
  EXPECT_EQ(tagLists, 1);
  EXPECT_EQ(view->contactListViewController(), contacts);
  EXPECT_TRUE(view->tagListViewController()->isVisible());
  ASSERT_TRUE(testsupport::spinUntil([] { return Contact::newFriendCount() == 0; }));
  view->contactListViewControllerOnContactButton();
  EXPECT_FALSE(view->tagListViewController()->isVisible());
  EXPECT_TRUE(view->contactListViewController()->isVisible());
}

TEST_F(MainViewTest, ActionTabsOpenFeatureWindowsAndTheMeTabKeepsThePane) {
  std::vector<QString> opened;
  bool settingSawNewVersion = false;
  MainViewController::FeatureWindows windows;
  const auto content = [&](const char* which) {
    return [&opened, which](MainViewController*, QWidget* current, const mainview::FeatureRequest&) {
      opened.push_back(QString::fromLatin1(which));
      return current;
    };
  };
  windows.meContent = content("me");
  windows.boardMeContent = content("kanban");
  windows.momentContent = content("moment");
  windows.safeboxContent = content("safebox");
  windows.showSetting = [&](MainViewController*, std::optional<int> page) {
    opened.push_back(QStringLiteral("setting"));
    settingSawNewVersion = page == 1;
  };
  MainViewController::setFeatureWindows(windows);
  openWindow();
  CustomTabbarView* bar = view->tabbarView();
  QTest::mouseClick(bar->fullKanbanButton(), Qt::LeftButton);
  QTest::mouseClick(bar->fullSafeBoxButton(), Qt::LeftButton);
  QTest::mouseClick(bar->fullMeButton(), Qt::LeftButton);
  bar->buttonAction(bar->fullMomentButton());
  LoginManager::instance().setHaveNewVersionInStore(true);
  QTest::mouseClick(bar->fullSettingButton(), Qt::LeftButton);
  EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("kanban"), QStringLiteral("safebox"), QStringLiteral("me"),
                                          QStringLiteral("moment"), QStringLiteral("setting")}));
  EXPECT_TRUE(settingSawNewVersion);

  // Index 2 from elsewhere: the Me window, the list pane as it was.
  opened.clear();
  post(foundation::kChangeTabbarIndexNotification, {{mainwindow::kIndexKey, 2}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !opened.empty(); }));
  EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("me")});
  EXPECT_TRUE(view->chatListViewController()->isVisible());
  EXPECT_EQ(view->leftListViewController(), view->chatListViewController());
}

TEST_F(MainViewTest, WindowRequestsByNotificationOpenTheirRegisteredWindowWithTheirUserInfo) {
  std::vector<std::pair<QString, QVariantMap>> opened;
  const auto record = [&](const char* which) {
    return [&opened, which](MainViewController*, const QVariantMap& userInfo) {
      opened.emplace_back(QString::fromLatin1(which), userInfo);
    };
  };
  MainViewController::FeatureWindows windows;
  windows.showAddContact = record("add contact");
  windows.showCreateGroup = record("create group");
  windows.showEditGroup = record("edit group");
  windows.showGroupBanMember = record("banned members");
  MainViewController::setFeatureWindows(windows);
  openWindow();
  const std::vector<std::pair<QString, QString>> requests = {
      {foundation::kPopupAddContactNotification, QStringLiteral("add contact")},
      {foundation::kPopupCreateGroupNotification, QStringLiteral("create group")},
      {foundation::kPopupEditGroupNotification, QStringLiteral("edit group")},
      {foundation::kPopupGroupBanMemberNotification, QStringLiteral("banned members")},
  };
  for (const auto& [name, which] : requests) post(name, {{QStringLiteral("mark"), which}});
  post(foundation::kPopupAddContactNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return opened.size() == requests.size() + 1; }));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(opened[i].first, requests[i].second);
    EXPECT_EQ(opened[i].second.value(QStringLiteral("mark")).toString(), requests[i].second);
  }
  EXPECT_TRUE(opened.back().second.isEmpty());
}

TEST_F(MainViewTest, ListChoicesAndSearchTextsGoToTheirSubsystems) {
  std::vector<QString> calls;
  MainViewController::GlobalSearch search;
  search.updateSearchText = [&](MainViewController*, const QString& text) { calls.push_back("text " + text); };
  search.showSearchVC = [&](MainViewController*) { calls.push_back(QStringLiteral("show search")); };
  search.hideSearchVC = [&](MainViewController*) { calls.push_back(QStringLiteral("hide search")); };
  MainViewController::setGlobalSearch(search);
  openWindow();

  // A chosen group opens its chat view in the pane; a double click without a window opens none.
  ChatListViewController* list = view->chatListViewController();
  GroupInfoPtr group = std::make_shared<GroupInfo>();
  group->groupId = 77;
  Q_EMIT list->chatroomOrGroupDidSelect(chatlist::ChatListRow(group));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !chatViewsMade.empty(); }));
  EXPECT_EQ(chatlist::rowGroup(chatViewsMade.at(0).room), group);
  EXPECT_FALSE(chatViewsMade.at(0).separated);
  Q_EMIT list->openInNewWindow(chatlist::ChatListRow(group), true);
  EXPECT_TRUE(view->windowsArray().isEmpty());
  Q_EMIT list->onChatListSearchTextChange(QStringLiteral("ann"));
  Q_EMIT list->onChatListSearchTextChange(QString(""));
  Q_EMIT list->onChatListSearchCancelButton();
  EXPECT_EQ(calls,
            (std::vector<QString>{QStringLiteral("text ann"), QStringLiteral("show search"), QStringLiteral("text "),
                                  QStringLiteral("hide search"), QStringLiteral("hide search")}));

  // A contact chosen in the contact list opens its room: a bot's of type 3, a person's of type 0,
  // made when missing (on the write queue).
  inDB([&](database::Connection& db) {
    Contact::autoAddContact(QStringLiteral("@helper"), std::nullopt, db);
    Contact::autoAddContact(QStringLiteral("person"), std::nullopt, db);
  });
  const auto shownPeer = [&]() -> QString {
    auto* chat = qobject_cast<IMViewController*>(view->rightViewController());
    if (!chat || !chat->roomInfo || !chat->roomInfo->ownContact) return QString();
    return QStringLiteral("%1 type %2").arg(chat->roomInfo->ownContact->accountName).arg(chat->roomInfo->type);
  };
  view->objectDidSelectContact(Contact::readByAccountName(QStringLiteral("@helper")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownPeer() == QStringLiteral("@helper type 3"); }));
  view->objectDidSelectContact(Contact::readByAccountName(QStringLiteral("person")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return shownPeer() == QStringLiteral("person type 0"); }));
  ASSERT_TRUE(ChatRoom::readByAccountName(QStringLiteral("@helper"), 3));
  ASSERT_TRUE(ChatRoom::readByAccountName(QStringLiteral("person"), 0));
}

TEST_F(MainViewTest, BecomingActiveMarksTheShownChatRead) {
  openWindow();
  const ChatRoomPtr room = makeRoom(QStringLiteral("peer"));
  auto* chat = new TestChatView(chatlist::ChatListRow(room));
  view->setRightViewController(chat);
  // Away and back: the chat in the right pane reads what it shows.
  auto other = std::make_unique<QWidget>();
  other->show();
  other->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
  selectedToRead.clear();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !selectedToRead.empty(); }));
  EXPECT_EQ(selectedToRead.front(), chat);

  // The welcome pane is no chat: nothing to read.
  view->showWelcome();
  other->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
  selectedToRead.clear();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(selectedToRead.empty());
}

// ---- Pop-ups ----

TEST_F(MainViewTest, LogoutDialogFromTheNotificationIsModalAndCancelOnlyCloses) {
  std::vector<QString> calls;
  MainViewController::FeatureWindows windows;
  windows.closeFeatureWindows = [&](MainViewController*) { calls.push_back(QStringLiteral("close all")); };
  windows.closeSettingWindow = [&](MainViewController*) { calls.push_back(QStringLiteral("close setting")); };
  MainViewController::setFeatureWindows(windows);
  openWindow();

  post(foundation::kPopupLogoutNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->logoutWindowController(); }));
  CustomTittleWindowController* dialog = view->logoutWindowController();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  auto* content = qobject_cast<LogOutViewController*>(dialog->contentViewController());
  ASSERT_TRUE(content);
  EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("close setting")});
  testsupport::saveSnapshot(dialog, QStringLiteral("MainViewController-logout"));

  QTest::mouseClick(content->cancelBtn(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->logoutWindowController(); }));
  EXPECT_EQ(calls, std::vector<QString>{QStringLiteral("close setting")});
  EXPECT_EQ(LoginManager::instance().loginAccountName(), accountName);
}

// Logs out through the dialog opened from the menu's route; answers whether "userLogout" came.
struct LogoutRun {
  std::vector<QString> calls;
  bool userLogout = false;
};

class MainViewLogoutTest : public MainViewTest {
 protected:
  LogoutRun logout(bool deleteLocalData) {
    LogoutRun run;
    MainViewController::FeatureWindows windows;
    windows.closeFeatureWindows = [&run](MainViewController*) { run.calls.push_back(QStringLiteral("close all")); };
    MainViewController::setFeatureWindows(windows);
    MainViewController::setStickerDataReset(
        [&run](const QString& account) { run.calls.push_back(QStringLiteral("stickers ") + account); });
    LoginManager::instance().addAccountNameToInAppAccounts(accountName);
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kUserLogoutNotification, QVariant(), nullptr,
        [&run](const platform::Notification&) { run.userLogout = true; });
    openWindow();
    QMetaObject::invokeMethod(view, "showLogoutAlert");
    EXPECT_TRUE(view->logoutWindowController());
    if (!view->logoutWindowController()) return run;
    auto* content = qobject_cast<LogOutViewController*>(view->logoutWindowController()->contentViewController());
    if (deleteLocalData) {
      content->onLogoutAndClearBtn();
      content->onYesBtn();
    } else {
      content->onLogoutBtn();
    }
    EXPECT_TRUE(testsupport::spinUntil([&] { return run.userLogout; }, 20000));
    // The account is unlinked last.
    EXPECT_TRUE(testsupport::spinUntil(
        [&] { return !LoginManager::instance().checkAccountNameIsInAppAccounts(accountName); }, 20000));
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    return run;
  }
};

TEST_F(MainViewLogoutTest, LogoutKeepsTheDataForTheRemoteCheck) {
  const LogoutRun run = logout(false);
  EXPECT_EQ(run.calls, std::vector<QString>{QStringLiteral("close all")});
  EXPECT_FALSE(LoginManager::instance().checkAccountNameIsInAppAccounts(accountName));
  EXPECT_TRUE(LoginManager::instance().checkAccountNameIsInNeedCheckRemoteDeleteAccounts(accountName));
  EXPECT_TRUE(LoginManager::instance().token().isEmpty());
}

TEST_F(MainViewLogoutTest, LogoutAndDeleteForgetsStickersAndTheAccount) {
  const LogoutRun run = logout(true);
  EXPECT_EQ(run.calls, (std::vector<QString>{QStringLiteral("close all"), QStringLiteral("stickers ") + accountName}));
  EXPECT_FALSE(LoginManager::instance().checkAccountNameIsInAppAccounts(accountName));
  EXPECT_FALSE(LoginManager::instance().checkAccountNameIsInNeedCheckRemoteDeleteAccounts(accountName));
}

TEST_F(MainViewTest, NormalAlertReplacesTheOpenPopupAndItsButtonCloses) {
  openWindow();
  post(foundation::kPopupNormalAlertNotification, {{mainwindow::kMsgKey, QStringLiteral("First")}});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->popupWindowController(); }));
  QPointer<QWidget> first = view->popupWindowController();
  auto* alert = static_cast<PopupAlertWindowController*>(first.data())->contentViewController();
  EXPECT_EQ(alert->alertMsg(), QStringLiteral("First"));
  EXPECT_EQ(alert->type(), PopupAlertViewController::kAlertTypeOK);

  post(foundation::kPopupNormalAlertNotification, {{mainwindow::kMsgKey, QStringLiteral("Second")}});
  ASSERT_TRUE(
      testsupport::spinUntil([&] { return view->popupWindowController() && view->popupWindowController() != first; }));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !first || !first->isVisible(); }));
  auto* second = static_cast<PopupAlertWindowController*>(view->popupWindowController());
  EXPECT_EQ(second->contentViewController()->alertMsg(), QStringLiteral("Second"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
  testsupport::saveSnapshot(second, QStringLiteral("MainViewController-alert"));

  second->contentViewController()->onButtonTouchUpInside()(second->contentViewController(), 0);
  EXPECT_EQ(view->popupWindowController(), nullptr);

  // Without userInfo the request only closes what is open.
  view->showAlert(QStringLiteral("Third"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->popupWindowController(); }));
  post(foundation::kPopupNormalAlertNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->popupWindowController(); }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view->popupWindowController(), nullptr);
}

}  // namespace
