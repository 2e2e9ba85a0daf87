// An add the service holds for the hCaptcha challenge goes through the real challenge window:
// the user solves the emulator's page and the add is sent again with the page's token.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include "EngineTestSupport.h"
#include "TestSupport.h"
#include "core/contacts/AddContactModel.h"
#include "core/contacts/ContactChecks.h"
#include "ui/hcaptcha/HCaptchaWebView.h"
#include "ui/hcaptcha/HCaptchaWindowController.h"

namespace {

// Runs one add through the contact model, the challenge window and the service emulator. The
// model's first request is held for a challenge, the runner opens the window, and the token from
// its page goes out with a second request. The result callback therefore fires twice, false and
// then true. prepareProcess() runs during static initialization, because the web engine must be
// set up before the application object exists.
const bool kPrepared = [] {
  HCaptchaWindowController::prepareProcess();
  return true;
}();

class HCaptchaAddTest : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    // The runner is set through a free function and outlives the fixture, so it is cleared here to
    // keep the next test from opening a window.
    contacthcaptcha::setRunner({});
    enginetest::EngineTest::TearDown();
  }
  static HCaptchaWindowController* openWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<HCaptchaWindowController*>(widget)) return window;
    return nullptr;
  }
};

TEST_F(HCaptchaAddTest, TheSolvedChallengeSendsTheAddAgainWithItsToken) {
  ASSERT_TRUE(kPrepared);
  contacthcaptcha::setRunner(
      [](contacthcaptcha::Solved solved) { HCaptchaWindowController::doHcaptchaOnSuccess(std::move(solved)); });
  emulator->control(QStringLiteral("contacts.setHCaptcha"), {{QStringLiteral("token"), QStringLiteral("page-7")}});
  AddContactModel model;
  QList<bool> outcomes;
  model.addContactWithResultInfo({{AddContactModel::kAccountName, QStringLiteral("bob")}}, 8, {}, {}, {},
                                 [&](bool ok, const QString&) { outcomes << ok; });
  QPointer<HCaptchaWindowController> window;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        // The window appears only after the service has answered, so each poll looks it up again,
        // and a null result just means waiting on.
        window = openWindow();
        return window && window->pageLoaded();
      },
      30000))
      << "the challenge window did not show its page";
  EXPECT_EQ(outcomes, QList<bool>{false}) << "the held add ends its wait at once";
  window->webView()->runJavaScript(QStringLiteral("document.getElementById('solve').click();"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return outcomes.size() == 2; }, 15000));
  EXPECT_TRUE(outcomes.last());
  // The QPointer turns null once the window object is destroyed, so this checks deletion, not mere
  // hiding.
  EXPECT_TRUE(testsupport::spinUntil([&] { return !window; }, 5000));
  const QJsonArray invitations =
      emulator->control(QStringLiteral("contacts.state")).toObject().value(QStringLiteral("invitations")).toArray();
  ASSERT_EQ(invitations.size(), 1);
  EXPECT_EQ(invitations.first().toObject().value(QStringLiteral("hCaptchaResponse")).toString(),
            QStringLiteral("page-7"));
}

}  // namespace
