// The about page: its version texts and what its rows, version and tip open in the browser.
#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/DetectUtil.h"
#include "core/foundation/MiscUtil.h"
#include "core/session/LoginManager.h"
#include "ui/settings/pages/SettingAboutViewController.h"
#include "ui/settings/rows/SettingItemCellView.h"
#include "ui/settings/rows/SettingItemTableRowView.h"
#include "ui/shell/AboutViewController.h"

namespace {

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  void open(const QUrl& url) { urls << url; }
};

class AboutPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* scheme : {"http", "https"})
      QDesktopServices::setUrlHandler(QLatin1String(scheme), &recorder, "open");
  }
  void TearDown() override {
    for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    LoginManager::instance().setHaveNewVersionInStore(false);
    BundleEx::setLanguage(QStringLiteral("en"));
  }
  static QUrl web() { return QUrl(api::DomainConfig::instance().webDomain()); }
  static QUrl policy() { return QUrl(api::DomainConfig::instance().policyDomain()); }
  UrlRecorder recorder;
};

TEST_F(AboutPageTest, UpToDateTipOpensNothingAndTheVersionOpensTheDownloadPage) {
  SettingAboutViewController page;
  EXPECT_EQ(page.versionLabel->text(), AboutViewController::versionText(DetectUtil::appVersion(), DetectUtil::build()));
  EXPECT_EQ(page.versionTipLabel->text(),
            foundation::localized("your_brisvane_is_up_to_date").replace("%@", MiscUtil::getAppName()));
  QTest::mouseClick(page.versionTipLabel, Qt::LeftButton);
  EXPECT_TRUE(recorder.urls.isEmpty());
  QTest::mouseClick(page.versionLabel, Qt::LeftButton);
  EXPECT_EQ(recorder.urls, QList<QUrl>{web()});
}

TEST_F(AboutPageTest, WithANewerVersionTheTipOpensTheDownloadPage) {
  LoginManager::instance().setHaveNewVersionInStore(true);
  SettingAboutViewController page;
  EXPECT_EQ(page.versionTipLabel->text(), foundation::localized("update_reason_app"));
  QTest::mouseClick(page.versionTipLabel, Qt::LeftButton);
  EXPECT_EQ(recorder.urls, QList<QUrl>{web()});
}

TEST_F(AboutPageTest, RowsOpenThePolicyAndTheDownloadPageOncePerChoice) {
  SettingAboutViewController page;
  ASSERT_EQ(page.rows().size(), 2);
  SettingItemCellView* policyCell = page.rows().at(0)->cell();
  SettingItemCellView* downloadCell = page.rows().at(1)->cell();
  EXPECT_EQ(policyCell->centerLabel->text(), foundation::localized("setting_policy_item"));
  EXPECT_TRUE(policyCell->itemLabel->isHidden());
  EXPECT_EQ(policyCell->leadingConstraint(), 41);
  EXPECT_EQ(downloadCell->itemLabel->text(), foundation::localized("item_msg_download"));
  EXPECT_FALSE(downloadCell->linkLabel->isHidden());
  EXPECT_EQ(QUrl(downloadCell->linkLabel->text()), web());
  EXPECT_EQ(page.rows().at(0)->height(), SettingAboutViewController::kRowHeight);

  QTest::mouseClick(page.rows().at(0), Qt::LeftButton);
  QTest::mouseClick(page.rows().at(0), Qt::LeftButton);  // the chosen row again: nothing
  EXPECT_EQ(recorder.urls, QList<QUrl>{policy()});
  QTest::mouseClick(page.rows().at(1), Qt::LeftButton);
  QTest::mouseClick(page.rows().at(0), Qt::LeftButton);
  EXPECT_EQ(recorder.urls, QList<QUrl>({policy(), web(), policy()}));
}

TEST_F(AboutPageTest, PageRendersInEnglishAndBurmese) {
  for (const QString& language : {QStringLiteral("en"), QStringLiteral("my")}) {
    BundleEx::setLanguage(language);
    SettingAboutViewController page;
    page.resize(560, 480);
    testsupport::saveSnapshot(&page, "settings_about_" + language);
    EXPECT_FALSE(page.versionTipLabel->text().isEmpty());
  }
}

}  // namespace

#include "AboutPageTest.moc"
