// The tab bar: its configuration per edition, taps on tabs and action buttons, the tab switch by
// notification, the badges and the Moment entry's rule.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "TestSupport.h"
#include "core/api/RemoteSettingManager.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "core/settings/AccountPreferenceManager.h"
#include "core/shell/FeatureControl.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "support/account/AccountTestSupport.h"
#include "ui/foundation/CursorButton.h"
#include "ui/main/CustomTabbarView.h"
#include "ui/main/MainKeys.h"

namespace {

// Each fixture test builds a real CustomTabbarView and drives it by mouse clicks, posted
// notifications or direct calls, while a signal spy records every selected index. SetUp and
// TearDown reset the process-wide singletons the bar depends on: keychain, login name, remote
// configuration and cached preferences. A test that needs a country or a block list has to store
// it before makeBar, which returns once the Moment entry is decided. The rule behind that entry is
// also checked as a plain static function, without a widget.
class CustomTabbarViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    accounttest::freshKeychain();
    LoginManager::instance().setLoginAccountName(QStringLiteral("tabbar.user"));
    // An empty configuration holds no block list, so the Moment entry stays collapsed unless a
    // test stores a list before it builds the bar.
    api::RemoteSettingManager::instance().setRemoteFunctionConfig(QJsonObject());
  }
  void TearDown() override {
    // The bar is destroyed before the shared state is reset, so no live widget sees the
    // configuration or the account change under it.
    bar.reset();
    api::RemoteSettingManager::instance().setRemoteFunctionConfig(QJsonObject());
    LoginManager::instance().setLoginAccountName(QStringLiteral(""));
    // Drops the cached country, so the "TW" one test stores for its account does not reach the
    // next test.
    AccountPreferenceManager::instance().clearCacheForTesting();
    platform::Keychain::resetForTesting();
  }

  // A configured bar of the edition, shown; the spy is connected before configuration.
  void makeBar(const QString& edition = QString()) {
    // A second call in the same test replaces the earlier bar; nothing of its selection or badges
    // carries over.
    bar = std::make_unique<CustomTabbarView>();
    bar->resize(CustomTabbarView::kWidth, 600);
    // awakeFromNib already emits the first selection, so a spy connected after it would start at 0
    // signals and miss that one.
    selected = std::make_unique<QSignalSpy>(bar.get(), &CustomTabbarView::tabbarButtonDidSelectIndex);
    bar->awakeFromNib(FeatureControl::makeForEdition(edition, QStringLiteral("Prod")));
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    // The Moment entry is decided some time after configuration. Without this wait a visibility
    // check could read the entry before its rule was applied.
    ASSERT_TRUE(testsupport::spinUntil([&] { return bar->momentResolved(); }));
  }

  // On return the notification has been handled or ignored, so a caller may check at once that a
  // count did not change.
  static void postIndex(const QVariantMap& userInfo) {
    platform::NotificationCenter::defaultCenter().post(foundation::kChangeTabbarIndexNotification, QVariant(),
                                                       userInfo);
    // Handled on the main queue.
    ASSERT_TRUE(testsupport::drain());
  }

  std::unique_ptr<CustomTabbarView> bar;
  // One entry per emission, in order: selected->at(n).at(0) is the index sent by emission n,
  // counted from 0 since the last clear().
  std::unique_ptr<QSignalSpy> selected;
};

TEST_F(CustomTabbarViewTest, ConfiguresEntriesAndStartsOnTheChatsTab) {
  makeBar();
  // A delegate already listening hears the first selection.
  ASSERT_EQ(selected->count(), 1);
  EXPECT_EQ(selected->at(0).at(0).toInt(), 0);
  EXPECT_EQ(bar->selectIndex(), 0);
  EXPECT_EQ(bar->chatIconName(), QStringLiteral("icon_tab_chat_on"));
  EXPECT_EQ(bar->contactIconName(), QStringLiteral("icon_tab_contact"));
  EXPECT_EQ(bar->fullChatButton()->toolTip(), foundation::localized(QStringLiteral("title_chat")));
  EXPECT_EQ(bar->fullContactButton()->toolTip(), foundation::localized(QStringLiteral("title_contact")));
  EXPECT_EQ(bar->fullSafeBoxButton()->toolTip(), foundation::localized(QStringLiteral("Keep")));
  EXPECT_EQ(bar->fullSettingButton()->toolTip(), foundation::localized(QStringLiteral("setting_tittle")));
  EXPECT_EQ(bar->fullMeButton()->cursor().shape(), Qt::PointingHandCursor);
  // Every badge starts hidden; the number badge empty.
  EXPECT_TRUE(bar->chatBadgeLabel()->isHidden());
  EXPECT_TRUE(bar->chatBadgeLabel()->text().isEmpty());
  // isHidden() asks about the dot's own state; isVisible() would also be false if just a parent
  // were hidden.
  for (QWidget* dot : {bar->contactBadgeView(), bar->kanbanBadgeView(), bar->momentBadgeView(), bar->safeBoxBadgeView(),
                       bar->meBadgeView(), bar->settingBadgeView()})
    EXPECT_TRUE(dot->isHidden());
  // Kanban is offered outside the branded edition; Moment only with a block list.
  EXPECT_TRUE(bar->kanbanEntry()->isVisible());
  EXPECT_FALSE(bar->momentEntry()->isVisible());
}

TEST_F(CustomTabbarViewTest, DisableBoardCollapsesKanbanFromTheStart) {
  makeBar(QStringLiteral("Tessalorne"));
  EXPECT_FALSE(bar->kanbanEntry()->isVisible());
  // The Me button being visible shows that the bar itself is on screen, so the Kanban entry is
  // collapsed by the edition and not by a hidden parent.
  EXPECT_TRUE(bar->fullMeButton()->isVisible());
}

TEST_F(CustomTabbarViewTest, TabsSelectEvenWhenSelectedAndActionButtonsOnlyReport) {
  makeBar();
  // Forgets the selection emitted during configuration, so the counts below start at 0.
  selected->clear();
  // The chats tab again: the delegate hears 0 again (the main window scrolls to unread).
  QTest::mouseClick(bar->fullChatButton(), Qt::LeftButton);
  ASSERT_EQ(selected->count(), 1);
  EXPECT_EQ(selected->at(0).at(0).toInt(), 0);

  QTest::mouseClick(bar->fullContactButton(), Qt::LeftButton);
  ASSERT_EQ(selected->count(), 2);
  EXPECT_EQ(selected->at(1).at(0).toInt(), 1);
  EXPECT_EQ(bar->selectIndex(), 1);
  EXPECT_EQ(bar->chatIconName(), QStringLiteral("icon_tab_chat"));
  EXPECT_EQ(bar->contactIconName(), QStringLiteral("icon_tab_contact_on"));

  // Pairs a button with the signal it must emit. A button wired to a different signal would leave
  // its own spy at 0.
  struct Action {
    CursorButton* button;
    void (CustomTabbarView::*signal)();
  };
  const std::vector<Action> actions{{bar->fullKanbanButton(), &CustomTabbarView::tabbarButtonDidTapKanBan},
                                    {bar->fullSafeBoxButton(), &CustomTabbarView::tabbarButtonDidTapSafeBox},
                                    {bar->fullMeButton(), &CustomTabbarView::tabbarButtonDidTapMe},
                                    {bar->fullSettingButton(), &CustomTabbarView::tabbarButtonDidTapSetting}};
  for (const Action& action : actions) {
    QSignalSpy spy(bar.get(), action.signal);
    QTest::mouseClick(action.button, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1) << action.button->toolTip().toStdString();
  }
  // The Moment button is collapsed here; its tap is the same kind of report.
  QSignalSpy moment(bar.get(), &CustomTabbarView::tabbarButtonDidTapMoment);
  // Called directly because QTest's mouse events are meant for widgets that are shown, and this
  // one is not.
  bar->buttonAction(bar->fullMomentButton());
  EXPECT_EQ(moment.count(), 1);
  // Action buttons change neither the selection nor the tab icons.
  EXPECT_EQ(selected->count(), 2);
  EXPECT_EQ(bar->selectIndex(), 1);
  EXPECT_EQ(bar->contactIconName(), QStringLiteral("icon_tab_contact_on"));
}

TEST_F(CustomTabbarViewTest, ChangeIndexNotificationSwitchesOnlyToAnotherIndex) {
  makeBar();
  selected->clear();
  // Tab 0 is already selected. A click would report it again, but a notification for the current
  // index stays silent.
  postIndex({{mainwindow::kIndexKey, 0}});
  EXPECT_EQ(selected->count(), 0);
  postIndex({});
  // The text "1" could be converted to a number, yet it must not switch the tab: the type of the
  // value counts, not just whether it converts.
  postIndex({{mainwindow::kIndexKey, QStringLiteral("1")}});
  EXPECT_EQ(selected->count(), 0);
  EXPECT_EQ(bar->selectIndex(), 0);

  postIndex({{mainwindow::kIndexKey, 2}});
  ASSERT_EQ(selected->count(), 1);
  EXPECT_EQ(selected->at(0).at(0).toInt(), 2);
  EXPECT_EQ(bar->selectIndex(), 2);
  // Index 2 belongs to neither icon, so both fall back to their unselected names.
  EXPECT_EQ(bar->chatIconName(), QStringLiteral("icon_tab_chat"));
  EXPECT_EQ(bar->contactIconName(), QStringLiteral("icon_tab_contact"));

  // A floating-point 1.0 counts as index 1, unlike the text "1" above.
  postIndex({{mainwindow::kIndexKey, 1.0}});
  ASSERT_EQ(selected->count(), 2);
  EXPECT_EQ(bar->selectIndex(), 1);
}

TEST_F(CustomTabbarViewTest, BadgesFollowTheirIndex) {
  makeBar();
  bar->setBadgeString(QStringLiteral("99+"), 0);
  EXPECT_TRUE(bar->chatBadgeLabel()->isVisible());
  EXPECT_EQ(bar->chatBadgeLabel()->text(), QStringLiteral("99+"));
  // A badge at least as wide as it is high keeps its shape for short texts too.
  EXPECT_GE(bar->chatBadgeLabel()->width(), bar->chatBadgeLabel()->height());
  bar->setBadgeString(QStringLiteral("3"), 1);
  // Indexes 1 and 2 drive the contact and Kanban dots. "3" and "x" have the same effect there: the
  // dot becomes visible.
  bar->setBadgeString(QStringLiteral("x"), 2);
  bar->setSettingBadgeShow(true);
  EXPECT_TRUE(bar->contactBadgeView()->isVisible());
  EXPECT_TRUE(bar->kanbanBadgeView()->isVisible());
  EXPECT_TRUE(bar->settingBadgeView()->isVisible());
  testsupport::saveSnapshot(bar.get(), QStringLiteral("CustomTabbarView-badges"));

  // Any other index changes nothing.
  bar->setBadgeString(QString(), 3);
  // A null text hides a badge when its index is known, so an index 3 that fell through to another
  // badge would show up here.
  EXPECT_TRUE(bar->chatBadgeLabel()->isVisible());
  EXPECT_TRUE(bar->contactBadgeView()->isVisible());

  bar->setBadgeString(QString(""), 0);
  EXPECT_TRUE(bar->chatBadgeLabel()->isHidden());
  EXPECT_TRUE(bar->chatBadgeLabel()->text().isEmpty());
  bar->setBadgeString(QString(), 1);
  bar->setBadgeString(QString(""), 2);
  bar->setSettingBadgeShow(false);
  EXPECT_TRUE(bar->contactBadgeView()->isHidden());
  EXPECT_TRUE(bar->kanbanBadgeView()->isHidden());
  EXPECT_TRUE(bar->settingBadgeView()->isHidden());
}

// The feature switch wins over everything. Without it the setting must be a non-empty array, and
// the entry is shown unless one of its text elements equals the country exactly.
TEST(CustomTabbarViewMomentRule, BlockListAndCountry) {
  const QJsonArray japan{QStringLiteral("JP")};
  struct Case {
    const char* name;
    bool feature;
    QJsonValue list;
    QString country;
    bool shown;
  };
  // Two cases show how elements of other types count. {1, true, {}} with country "1" is shown: the
  // list is not empty and the number 1 does not match the text "1". {3, "TW"} with "TW" is hidden:
  // 3 is passed over and the text matches.
  const std::vector<Case> cases{
      {"feature switch on", true, QJsonValue(QJsonValue::Undefined), QStringLiteral("JP"), true},
      {"no setting", false, QJsonValue(QJsonValue::Undefined), QStringLiteral("JP"), false},
      {"not a list", false, QJsonValue(QStringLiteral("JP")), QStringLiteral("TW"), false},
      {"empty list", false, QJsonArray(), QStringLiteral("TW"), false},
      {"only non-texts", false, QJsonArray{1, true, QJsonObject()}, QStringLiteral("1"), true},
      {"country not listed", false, QJsonArray{QStringLiteral("JP"), QStringLiteral("VN")}, QStringLiteral("TW"), true},
      {"country listed", false, QJsonArray{3, QStringLiteral("TW")}, QStringLiteral("TW"), false},
      {"exact comparison", false, japan, QStringLiteral("jp"), true},
      {"no country", false, japan, QStringLiteral(""), true},
  };
  for (const Case& c : cases) EXPECT_EQ(CustomTabbarView::showMomment(c.feature, c.list, c.country), c.shown) << c.name;
}

TEST_F(CustomTabbarViewTest, MomentEntryFollowsTheCachedBlockListAndTheAccountsCountry) {
  // The country is stored under the account name SetUp signed in; under another name the bar would
  // not find it. "TW" is not in {"JP"}, so the entry shows.
  ASSERT_TRUE(AccountPreferenceManager::instance().setCountry(QStringLiteral("TW"), QStringLiteral("tabbar.user")));
  ASSERT_TRUE(api::RemoteSettingManager::instance().setRemoteFunctionConfig(
      {{mainwindow::kMomentCountryBlocklistKey, QJsonArray{QStringLiteral("JP")}}}));
  makeBar();
  EXPECT_TRUE(bar->momentEntry()->isVisible());
  testsupport::saveSnapshot(bar.get(), QStringLiteral("CustomTabbarView"));

  ASSERT_TRUE(api::RemoteSettingManager::instance().setRemoteFunctionConfig(
      {{mainwindow::kMomentCountryBlocklistKey, QJsonArray{QStringLiteral("JP"), QStringLiteral("TW")}}}));
  // A new bar is built after the list has gained "TW", and the same account now loses the entry.
  makeBar();
  EXPECT_FALSE(bar->momentEntry()->isVisible());
}

}  // namespace
