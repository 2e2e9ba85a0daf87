// The main view's own panels: the divider's width (dragged, stored, read back), the network tip
// following the login status, and the alert tip's hide-for-the-day rule.
#include <QDateTime>
#include <QLabel>
#include <QMouseEvent>

#include "MainViewTestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/NetworkClock.h"
#include "ui/foundation/AlertTipView.h"
#include "ui/foundation/CursorButton.h"
#include "ui/foundation/DragCursorButton.h"
#include "ui/shell/BVNetworkTipView.h"
#include "ui/shell/NetworkTipPresenter.h"

namespace mainviewtest {
namespace {

class MainPanelsTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    LoginManager::instance().setLoginStatus(2);
    platform::UserDefaults::standard().setObject(QVariant(), AlertTipView::kDontShowIllegalAlertKey);
  }
  void TearDown() override {
    LoginManager::instance().setLoginStatus(0);
    platform::UserDefaults::standard().setObject(QVariant(), AlertTipView::kDontShowIllegalAlertKey);
    BundleEx::setLanguage(QStringLiteral("en"));
    MainViewTest::TearDown();
  }
  QWidget* leftColumn() const { return view->leftListContainerView()->parentWidget(); }
  bool columnIs(int width) const {
    return testsupport::spinUntil([&] { return leftColumn()->width() == width; });
  }
  // A drag of the divider with the pointer at x in the left column's coordinates.
  void dragTo(double x) {
    DragCursorButton* divider = view->centerLineView();
    const QPointF local = divider->mapFrom(view.data(), leftColumn()->mapTo(view.data(), QPointF(x, 10)));
    QMouseEvent move(QEvent::MouseMove, local, divider->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(divider, &move);
  }
  static double storedWidth() {
    return platform::UserDefaults::standard().doubleForKey(mainwindow::kMainProfileWidthKey);
  }
  BVNetworkTipView* tip() const { return view->networkTipView(); }
  bool tipShows(const QString& key) const {
    return testsupport::spinUntil(
        [&] { return tip()->isVisible() && tip()->tipLabel()->text() == foundation::localized(key); });
  }
};

TEST_F(MainPanelsTest, MovingTheDividerClampsStoresAndAppliesTheWidth) {
  openWindow();
  const struct {
    double x;
    double width;
  } cases[] = {{100, 328}, {400, 400}, {900, 500}, {328, 328}, {500, 500}, {-40, 328}, {411.5, 411.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    view->moveProfileWidthToPoint(QPointF(c.x, 300));
    EXPECT_EQ(view->profileWidth(), c.width);
    EXPECT_EQ(storedWidth(), c.width);
    EXPECT_TRUE(columnIs(qRound(c.width)));
  }
}

TEST_F(MainPanelsTest, DraggingTheDividerMovesTheColumnEdgeToThePointerOnEveryEvent) {
  openWindow();
  const int listWidth = view->leftListContainerView()->width();
  dragTo(420);
  EXPECT_EQ(storedWidth(), 420);
  ASSERT_TRUE(columnIs(420));
  // The list pane follows the column at once.
  EXPECT_TRUE(testsupport::spinUntil([&] { return view->leftListContainerView()->width() == 420; }));
  EXPECT_NE(listWidth, 420);
  // The divider runs the main view's whole height.
  EXPECT_EQ(view->centerLineView()->height(), view->height());
  // The divider now stands where the pointer is, once the main view has laid out again.
  const auto dividerInColumn = [&] {
    return leftColumn()->mapFrom(view.data(), view->centerLineView()->mapTo(view.data(), QPoint(0, 0))).x();
  };
  EXPECT_TRUE(testsupport::spinUntil([&] { return dividerInColumn() == 420; })) << dividerInColumn();
  dragTo(460);
  EXPECT_EQ(storedWidth(), 460);
  EXPECT_TRUE(columnIs(460));
  EXPECT_TRUE(testsupport::spinUntil([&] { return dividerInColumn() == 460; })) << dividerInColumn();
  dragTo(2000);
  EXPECT_EQ(storedWidth(), 500);
  EXPECT_TRUE(columnIs(500));

  // A move without the button held is no drag.
  DragCursorButton* divider = view->centerLineView();
  QMouseEvent hover(QEvent::MouseMove, QPointF(2, 2), divider->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(divider, &hover);
  EXPECT_EQ(storedWidth(), 500);
}

TEST_F(MainPanelsTest, AFractionalStoredWidthIsReadBackWhole) {
  platform::UserDefaults::standard().setDouble(411.75, mainwindow::kMainProfileWidthKey);
  openWindow();
  EXPECT_EQ(view->profileWidth(), 411.75);
  EXPECT_TRUE(columnIs(412));
}

TEST_F(MainPanelsTest, NetworkTipFollowsTheStatusAndStaysClosedUntilAGoodOne) {
  openWindow();
  EXPECT_TRUE(tip()->isHidden());
  LoginManager::instance().setLoginStatus(3);
  ASSERT_TRUE(tipShows(QStringLiteral("No network connection")));
  // No socket is up while the network is reachable: the service is what cannot be reached.
  LoginManager::instance().setLoginStatus(1);
  ASSERT_TRUE(tipShows(QStringLiteral("Service cannot be reached")));

  QTest::mouseClick(tip()->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(tip()->isHidden());
  EXPECT_TRUE(view->networkTipPresenter()->lastColseTipTime().has_value());
  // Still bad: the closed tip stays away.
  LoginManager::instance().setLoginStatus(3);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(tip()->isHidden());
  LoginManager::instance().setLoginStatus(1);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(tip()->isHidden());

  // A good status clears the closing; the next bad one shows again.
  LoginManager::instance().setLoginStatus(2);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(tip()->isHidden());
  EXPECT_FALSE(view->networkTipPresenter()->lastColseTipTime().has_value());
  LoginManager::instance().setLoginStatus(3);
  EXPECT_TRUE(tipShows(QStringLiteral("No network connection")));
  // No status at all counts as good too.
  LoginManager::instance().setLoginStatus(0);
  EXPECT_TRUE(testsupport::spinUntil([&] { return tip()->isHidden(); }));
}

TEST_F(MainPanelsTest, AlertTipKeepsAwayForTheDayItWasHiddenAndTheNextOne) {
  openWindow();
  const QDate today =
      QDateTime::fromMSecsSinceEpoch(qint64(platform::NetworkClock::sharedNetworkClock().networkDate() * 1000)).date();
  const struct {
    const char* name;
    QVariant stored;
    bool shown;
  } cases[] = {
      {"never hidden", QVariant(), true},
      {"today, just now", QDateTime::currentDateTime(), false},
      {"yesterday, first minute", QDateTime(today.addDays(-1), QTime(0, 1)), false},
      {"yesterday, last minute", QDateTime(today.addDays(-1), QTime(23, 59)), false},
      {"two days ago, last minute", QDateTime(today.addDays(-2), QTime(23, 59)), true},
      {"a month ago", QDateTime(today.addDays(-30), QTime(12, 0)), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view->alertTipView()->hide();
    platform::UserDefaults::standard().setObject(c.stored, AlertTipView::kDontShowIllegalAlertKey);
    post(foundation::kShowAlertTipNotification, {});
    ASSERT_TRUE(testsupport::drain());
    EXPECT_EQ(view->alertTipView()->isVisible(), c.shown);
  }
}

TEST_F(MainPanelsTest, AlertTipButtonsHideItAndDontShowAgainKeepsItAway) {
  openWindow();
  AlertTipView* alert = view->alertTipView();
  post(foundation::kShowAlertTipNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return alert->isVisible(); }));
  QTest::mouseClick(alert->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(alert->isHidden());
  // Closing stores nothing: the next request shows it again.
  post(foundation::kShowAlertTipNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return alert->isVisible(); }));

  QTest::mouseClick(alert->dontShowAgainTodayView(), Qt::LeftButton);
  EXPECT_TRUE(alert->isHidden());
  EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(AlertTipView::kDontShowIllegalAlertKey).isValid());
  post(foundation::kShowAlertTipNotification, {});
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(alert->isHidden());
}

class MainPanelsSnapshotTest : public MainPanelsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MainPanelsSnapshotTest, BothTipsShowUnderTheProfile) {
  BundleEx::setLanguage(QString::fromLatin1(GetParam()));
  openWindow();
  LoginManager::instance().setLoginStatus(1);
  ASSERT_TRUE(tipShows(QStringLiteral("Service cannot be reached")));
  post(foundation::kShowAlertTipNotification, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->alertTipView()->isVisible(); }));
  // The network tip sits between the profile and the list inside the column; the alert strip
  // runs across the top of the right pane, above the pane's content.
  const QRect tipRect = tip()->geometry();
  EXPECT_GE(tipRect.top(), view->profileContentView()->geometry().bottom());
  EXPECT_GE(view->leftListContainerView()->geometry().top(), tipRect.bottom());
  const QRect alertRect = view->alertTipView()->geometry();
  EXPECT_EQ(alertRect.top(), 0);
  EXPECT_EQ(alertRect.width(), view->rightContainerView()->width());
  EXPECT_GE(view->rightContainerView()->geometry().top(), alertRect.bottom());
  // The capsule's text is not cut.
  QLabel* capsule = view->alertTipView()->dontShowAgainLabel();
  EXPECT_GE(capsule->width(), capsule->sizeHint().width());
  testsupport::saveSnapshot(window.get(), QStringLiteral("MainPanels-tips-%1").arg(QString::fromLatin1(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Languages, MainPanelsSnapshotTest, ::testing::Values("en", "my"));

}  // namespace
}  // namespace mainviewtest
