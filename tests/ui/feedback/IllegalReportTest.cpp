// The report window: one category at a time, Submit only with one chosen, the report's path for
// a contact and a group, and what the user is told on success, refusal and without network.
#include <QApplication>
#include <QJsonObject>
#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "platform/Reachability.h"
#include "ui/feedback/IllegalReportView.h"
#include "ui/feedback/IllegalReportViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// Alerts are recorded instead of shown.
class RecordingReport : public IllegalReportViewController {
 public:
  using IllegalReportViewController::showAlert;
  // The override only appends, so nothing waits for a click. The tests poll this list to learn
  // that an answer has been handled.
  void showAlert(const QString& message) override { alerts.append(message); }
  QStringList alerts;
};

class IllegalReport : public enginetest::EngineTest {
 protected:
  void TearDown() override {
    // The window is destroyed before the base fixture's tear-down, so nothing on screen outlives
    // what that takes down.
    window.reset();
    enginetest::EngineTest::TearDown();
  }
  // The target is a contact's id or a group's, depending on the flag, and both are set before the
  // controller is attached to its window. Each call replaces the window, so a reference from an
  // earlier call must not be used after the next one.
  RecordingReport& open(bool isGroup, qint64 target) {
    window = std::make_unique<CustomTittleWindowController>(QStringLiteral("Report"));
    auto* report = new RecordingReport;
    report->setIsGroup(isGroup);
    report->setTargetID(target);
    window->setContentViewController(report);
    window->show();
    // EXPECT rather than ASSERT, because an ASSERT can only be used in a function that returns
    // void. A window that never appears is recorded as a failure and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *report;
  }
  // Mouse events pass through the button's own event handling, so a disabled button does not
  // react.
  static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  static QString text(const char* key) { return foundation::localized(QString::fromLatin1(key)); }
  std::unique_ptr<CustomTittleWindowController> window;
};

TEST_F(IllegalReport, OneCategoryAtATimeAndSubmitOnlyWithOne) {
  RecordingReport& report = open(false, 8);
  IllegalReportView* form = report.reportView();
  EXPECT_EQ(form->selectType(), -1);
  EXPECT_FALSE(form->submitButton()->isEnabled()) << "nothing to report yet";
  // Two boxes are clicked in turn. The second has to clear the first, so the type ends at 4 and
  // box 2 is unticked again.
  click(form->checkBox(2));
  click(form->checkBox(4));
  EXPECT_EQ(form->selectType(), 4);
  for (int code = 0; code < 5; ++code) EXPECT_EQ(form->checkBox(code)->isChecked(), code == 4) << code;
  EXPECT_TRUE(form->submitButton()->isEnabled());
  testsupport::saveSnapshot(window.get(), QStringLiteral("report-window-others"));
  // Clicking the ticked box clears it, unlike a radio button, so the form can go back to -1,
  // meaning no choice.
  click(form->checkBox(4));
  EXPECT_EQ(form->selectType(), -1);
  for (int code = 0; code < 5; ++code) EXPECT_FALSE(form->checkBox(code)->isChecked()) << code;
  EXPECT_FALSE(form->submitButton()->isEnabled());
  click(form->submitButton());
  // The network is drained before the list of requests is checked, since a request still under way
  // would otherwise be missed.
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_TRUE(emulator->requests(QStringLiteral("/brisvane/illegalReport/")).isEmpty());
}

TEST_F(IllegalReport, TheReportNamesTheReporterTheKindTheTargetAndTheCategory) {
  const qint64 own = LoginManager::instance().user_id();
  // A person the service knows; the group's answer is scripted (the service would look it up).
  emulator->addAccount(QStringLiteral("mallory"), QStringLiteral("mallory-token"), 9001);
  // The path holds the reporter's id, then 0 for a contact or 1 for a group, then the target and
  // the category. Group 3100 with category 3 therefore ends in /1/3100/3.
  struct Case {
    bool isGroup;
    qint64 target;
    int category;
    QString path;
  };
  const Case cases[] = {
      {false, 9001, 0, QStringLiteral("/brisvane/illegalReport/%1/0/9001/0").arg(own)},
      {true, 3100, 3, QStringLiteral("/brisvane/illegalReport/%1/1/3100/3").arg(own)},
  };
  // Counts over both cases, because the requests add up in the emulator. The second case waits for
  // two, so the first case's request cannot satisfy it.
  int sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    RecordingReport& report = open(c.isGroup, c.target);
    if (c.isGroup)
      emulator->respond(
          {{"method", "POST"}, {"prefix", "/brisvane/illegalReport/"}, {"json", QJsonObject{{"status", 1}}}});
    click(report.reportView()->checkBox(c.category));
    click(report.reportView()->submitButton());
    ASSERT_TRUE(emulator->waitForRequests(QStringLiteral("/brisvane/illegalReport/"), ++sent));
    const QJsonObject request = emulator->lastRequest(QStringLiteral("/brisvane/illegalReport/"));
    EXPECT_EQ(request.value("method").toString(), QStringLiteral("POST"));
    EXPECT_EQ(request.value("path").toString(), c.path);
    // The whole body is compared, so both keys must be present with empty strings, and any extra
    // key fails the test.
    EXPECT_EQ(request.value("json").toObject(), (QJsonObject{{"descripition", ""}, {"attach", ""}}));
    // Sent: the user is told, and the window closes once the alert is dismissed.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !report.alerts.isEmpty(); }, 15000));
    EXPECT_EQ(report.alerts, QStringList{text("Report sent")});
    EXPECT_FALSE(window->isVisible());
  }
}

TEST_F(IllegalReport, FailuresAreToldAndTheWindowStaysWithTheChoice) {
  RecordingReport& report = open(false, 8);
  click(report.reportView()->checkBox(1));
  // Status 1 means sent in the group case above. Status 0 is a refusal, and its number is shown in
  // brackets after the message.
  emulator->respond({{"method", "POST"}, {"prefix", "/brisvane/illegalReport/"}, {"json", QJsonObject{{"status", 0}}}});
  click(report.reportView()->submitButton());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !report.alerts.isEmpty(); }, 15000));
  EXPECT_EQ(report.alerts, QStringList{text("msg_unknown_error") + QStringLiteral(" (0)")});
  EXPECT_TRUE(window->isVisible());
  // The choice survives the refusal, so the user can submit again without ticking a box first.
  EXPECT_EQ(report.reportView()->selectType(), 1);
  EXPECT_TRUE(report.reportView()->submitButton()->isEnabled());

  // Without this the next wait would end at once on the refusal's alert.
  report.alerts.clear();
  platform::Reachability::instance().updateReachable(false);
  click(report.reportView()->submitButton());
  ASSERT_TRUE(testsupport::spinUntil([&] { return !report.alerts.isEmpty(); }, 15000));
  platform::Reachability::instance().updateReachable(true);
  EXPECT_EQ(report.alerts, QStringList{text("msg_no_network")});
  EXPECT_TRUE(window->isVisible());

  // Cancel closes the window.
  click(report.reportView()->cancelButton());
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
