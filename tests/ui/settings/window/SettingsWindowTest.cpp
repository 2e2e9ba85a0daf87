// The settings window: its ten rows and their pages, opening on a page without a chosen row,
// keeping the page shown when its row is chosen again, the pages made by registered makers and
// an index without a page; the opener.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "../SettingsServiceTest.h"
#include "../SettingsUiTestSupport.h"
#include "LabelFit.h"
#include "ServiceEmulator.h"
#include "ui/settings/SettingsLater.h"
#include "ui/settings/account/SettingAccountViewController.h"
#include "ui/settings/privacy/SettingSecurityViewController.h"
#include "ui/settings/rows/SettingItemCellView.h"
#include "ui/settings/rows/SettingItemTableRowView.h"
#include "ui/settings/window/SettingListViewController.h"
#include "ui/settings/window/SettingsMainViewController.h"
#include "ui/settings/window/SettingsWindow.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

QString loc(const char* key) {
  return foundation::localized(QString::fromUtf8(key));
}

// A page a maker made, naming its index.
class MadePage : public QLabel {
 public:
  // In the initializers, index is the parameter, which hides the member of the same name, so the
  // label text does not depend on a member that is initialized after the base class.
  explicit MadePage(int index) : QLabel(QStringLiteral("page %1").arg(index)), index(index) {}
  int index;
};

// The makers are installed process-wide and capture the fixture, so they must be in place before a
// window asks for a page and cleared before the fixture goes.
class SettingsWindowTest : public settingsuitest::SettingsServiceTest {
 protected:
  void SetUp() override {
    settingsuitest::SettingsServiceTest::SetUp();
    settingslater::Later later;
    // Two closures are nested so that each maker holds its own copy of index; the outer call has
    // long returned when a page is finally made. Calling maker(7) makes nothing yet, it yields the
    // function that later appends 7 to made and builds "page 7".
    const auto maker = [this](int index) {
      return [this, index]() -> QWidget* {
        made.append(index);
        return new MadePage(index);
      };
    };
    // Pages 0 and 6 get no maker here: they are real view controllers, and shownIndex knows them
    // by their class.
    later.aboutPage = maker(3);
    later.feedbackPage = maker(5);
    later.notificationPage = maker(7);
    later.blockListPage = maker(8);
    later.chatPage = maker(9);
    later.languagePage = maker(10);
    later.appearancePage = maker(11);
    later.shortcutPage = maker(12);
    settingslater::setLater(later);
  }
  void TearDown() override {
    // The makers hold a pointer to this fixture, so they are dropped first, while it is still
    // whole.
    settingslater::setLater({});
    settingsuitest::SettingsServiceTest::TearDown();
  }
  // Tells which page is really in the right pane, independently of selectedPageIndex. MadePage has
  // no Q_OBJECT, so it needs dynamic_cast. An empty pane fails all three casts and gives -1, as
  // does a page of another class.
  static int shownIndex(SettingsMainViewController& vc) {
    if (auto* page = dynamic_cast<MadePage*>(vc.rightViewController())) return page->index;
    if (qobject_cast<SettingAccountViewController*>(vc.rightViewController())) return 0;
    if (qobject_cast<SettingSecurityViewController*>(vc.rightViewController())) return 6;
    return -1;
  }
  static QList<bool> chosenRows(SettingsMainViewController& vc) {
    QList<bool> chosen;
    for (SettingItemTableRowView* row : vc.settingListViewController()->rowViews()) chosen.append(row->isSelected());
    return chosen;
  }
  // Index of each maker call, in order; the count of a number is how often that page was built.
  QList<int> made;
};

}  // namespace

TEST_F(SettingsWindowTest, RowsTitlesAndTheirPages) {
  const QList<SettingItem> items = SettingListViewController::createDefaultItems();
  ASSERT_EQ(items.size(), 10);
  EXPECT_EQ(items[0].title, loc("setting_account_item"));
  EXPECT_EQ(items[7].title, loc("Keyboard Shortcuts"));
  // The about title is a format with a %@ placeholder, so the expected text is built by putting
  // the app name in its place; the next check fails if the placeholder reaches the user.
  EXPECT_EQ(items[8].title, loc("setting_about_item").replace(QStringLiteral("%@"), loc("app_name")));
  EXPECT_FALSE(items[8].title.contains(QStringLiteral("%@")));
  for (const SettingItem& item : items) EXPECT_FALSE(item.isSub || item.haveArrow);

  SettingsMainViewController vc;
  vc.resize(860, 640);
  vc.show();
  // Page indexes in row order. They are not row numbers: row 1 opens page 7 and row 7 opens page
  // 12.
  const QList<int> pages{0, 7, 11, 9, 10, 8, 6, 12, 3, 5};
  const QList<SettingItemTableRowView*> rows = vc.settingListViewController()->rowViews();
  ASSERT_EQ(rows.size(), 10);
  for (int row = 0; row < 10; ++row) {
    EXPECT_EQ(rows[row]->height(), 60);
    QTest::mouseClick(rows[row], Qt::LeftButton);
    // The selected index and the widget in the pane are checked apart, because an index can be
    // selected while the pane holds no page.
    EXPECT_EQ(vc.selectedPageIndex(), pages[row]) << "row " << row;
    EXPECT_EQ(shownIndex(vc), pages[row]) << "row " << row;
    // A chosen row shows the arrow "top". After the loop row 9 is the chosen one, so row 0 must be
    // back at "down".
    EXPECT_EQ(rows[row]->cell()->arrowImageName(), QStringLiteral("top"));
    ASSERT_NE(vc.rightViewController(), nullptr);
    EXPECT_EQ(vc.rightViewController()->geometry(), QRect(QPoint(0, 0), vc.rightContentView()->size()));
  }
  EXPECT_EQ(rows[0]->cell()->arrowImageName(), QStringLiteral("down"));
}

TEST_F(SettingsWindowTest, OpensOnThePreItemWithoutAChosenRowThenFollowsTheList) {
  struct Case {
    int preItem;
    int page;
  };
  // Pre items have their own numbering: 1 opens page 3, 2 opens page 5 and 3 opens page 12. Both 0
  // and the unknown 7 fall back to page 0.
  for (const Case c : {Case{1, 3}, Case{2, 5}, Case{3, 12}, Case{0, 0}, Case{7, 0}}) {
    SettingsMainViewController vc;
    // The pre item has to be set before show, since opening the window uses it up: preItem reads 0
    // afterwards.
    vc.setPreItem(c.preItem);
    vc.show();
    EXPECT_EQ(vc.selectedPageIndex(), c.page) << c.preItem;
    EXPECT_EQ(shownIndex(vc), c.page) << c.preItem;
    EXPECT_EQ(vc.preItem(), 0);
    EXPECT_FALSE(chosenRows(vc).contains(true)) << "no row chosen";
    // With page 3 open and no row chosen, a click on the first row must still count as a change
    // and bring up page 0.
    if (c.preItem == 1) {
      QTest::mouseClick(vc.settingListViewController()->rowViews()[0], Qt::LeftButton);
      EXPECT_EQ(shownIndex(vc), 0);
    }
  }
}

TEST_F(SettingsWindowTest, ChoosingTheShownPageKeepsItAndOnlyOnePageLives) {
  SettingsMainViewController vc;
  vc.show();
  QTest::mouseClick(vc.settingListViewController()->rowViews()[1], Qt::LeftButton);
  // A QPointer turns null when the page is deleted, which the last part of the test relies on.
  QPointer<QWidget> notification = vc.rightViewController();
  QTest::mouseClick(vc.settingListViewController()->rowViews()[1], Qt::LeftButton);
  EXPECT_EQ(vc.rightViewController(), notification.data());
  // The same pointer alone could also be a new page at a reused address; one maker call for page 7
  // proves that nothing was rebuilt.
  EXPECT_EQ(made.count(7), 1);
  QTest::mouseClick(vc.settingListViewController()->rowViews()[2], Qt::LeftButton);
  // No event loop runs here, so a page released with deleteLater would stay alive; this delivers
  // the pending deletions at once.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(notification.isNull()) << "the previous page is gone";
  // The one label left is the page of row 2, since made pages are labels placed directly in the
  // pane.
  EXPECT_EQ(vc.rightContentView()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(SettingsWindowTest, UnsetMakerOrIndexWithoutPageLeavesThePaneEmpty) {
  // Replaces the makers from SetUp with none, so page 9 is a known index without a maker, while 4
  // is an index for which SetUp has no maker either.
  settingslater::setLater({});
  SettingsMainViewController vc;
  vc.show();
  vc.itemSelect(9);
  // The window opened on page 0, so an empty pane also shows that the former page was taken away.
  // The index still follows the request.
  EXPECT_EQ(vc.rightViewController(), nullptr);
  EXPECT_EQ(vc.selectedPageIndex(), 9);
  vc.itemSelect(4);
  EXPECT_EQ(vc.rightViewController(), nullptr);
  EXPECT_EQ(vc.selectedPageIndex(), 4);
}

TEST_F(SettingsWindowTest, OpenerReplacesTheWindowAndBringsItToTheFront) {
  SettingsWindow opener;
  // The first argument is a pre item, not a page index: 1 leads to page 3, and the later 3 leads
  // to page 12.
  opener.open(1, nullptr);
  QPointer<CustomTittleWindowController> first = opener.windowController();
  ASSERT_TRUE(first);
  EXPECT_EQ(opener.viewController()->selectedPageIndex(), 3);
  opener.bringToFront(nullptr);
  EXPECT_EQ(opener.windowController(), first.data()) << "the plain show action reuses the window";
  opener.open(3, nullptr);
  // The old window is deleted late, so the pending deletions are delivered before the QPointer is
  // checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "a new opening replaces the old window";
  EXPECT_EQ(opener.viewController()->selectedPageIndex(), 12);
  opener.closeAll();
  EXPECT_EQ(opener.windowController(), nullptr);
}

TEST_F(SettingsWindowTest, RenderedInTwoLanguages) {
  for (const QString& code : {QStringLiteral("en"), QStringLiteral("my")}) {
    // Declared before the opener and therefore destroyed after it, so the window lives entirely
    // within one language.
    const settingsuitest::LanguageScope language(code);
    SettingsWindow opener;
    opener.open(0, nullptr);
    // Row 6 leads to page 6, a real view controller, so the picture shows more than a made label.
    QTest::mouseClick(opener.viewController()->settingListViewController()->rowViews()[6], Qt::LeftButton);
    testsupport::saveSnapshot(opener.windowController(), QStringLiteral("settings-window-") + code);
    opener.closeAll();
  }
}

TEST_F(SettingsWindowTest, EveryRowTitleShowsWholeInEveryLanguage) {
  for (const QString& code : testsupport::allLanguages()) {
    const settingsuitest::LanguageScope language(code);
    SettingsWindow opener;
    opener.open(0, nullptr);
    SettingListViewController* list = opener.viewController()->settingListViewController();
    // Without the ten rows the overflow check could pass on an empty list.
    ASSERT_EQ(list->rowViews().size(), 10);
    const QStringList overflows = testsupport::labelOverflows(*list);
    EXPECT_TRUE(overflows.isEmpty()) << code.toStdString() << ": "
                                     << overflows.join(QStringLiteral("; ")).toStdString();
    testsupport::saveSnapshot(opener.windowController(), QStringLiteral("settings-sidebar-") + code);
    opener.closeAll();
  }
}
