// Alerts and confirms of a chat view: one at a time, the callbacks with the pressed button, the
// styled confirm keeping outside names as text, and the modal windows opened and closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

// Opens alerts and confirms on a chat view and clicks the real buttons of the popups they put up.
// The fixture gives each test a fresh, visible view, and shown() looks the popup up anew through
// openAlerts() on each call. Callbacks write into locals of the test, which are read straight
// after the click because the answer arrives before mouseClick returns. A popup may stay listed
// for a while after it closes, so a test that opens another one first spins until the list is
// empty or the new popup is the only one.
RichTextRun run(const QString& text) {
  RichTextRun r;
  r.text = text;
  return r;
}

RichText styled(const QList<RichTextRun>& runs) {
  RichText t;
  t.runs = runs;
  return t;
}

using testsupport::openAlerts;

class BaseAlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_unique<BaseMessageViewController>();
    view->resize(700, 500);
    view->show();
  }
  // Alerts are closed while their view still exists, and the last spin keeps a popup of this test
  // from being counted by the next one.
  void TearDown() override {
    for (PopupAlertWindowController* alert : openAlerts()) alert->close();
    view.reset();
    testsupport::spinUntil([] { return openAlerts().isEmpty(); });
  }
  // Null for no popup and also for two or more, so an unexpected second popup fails the test
  // instead of one being picked at random.
  PopupAlertViewController* shown() {
    const auto open = openAlerts();
    return open.size() == 1 ? open.first()->contentViewController() : nullptr;
  }
  std::unique_ptr<BaseMessageViewController> view;
};

TEST_F(BaseAlertTest, ConfirmAnswersWithThePressedButton) {
  struct Case {
    const char* what;
    bool yes;
    qint32 index;
  };
  for (const Case& c : {Case{"yes", true, 0}, Case{"no", false, 1}}) {
    SCOPED_TRACE(c.what);
    // A list made anew in each round also catches a callback that runs twice: yes must give
    // exactly {0}, no exactly {1}.
    QList<qint32> answers;
    view->showConfirm(QStringLiteral("Leave this chat?"), [&](PopupAlertViewController*, qint32 i) { answers << i; });
    PopupAlertViewController* alert = shown();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->type(), PopupAlertViewController::kAlertTypeYesNo);
    EXPECT_EQ(alert->yesButton()->text(), foundation::localized(QStringLiteral("btn_yes")));
    QTest::mouseClick(c.yes ? alert->yesButton() : alert->noButton(), Qt::LeftButton);
    EXPECT_EQ(answers, QList<qint32>{c.index});
    EXPECT_EQ(view->alertWindowController(), nullptr);
    // Without this wait the closing popup and the next round's could both be listed, and shown()
    // would return null.
    testsupport::spinUntil([] { return openAlerts().isEmpty(); });
  }
}

TEST_F(BaseAlertTest, OneAtATimeAndTheNextAfterClosing) {
  int dropped = 0;
  QList<qint32> answers;
  view->showConfirm(QStringLiteral("First?"), [&](PopupAlertViewController*, qint32 i) {
    answers << i;
    // Asked for from the answer: the first is gone by now, so this one shows.
    view->showAlert(QStringLiteral("After the first"));
  });
  // Each kind of request is tried while the first confirm is up; none may replace it, queue behind
  // it or run its callback.
  view->showAlert(QStringLiteral("Dropped"));
  view->showConfirm(QStringLiteral("Dropped too"), [&](PopupAlertViewController*, qint32) { ++dropped; });
  view->showConfirmUseAttributedString(styled({run(QStringLiteral("Dropped"))}),
                                       [&](PopupAlertViewController*, qint32) { ++dropped; });
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->alertMsg(), QStringLiteral("First?"));
  QTest::mouseClick(shown()->yesButton(), Qt::LeftButton);
  EXPECT_EQ(answers, QList<qint32>{0});
  // While the answered popup is still listed beside the new one, shown() is null, hence the null
  // check inside the condition.
  ASSERT_TRUE(testsupport::spinUntil([&] { return shown() && shown()->alertMsg() == "After the first"; }));
  EXPECT_EQ(dropped, 0);
}

TEST_F(BaseAlertTest, StyledConfirmKeepsNamesAsText) {
  RichTextRun name = run(QStringLiteral("<img src=x>Mallory & co"));
  name.bold = true;
  RichTextRun rest = run(QStringLiteral(" wants to remove this message."));
  // The break belongs to the run it ends: the <br> comes after this text and before the red run.
  rest.paragraphBreak = true;
  RichTextRun red = run(QStringLiteral("It cannot be undone."));
  red.color = QColor(QStringLiteral("#e02020"));
  const RichText message = styled({name, rest, red});
  // Only the markup made from the run's own attributes stays live; the angle brackets and the
  // ampersand inside the name come out as entities.
  EXPECT_EQ(BaseMessageViewController::attributedMessageHtml(message),
            QStringLiteral("<b>&lt;img src=x&gt;Mallory &amp; co</b> wants to remove this message.<br>"
                           "<span style=\"color:#e02020\">It cannot be undone.</span>"));

  // A heading's size and a greyed explanation's alpha reach the markup.
  RichTextRun heading = run(QStringLiteral("Delete"));
  QFont large;
  large.setPixelSize(20);
  heading.font = large;
  RichTextRun grey = run(QStringLiteral("Gone for good."));
  // Alpha 0x8A is 138, and 138 / 255 rounds to 0.541. The opaque red above is written as #e02020
  // instead.
  grey.color = QColor(0, 0, 0, 0x8A);
  EXPECT_EQ(BaseMessageViewController::attributedMessageHtml(styled({heading, grey})),
            QStringLiteral("<span style=\"font-size:20px\">Delete</span>"
                           "<span style=\"color:rgba(0,0,0,0.541)\">Gone for good.</span>"));

  // Neither button answers -1, so a callback that never ran cannot pass for a press.
  qint32 answer = -1;
  view->showConfirmUseAttributedString(message, [&](PopupAlertViewController*, qint32 i) { answer = i; });
  PopupAlertViewController* alert = shown();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->type(), PopupAlertViewController::kAlertTypeYesNo);
  // The dialog's own label has to carry the escaped name too, not just the helper's result.
  EXPECT_TRUE(alert->alertLabel()->text().contains(QStringLiteral("&lt;img")));
  testsupport::saveSnapshot(alert->window(), QStringLiteral("chatbase-confirm-styled"));
  QTest::mouseClick(alert->noButton(), Qt::LeftButton);
  EXPECT_EQ(answer, 1);
}

TEST_F(BaseAlertTest, SnapshotsOfAnAlertAndATwoTitleConfirm) {
  view->showAlert(foundation::localized(QStringLiteral("chatbase_voice_cannot_play")));
  ASSERT_NE(shown(), nullptr);
  testsupport::saveSnapshot(shown()->window(), QStringLiteral("chatbase-alert"));
  QTest::mouseClick(shown()->okButton(), Qt::LeftButton);
  testsupport::spinUntil([] { return openAlerts().isEmpty(); });

  qint32 answer = -1;
  // Right-to-left text, Latin text and an emoji share one message, so the snapshot shows how they
  // are laid out together.
  view->showConfirm(QStringLiteral("نقل هذه الرسالة إلى الخزنة؟ Move this message to the safe box? 🔒"),
                    QStringLiteral("Move"), QStringLiteral("Keep"),
                    [&](PopupAlertViewController*, qint32 i) { answer = i; });
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->yesButton()->text(), QStringLiteral("Move"));
  EXPECT_EQ(shown()->noButton()->text(), QStringLiteral("Keep"));
  testsupport::saveSnapshot(shown()->window(), QStringLiteral("chatbase-confirm"));
  QTest::mouseClick(shown()->yesButton(), Qt::LeftButton);
  // Custom titles leave the indexes alone: the first button still answers 0.
  EXPECT_EQ(answer, 0);
}

TEST_F(BaseAlertTest, ModalWindowsOpenWithTheirContentAndClose) {
  CustomTittleWindowController window(QStringLiteral("Scheduled messages"));
  auto* content = new QLabel(QStringLiteral("list"));
  // The call has to return while the window is still open, since the checks below run after it.
  // The last argument picks the direction: false opens, true closes.
  view->runModalForWindow(&window, content, false);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.contentViewController(), content);
  EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(QApplication::activeModalWidget(), &window);
  view->runModalForWindow(&window, content, true);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  view->runModalForWindow(nullptr, content, false);  // nothing to show
}

}  // namespace
