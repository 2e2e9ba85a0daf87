// The application registers the one-to-one view's bot actions for the cells' tap actions, and
// keeps the other cell services that were registered before it.
#include <gtest/gtest.h>

#include <QJsonObject>

#include "LogCapture.h"
#include "app/LinksWiring.h"
#include "ui/im/IMViewCellClicks.h"
#include "ui/im/IMViewController.h"

namespace {

TEST(LinksWiringTest, TheBotActionReachesTheViewAndTheOtherCellServicesStay) {
  const imcellclicks::Services saved = IMViewCellClicks::services();
  imcellclicks::Services before;
  int goBackBars = 0;
  before.showGoBackReplyView = [&](IMViewController&, std::function<void()>) { ++goBackBars; };
  IMViewCellClicks::setServices(before);

  app::installLinksServices();
  const imcellclicks::Services after = IMViewCellClicks::services();
  IMViewController vc;
  ASSERT_TRUE(after.showGoBackReplyView);
  after.showGoBackReplyView(vc, {});
  EXPECT_EQ(goBackBars, 1);
  // A view without a bot peer drops the action: the drop is what shows that it got there.
  testlog::LogCapture log;
  ASSERT_TRUE(after.onBotAction);
  after.onBotAction(vc, QJsonObject{{"type", "postback"}, {"label", "Yes"}, {"data", "y"}});
  EXPECT_TRUE(
      log.waitFor(QStringLiteral("a bot action in a chat with neither a bot nor an official account was dropped")));
  IMViewCellClicks::setServices(saved);
}

}  // namespace
