// The hCaptcha window against the emulator's challenge page on loopback: the page loads over the
// emulator's certificate, a solved challenge hands its token back once and closes the window, an
// empty token or a closed window hands nothing back, and the page cannot leave its origin.
#include <gtest/gtest.h>

#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include "ApiTestSupport.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "ui/hcaptcha/HCaptchaWebView.h"
#include "ui/hcaptcha/HCaptchaWindowController.h"
#include "ui/hcaptchaweb/HCaptchaPage.h"

namespace {

// The web engine must know before the application object exists.
const bool kPrepared = [] {
  HCaptchaWindowController::prepareProcess();
  return true;
}();

class HCaptchaWindowTest : public apitest::EmulatorTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kPrepared);
    apitest::EmulatorTest::SetUp();
    if (HasFatalFailure()) return;
    emulator->control(QStringLiteral("contacts.setHCaptcha"), {{QStringLiteral("token"), QStringLiteral("tok-42")}});
  }

  // Opens the window and waits for the page; the tokens it hands back go to `tokens`.
  QPointer<HCaptchaWindowController> openLoaded(QStringList& tokens) {
    QPointer<HCaptchaWindowController> window =
        HCaptchaWindowController::doHcaptchaOnSuccess([&tokens](const QString& token) { tokens << token; });
    EXPECT_TRUE(testsupport::spinUntil([&] { return !window || window->pageLoaded(); }, 30000))
        << "the challenge page did not load";
    return window;
  }

  static void run(HCaptchaWindowController* window, const QString& script) { window->webView()->runJavaScript(script); }
};

TEST_F(HCaptchaWindowTest, ASolvedChallengeHandsItsTokenBackOnceAndCloses) {
  QStringList tokens;
  QPointer<HCaptchaWindowController> window = openLoaded(tokens);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->urlString(), QStringLiteral("https://%1:%2/hcaptcha/verify.html")
                                     .arg(api::DomainConfig::instance().awsS3ServerPeristenceDomain())
                                     .arg(emulator->port()));
  EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
  // The user presses the page's button, which calls the page's onResponse.
  run(window, QStringLiteral("document.getElementById('solve').click();"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window; }, 15000)) << "the window stayed open";
  EXPECT_EQ(tokens, QStringList{QStringLiteral("tok-42")});
}

TEST_F(HCaptchaWindowTest, AnEmptyTokenOrAClosedWindowHandsNothingBack) {
  {
    QStringList tokens;
    QPointer<HCaptchaWindowController> window = openLoaded(tokens);
    ASSERT_TRUE(window);
    run(window, QStringLiteral("onResponse('');"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !window; }, 15000)) << "an empty token left the window open";
    EXPECT_TRUE(tokens.isEmpty());
  }
  {
    QStringList tokens;
    QPointer<HCaptchaWindowController> window = openLoaded(tokens);
    ASSERT_TRUE(window);
    // Something other than a text is no answer: the window stays for the text posted after it,
    // which the page's messages reach in order.
    run(window, QStringLiteral("window.webkit.messageHandlers.nativeApp.postMessage({token: 'x'});"
                               "window.webkit.messageHandlers.nativeApp.postMessage('tok-after');"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !window; }, 15000));
    EXPECT_EQ(tokens, QStringList{QStringLiteral("tok-after")});
  }
  {
    QStringList tokens;
    QPointer<HCaptchaWindowController> window = openLoaded(tokens);
    ASSERT_TRUE(window);
    window->close();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !window; }, 5000));
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(tokens.isEmpty());
  }
}

TEST_F(HCaptchaWindowTest, ThePageCannotLeaveItsOriginNorOpenWindows) {
  QStringList tokens;
  QPointer<HCaptchaWindowController> window = openLoaded(tokens);
  ASSERT_TRUE(window);
  const QUrl start = window->webView()->url();
  run(window, QStringLiteral("window.open('https://example.invalid/'); location.href = 'https://example.invalid/x';"));
  testsupport::spinFor(1500);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->webView()->url(), start);
  // Still the challenge: solving it works.
  run(window, QStringLiteral("document.getElementById('solve').click();"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window; }, 15000));
  EXPECT_EQ(tokens, QStringList{QStringLiteral("tok-42")});
}

TEST_F(HCaptchaWindowTest, WithoutAStorageDomainNothingLoads) {
  api::DomainConfig::instance().setAwsS3ServerPeristenceDomain(QString());
  QStringList tokens;
  QPointer<HCaptchaWindowController> window =
      HCaptchaWindowController::doHcaptchaOnSuccess([&tokens](const QString& token) { tokens << token; });
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->urlString().isEmpty());
  // Without an address the window asks for no load at all: nothing is under way to wait for.
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(window->pageLoaded());
  EXPECT_TRUE(window->webView()->url().isEmpty());
  window->close();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !window; }, 5000));
  EXPECT_TRUE(tokens.isEmpty());
}

TEST(HCaptchaCertificateTest, OnlyAChainOfATrustedAuthorityForItsOwnHostVerifies) {
  testsupport::ServiceEmulator emulator{testsupport::ServiceEmulator::Options{}};
  ASSERT_TRUE(emulator.isRunning());
  const QList<QSslCertificate> authority = QSslCertificate::fromPath(emulator.caFile());
  ASSERT_FALSE(authority.isEmpty());
  const QString host = emulator.hosts().value(0);
  // The emulator's own chain, as a client sees it.
  QSslSocket socket;
  QSslConfiguration configuration = socket.sslConfiguration();
  configuration.setCaCertificates(authority);
  socket.setSslConfiguration(configuration);
  socket.connectToHostEncrypted(host, quint16(emulator.port()));
  ASSERT_TRUE(socket.waitForEncrypted(10000)) << qPrintable(socket.errorString());
  const QList<QSslCertificate> served = socket.peerCertificateChain();
  ASSERT_FALSE(served.isEmpty());
  struct Case {
    const char* name;
    QList<QSslCertificate> chain;
    QString host;
    QList<QSslCertificate> authorities;
    bool verifies;
  };
  const Case cases[] = {
      {"its own host", served, host, authority, true},
      {"another host", served, QStringLiteral("example.invalid"), authority, false},
      {"no authority", served, host, {}, false},
      {"another authority", served, host, QSslConfiguration::systemCaCertificates(), false},
      {"no chain", {}, host, authority, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HCaptchaPage::chainVerifies(c.chain, c.host, c.authorities), c.verifies) << c.name;
}

}  // namespace
