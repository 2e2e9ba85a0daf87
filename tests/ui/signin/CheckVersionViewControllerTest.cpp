// The upgrade prompt: the two arrangements, the version label, and what each button does.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/ClickableTextField.h"
#include "ui/signin/CheckVersionViewController.h"

namespace {

// Takes the URLs the prompt opens instead of the system browser.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  // Called by its name through QDesktopServices, so it has to remain a slot that takes a QUrl.
  // That is why the class needs Q_OBJECT and the moc include at the end.
  void open(const QUrl& url) { urls << url; }
};

// Replaces the two effects that reach outside the prompt: opened web addresses go to the recorder
// and quitting only adds to a counter.
class CheckVersionViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : {"http", "https"}) {
      // Handlers are registered per scheme for the whole program, so both http and https are taken
      // over.
      QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
    }
  }
  void TearDown() override {
    // Runs before the recorder, a member of the fixture, is destroyed; a handler left registered
    // would point to a dead object.
    for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
  }

  std::unique_ptr<CheckVersionViewController> show(const QVariantMap& info) {
    auto prompt = std::make_unique<CheckVersionViewController>();
    // Set before the prompt can be used, so that a click on upgrade does not end the test program.
    // The lambda refers to the fixture, which outlives the prompt held by the test body.
    prompt->setQuitAction([this] { ++quits; });
    prompt->applyCheckVersionInfo(info);
    prompt->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(prompt.get()));
    return prompt;
  }

  UrlRecorder recorder;
  int quits = 0;
};

TEST_F(CheckVersionViewControllerTest, OfferedUpdateCanBePostponed) {
  // Type 0 offers the update with two buttons, laterBtn and upgradeBtn2. Types 1 and 2 show
  // upgradeBtn alone, a separate button and not the same one moved.
  auto prompt = show({{QStringLiteral("type"), 0}, {QStringLiteral("new_version"), QStringLiteral("3.2.1")}});
  EXPECT_TRUE(prompt->laterBtn()->isVisible());
  EXPECT_TRUE(prompt->upgradeBtn2()->isVisible());
  EXPECT_FALSE(prompt->upgradeBtn()->isVisible());
  EXPECT_EQ(prompt->upgradeBtn2()->style(), 2);
  EXPECT_EQ(prompt->laterBtn()->style(), 1);
  EXPECT_TRUE(prompt->versionLabel()->isVisible());
  EXPECT_TRUE(prompt->versionLabel()->text().contains(QStringLiteral("3.2.1")));
  EXPECT_TRUE(prompt->whatsNewLabel()->isVisible());
  testsupport::saveSnapshot(prompt.get(), QStringLiteral("CheckVersionViewController-offered"));

  // What's new opens the web site and leaves the prompt open.
  QTest::mouseClick(prompt->whatsNewLabel(), Qt::LeftButton);
  // An ASSERT, because first() must not be called on an empty list.
  ASSERT_EQ(recorder.urls.size(), 1);
  EXPECT_EQ(recorder.urls.first(), QUrl(api::DomainConfig::instance().webDomain()));
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(prompt->isVisible());

  // The spy records only what comes after it is made, so it is set up before the click.
  QSignalSpy dismissed(prompt.get(), &CheckVersionViewController::alertDismissed);
  QTest::mouseClick(prompt->laterBtn(), Qt::LeftButton);
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_FALSE(prompt->isVisible());
  EXPECT_EQ(quits, 0);
  // Still the one address from the click on what's new: postponing opens nothing.
  EXPECT_EQ(recorder.urls.size(), 1);
}

TEST_F(CheckVersionViewControllerTest, RequiredUpdateOnlyUpgradesAndQuits) {
  // As the version check sends it: no version text.
  auto prompt = show({{QStringLiteral("type"), 1}});
  EXPECT_FALSE(prompt->laterBtn()->isVisible());
  EXPECT_FALSE(prompt->upgradeBtn2()->isVisible());
  EXPECT_TRUE(prompt->upgradeBtn()->isVisible());
  // Without a new_version in the info there is nothing to print, so the label is hidden.
  EXPECT_FALSE(prompt->versionLabel()->isVisible());
  EXPECT_FALSE(prompt->whatsNewLabel()->isVisible());
  testsupport::saveSnapshot(prompt.get(), QStringLiteral("CheckVersionViewController-required"));

  QTest::mouseClick(prompt->upgradeBtn(), Qt::LeftButton);
  ASSERT_EQ(recorder.urls.size(), 1);
  EXPECT_EQ(recorder.urls.first(), QUrl(api::DomainConfig::instance().webDomain()));
  // One click does both: it opens the web site and runs the quit action once.
  EXPECT_EQ(quits, 1);
}

TEST_F(CheckVersionViewControllerTest, TypeChangesRearrangeTheButtons) {
  auto prompt = show({{QStringLiteral("type"), 2}});
  EXPECT_TRUE(prompt->upgradeBtn()->isVisible());
  prompt->setType(0);
  // The prompt is already showing, so the buttons are swapped in place by setType() followed by
  // setupUI(), without another show().
  prompt->setupUI();
  EXPECT_FALSE(prompt->upgradeBtn()->isVisible());
  EXPECT_TRUE(prompt->laterBtn()->isVisible());
  EXPECT_TRUE(prompt->upgradeBtn2()->isVisible());
}

}  // namespace

#include "CheckVersionViewControllerTest.moc"
