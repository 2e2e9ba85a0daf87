// The network tip bar: its look, its close button, and how the main window's tip follows the
// session's login status as reachability and socket reports arrive.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Reachability.h"
#include "ui/foundation/CursorButton.h"
#include "ui/shell/BVNetworkTipView.h"
#include "ui/shell/NetworkTipPresenter.h"

namespace {

const QColor kRed(0xff, 0, 0);

std::unique_ptr<BVNetworkTipView> makeTip() {
  auto tip = std::make_unique<BVNetworkTipView>();
  tip->awakeFromNib();
  tip->resize(520, 40);
  return tip;
}

TEST(NetworkTipBarTest, ShowsWhiteBoldTextOnARedRoundedBar) {
  auto tip = makeTip();
  EXPECT_EQ(tip->tipLabel()->text(), QString());
  EXPECT_EQ(tip->tipLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_TRUE(tip->tipLabel()->font().bold());
  EXPECT_EQ(tip->tipLabel()->font().pixelSize(), 15);
  EXPECT_FALSE(tip->imageView()->pixmap().isNull());
  EXPECT_FALSE(tip->closeButton()->icon().isNull());
  tip->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tip.get()));
  EXPECT_EQ(tip->view()->geometry(), tip->rect());

  // An empty text leaves an empty red bar.
  tip->setLabelStringValue(QString());
  QImage image(tip->size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  tip->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(image.pixelColor(tip->width() / 2, tip->height() / 2), kRed);
  EXPECT_EQ(image.pixelColor(tip->width() / 2, 1), kRed);
  // Corners of radius 12 leave the bar's corner clear.
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(image.pixelColor(tip->width() - 1, tip->height() - 1).alpha(), 0);
  EXPECT_EQ(image.pixelColor(12, 12), kRed);

  tip->setLabelStringValue(QStringLiteral("No network connection"));
  EXPECT_EQ(tip->tipLabel()->text(), QStringLiteral("No network connection"));
  testsupport::saveSnapshot(tip.get(), QStringLiteral("BVNetworkTipView"));
}

TEST(NetworkTipBarTest, CloseButtonTellsTheHostAndLeavesTheBarShown) {
  auto tip = makeTip();
  tip->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tip.get()));
  // Without a host listening, pressing close does nothing.
  QTest::mouseClick(tip->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(tip->isVisible());

  QSignalSpy closed(tip.get(), &BVNetworkTipView::networkTipViewTapClose);
  QTest::mouseClick(tip->closeButton(), Qt::LeftButton);
  ASSERT_EQ(closed.count(), 1);
  EXPECT_EQ(closed.at(0).at(0).value<BVNetworkTipView*>(), tip.get());
  EXPECT_TRUE(tip->isVisible());
}

class NetworkTipPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoginManager::observeSessionEvents();
    LoginManager::instance().setLoginStatus(0);
    tip = makeTip();
    presenter = std::make_unique<shell::NetworkTipPresenter>(tip.get());
  }
  void TearDown() override {
    presenter.reset();
    platform::NotificationCenter::defaultCenter().post(platform::kNetworkReachabilityChangedNotification, {},
                                                       {{QStringLiteral("reachable"), true}});
    LoginManager::instance().setLoginStatus(0);
  }

  static void postReachable(bool reachable) {
    platform::NotificationCenter::defaultCenter().post(platform::kNetworkReachabilityChangedNotification, {},
                                                       {{QStringLiteral("reachable"), reachable}});
  }
  static void postSocketStatus(int code) {
    platform::NotificationCenter::defaultCenter().post(
        foundation::kMQTTConnectStatusNotification, {},
        {{QStringLiteral("status_code"), code}, {QStringLiteral("status_desc"), QStringLiteral("status")}});
  }
  bool waitShown(const QString& key) {
    const QString text = foundation::localized(key);
    return testsupport::spinUntil([&] { return !tip->isHidden() && tip->tipLabel()->text() == text; });
  }
  bool waitHidden() {
    return testsupport::spinUntil([&] { return tip->isHidden(); });
  }

  std::unique_ptr<BVNetworkTipView> tip;
  std::unique_ptr<shell::NetworkTipPresenter> presenter;
};

TEST_F(NetworkTipPresenterTest, FollowsReachabilityAndThePollResult) {
  EXPECT_TRUE(tip->isHidden());

  postReachable(false);
  ASSERT_TRUE(waitShown(shell::NetworkTipPresenter::kNoNetworkTextKey));
  EXPECT_EQ(LoginManager::instance().loginStatus(), 3u);

  // The network coming back and the socket connecting leave the status, and so the tip, as
  // they are until the next poll.
  postReachable(true);
  postSocketStatus(2);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(LoginManager::instance().loginStatus(), 3u);
  EXPECT_FALSE(tip->isHidden());

  LoginManager::instance().setLoginStatus(2);
  ASSERT_TRUE(waitHidden());
  // Polls failing while the socket is up: the connection is unstable.
  LoginManager::instance().setLoginStatus(1);
  ASSERT_TRUE(waitShown(shell::NetworkTipPresenter::kUnstableTextKey));
  // The socket fails too, with the network reachable: the service is what cannot be reached.
  postSocketStatus(4);
  ASSERT_TRUE(waitShown(shell::NetworkTipPresenter::kServiceUnreachableTextKey));
  LoginManager::instance().setLoginStatus(0);
  ASSERT_TRUE(waitHidden());
  postSocketStatus(2);
}

TEST_F(NetworkTipPresenterTest, StatusPostedOffTheMainThreadIsAppliedOnIt) {
  platform::DispatchQueue::global()->async([] { LoginManager::instance().setLoginStatus(3); });
  ASSERT_TRUE(waitShown(shell::NetworkTipPresenter::kNoNetworkTextKey));
}

TEST_F(NetworkTipPresenterTest, ClosedTipStaysAwayUntilTheStatusWasGoodOnce) {
  postReachable(false);
  ASSERT_TRUE(waitShown(shell::NetworkTipPresenter::kNoNetworkTextKey));

  QTest::mouseClick(tip->closeButton(), Qt::LeftButton);
  EXPECT_TRUE(tip->isHidden());
  EXPECT_TRUE(presenter->lastColseTipTime().has_value());

  // 3 to 1 keeps it away.
  LoginManager::instance().setLoginStatus(1);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(tip->isHidden());
  presenter->checkNetworkTipViewShow();
  EXPECT_TRUE(tip->isHidden());

  // A good status clears the dismissal; the next loss of network shows the tip again.
  LoginManager::instance().setLoginStatus(2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !presenter->lastColseTipTime().has_value(); }));
  postReachable(false);
  ASSERT_TRUE(waitShown(shell::NetworkTipPresenter::kNoNetworkTextKey));
}

TEST_F(NetworkTipPresenterTest, StatusChangesAfterThePresenterIsGoneTouchNothing) {
  LoginManager::instance().setLoginStatus(3);
  ASSERT_TRUE(waitShown(shell::NetworkTipPresenter::kNoNetworkTextKey));
  // A change queued for the main queue, then the presenter goes before it runs.
  LoginManager::instance().setLoginStatus(2);
  presenter.reset();
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(tip->isHidden());
}

}  // namespace
