// The alert base of the view controllers: alerts and confirmations through the real alert
// window, one at a time, the progress mask, another view controller in a window, the captcha
// window and the custom lifetime picker with its confirmation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "ui/foundation/BVSelectOptionViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/foundation/CaptchaVerifyViewController.h"
#include "ui/foundation/ImageView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/ProgressIndicatorView.h"

namespace {

// A left click in the middle of the widget, as the window system delivers it.
void click(QWidget* widget) {
  // The events go straight to the widget and are handled before sendEvent returns, so a test can
  // check the outcome right after the call.
  const QPointF at = QRectF(widget->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  // On a release the button that changed is the left one, but no button is held any more, hence
  // NoButton as the state.
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// Records what reaches showAlert(message), as the subclasses that replace it would see it, and
// the lifetimes confirmed; with acceptLifetime it closes the picker from its hook, as the
// panels that offer a custom lifetime do.
class RecordingController : public DNMRAlertBaseViewController {
 public:
  using DNMRAlertBaseViewController::showAlert;
  // Overriding one showAlert hides the base class's other overloads; the using declaration above
  // keeps the call with a title available. The text is recorded first and then passed on, so the
  // real alert still opens.
  void showAlert(const QString& message) override {
    shown.append(message);
    DNMRAlertBaseViewController::showAlert(message);
  }
  void confirmedToUpdateDeleteTimer(qint64 seconds) override {
    // Recorded before the picker is closed, so the length is kept whichever way the hook ends.
    confirmedLifetimes.append(seconds);
    if (acceptLifetime) closeSelectionOptionViewController();
  }
  QStringList shown;
  QList<qint64> confirmedLifetimes;
  bool acceptLifetime = false;
};

using testsupport::openAlerts;

// The controller is held by a unique_ptr so that a test can destroy it halfway and watch what
// happens to its windows.
class AlertBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_unique<RecordingController>();
    controller->resize(600, 400);
    controller->show();
  }
  void TearDown() override {
    // An alert can outlive the controller that opened it, so leftovers are closed here by hand;
    // otherwise an application-modal alert would carry over into the next test.
    for (PopupAlertWindowController* alert : openAlerts()) alert->close();
    controller.reset();
    // Gives deferred work, such as pending deletions, a chance to run before the next test starts.
    testsupport::spinFor(0);
  }

  // The controller keeps alerts and captcha windows in the same place, so the casts tell which
  // kind is up. The result is null when nothing is up, when an alert is up or when the window
  // holds another view.
  CaptchaVerifyViewController* upCaptcha() const {
    auto* window = qobject_cast<CustomTittleWindowController*>(controller->alertWindowController());
    return window ? qobject_cast<CaptchaVerifyViewController*>(window->contentViewController()) : nullptr;
  }

  // Counterpart of upCaptcha for alerts: null when nothing is up or when the window is a
  // captcha's. No second cast is needed, because the alert window already returns its content by
  // its own type.
  PopupAlertViewController* upAlert() const {
    auto* window = qobject_cast<PopupAlertWindowController*>(controller->alertWindowController());
    return window ? window->contentViewController() : nullptr;
  }

  std::unique_ptr<RecordingController> controller;
};

TEST_F(AlertBaseTest, AlertWithTitleComposesOneText) {
  struct Case {
    QString message, title, expected;
  };
  // A line break joins title and message only when both have text: "A" and "B" give "A\nB", while
  // an empty message with the title "A" gives just "A".
  const Case cases[] = {
      {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A\nB")},
      {QStringLiteral("B"), QStringLiteral(""), QStringLiteral("B")},
      {QStringLiteral("B"), QString(), QStringLiteral("B")},
      {QStringLiteral(""), QStringLiteral("A"), QStringLiteral("A")},
      {QString(), QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    // The list is emptied for each case, so a size of 1 means that the call with a title reached
    // the one-argument override exactly once.
    controller->shown.clear();
    controller->showAlert(c.message, c.title);
    ASSERT_EQ(controller->shown.size(), 1);
    EXPECT_EQ(controller->shown[0], c.expected);
    // Qt treats a null and an empty string as equal, so the comparison above cannot tell them
    // apart; the null state is checked on its own.
    EXPECT_EQ(controller->shown[0].isNull(), c.expected.isNull());
    PopupAlertViewController* alert = upAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertLabel()->text(), c.expected.isNull() ? QString() : c.expected);
    // The title has become part of the text, so the alert's own title label must stay hidden.
    EXPECT_FALSE(alert->titleLabel()->isVisible());
    if (c.expected == QStringLiteral("A\nB")) {
      EXPECT_FALSE(testsupport::saveSnapshot(alert->window(), QStringLiteral("AlertBase-alert")).isNull());
    }
    click(alert->okButton());
    // The controller must have let go of the alert by now, or the next case's alert would be
    // dropped.
    EXPECT_EQ(controller->alertWindowController(), nullptr);
    EXPECT_TRUE(openAlerts().isEmpty());
  }
}

TEST_F(AlertBaseTest, OneAlertAtATime) {
  controller->showAlert(QStringLiteral("first"));
  PopupAlertViewController* first = upAlert();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type(), PopupAlertViewController::kAlertTypeOK);
  // Application-modal while it is up.
  EXPECT_EQ(QApplication::activeModalWidget(), first->window());

  bool called = false;
  // Both requests arrive while the first alert is up. They are dropped and not queued, which shows
  // after the click: no alert is open and the callback was not called.
  controller->showAlert(QStringLiteral("second"));
  controller->showConfirm(QStringLiteral("third"), true, [&](PopupAlertViewController*, qint32) { called = true; });
  EXPECT_EQ(upAlert(), first);
  EXPECT_EQ(openAlerts().size(), 1);
  EXPECT_EQ(first->alertLabel()->text(), QStringLiteral("first"));

  click(first->okButton());
  EXPECT_FALSE(called);  // a dropped request never answers
  EXPECT_TRUE(openAlerts().isEmpty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Once answered, the next one shows.
  controller->showAlert(QStringLiteral("fourth"));
  ASSERT_NE(upAlert(), nullptr);
  EXPECT_EQ(upAlert()->alertLabel()->text(), QStringLiteral("fourth"));
}

TEST_F(AlertBaseTest, ConfirmationsAnswerWithTheButtonsIndex) {
  struct Case {
    bool deleteType;
    bool pressFirst;
    qint64 firstStyle;
    const char* firstKey;
    const char* secondKey;
  };
  // A delete confirmation has a first button of style 0 titled "Delete", a plain one has style 2
  // titled "btn_yes". The second button has style 1 in both. Each kind is answered once with
  // either button.
  const Case cases[] = {
      {true, true, 0, "Delete", "btn_cancel"},
      {true, false, 0, "Delete", "btn_cancel"},
      {false, true, 2, "btn_yes", "btn_no"},
      {false, false, 2, "btn_yes", "btn_no"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deleteType << "/" << c.pressFirst);
    QList<qint32> answers;
    PopupAlertViewController* answeredBy = nullptr;
    bool closedBeforeAnswer = false;
    controller->showConfirm(QStringLiteral("Delete this message?"), c.deleteType,
                            [&](PopupAlertViewController* alert, qint32 index) {
                              answers.append(index);
                              answeredBy = alert;
                              // Evaluated inside the callback: the controller must already have
                              // released the alert, so that an answer can open the next one
                              // without it being dropped.
                              closedBeforeAnswer = controller->alertWindowController() == nullptr;
                            });
    PopupAlertViewController* alert = upAlert();
    ASSERT_NE(alert, nullptr);
    // The yes button is the first button whatever its title, so it also carries "Delete"; the no
    // button is the second.
    EXPECT_EQ(alert->yesButton()->style(), c.firstStyle);
    EXPECT_EQ(alert->yesButton()->title(), foundation::localized(QString::fromLatin1(c.firstKey)));
    EXPECT_EQ(alert->noButton()->style(), 1);
    EXPECT_EQ(alert->noButton()->title(), foundation::localized(QString::fromLatin1(c.secondKey)));
    if (c.deleteType && c.pressFirst) {
      EXPECT_FALSE(testsupport::saveSnapshot(alert->window(), QStringLiteral("AlertBase-delete-confirm")).isNull());
    }
    click(c.pressFirst ? alert->yesButton() : alert->noButton());
    // The first button answers 0 and the second 1. Comparing the whole list also catches an answer
    // given twice.
    EXPECT_EQ(answers, QList<qint32>{c.pressFirst ? 0 : 1});
    // The callback receives the alert that was answered; the two pointers are compared here, not
    // followed.
    EXPECT_EQ(answeredBy, alert);
    EXPECT_TRUE(closedBeforeAnswer);
    EXPECT_TRUE(openAlerts().isEmpty());
  }
}

TEST_F(AlertBaseTest, ConfirmationsWithOwnButtonsAndTitle) {
  QList<qint32> answers;
  // Shared by both confirmations below, so the order of the answers shows as well: the second
  // button of the first gives 1, the first button of the second gives 0.
  const auto record = [&](PopupAlertViewController*, qint32 index) { answers.append(index); };

  // With three texts the order is message, first button, second button, and no title is shown.
  controller->showConfirm(QStringLiteral("Leave the group?"), QStringLiteral("Leave"), QStringLiteral("Stay"), record);
  PopupAlertViewController* alert = upAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->type(), PopupAlertViewController::kAlertTypeYesNo);
  EXPECT_FALSE(alert->titleLabel()->isVisible());
  EXPECT_EQ(alert->yesButton()->title(), QStringLiteral("Leave"));
  EXPECT_EQ(alert->noButton()->title(), QStringLiteral("Stay"));
  // This answer is needed before the next showConfirm, which would be dropped while the first is
  // still up.
  click(alert->noButton());

  // With four texts the title comes second, after the message. Here it gets its own label and is
  // not joined to the message, unlike in showAlert.
  controller->showConfirm(QStringLiteral("Messages stay on the other devices."), QStringLiteral("Leave the group"),
                          QStringLiteral("Leave"), QStringLiteral("Stay"), record);
  alert = upAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_TRUE(alert->titleLabel()->isVisible());
  EXPECT_EQ(alert->titleLabel()->text(), QStringLiteral("Leave the group"));
  EXPECT_EQ(alert->alertLabel()->text(), QStringLiteral("Messages stay on the other devices."));
  EXPECT_EQ(alert->yesButton()->style(), 2);
  EXPECT_FALSE(testsupport::saveSnapshot(alert->window(), QStringLiteral("AlertBase-titled-confirm")).isNull());
  click(alert->yesButton());
  EXPECT_EQ(answers, (QList<qint32>{1, 0}));
}

TEST_F(AlertBaseTest, AnAnswerAfterTheControllerIsGoneOnlyClosesTheAlert) {
  bool called = false;
  controller->showConfirm(QStringLiteral("Delete?"), true, [&](PopupAlertViewController*, qint32) { called = true; });
  PopupAlertViewController* alert = upAlert();
  ASSERT_NE(alert, nullptr);
  // The confirmation is still on screen when its controller goes. The click after this must find a
  // working button and close the alert, but must not run the callback.
  controller.reset();
  click(alert->yesButton());
  EXPECT_FALSE(called);
  EXPECT_TRUE(openAlerts().isEmpty());
}

TEST_F(AlertBaseTest, ProgressMaskCoversTheViewOnTop) {
  // This child exists before the mask is first shown; the one added after that show tests whether
  // the mask is brought back to the top.
  auto* child = new QLabel(QStringLiteral("content"), controller.get());
  child->setGeometry(10, 10, 200, 40);
  controller->hudShow(true);
  QWidget* mask = controller->progressMaskView();
  // A child added later goes under the mask at the next show.
  auto* later = new QLabel(QStringLiteral("later"), controller.get());
  later->show();
  // The new size comes before the second hudShow, so the mask has to match 640 by 420 and not the
  // size it was made with.
  controller->resize(640, 420);
  controller->hudShow(true);

  const QList<QWidget*> children = controller->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Showing twice must reuse the mask: it is found once among the direct children.
  EXPECT_EQ(children.count(mask), 1);
  // Qt keeps child widgets in stacking order, so the last child is the one on top.
  EXPECT_EQ(children.last(), mask);
  EXPECT_EQ(mask->geometry(), controller->rect());
  EXPECT_TRUE(mask->isVisible());
  ProgressIndicatorView* spinner = controller->indicator();
  EXPECT_EQ(spinner->parentWidget(), mask);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_EQ(spinner->size(), QSize(30, 30));
  EXPECT_EQ(spinner->geometry().center(), mask->rect().center());
  const QColor dim = mask->palette().color(QPalette::Window);
  // The low 24 bits are red, green and blue, so 0 means black whatever the opacity. The alpha gets
  // a tolerance because a colour stores it in whole steps and not as an exact 0.2.
  EXPECT_EQ(dim.rgb() & 0xFFFFFF, 0u);
  EXPECT_NEAR(dim.alphaF(), 0.2, 0.01);
  EXPECT_FALSE(testsupport::saveSnapshot(controller.get(), QStringLiteral("AlertBase-progress-mask")).isNull());

  controller->hudShow(false);
  EXPECT_FALSE(mask->isVisible());
  // Hiding must also stop the animation, not just put the spinner out of sight.
  EXPECT_FALSE(spinner->isAnimating());
}

TEST_F(AlertBaseTest, ShowVCKeepsOnlyTheLatestWindow) {
  // Counts over the whole application and not through the controller, which knows just its latest
  // window; a replaced window left on screen would raise the count to 2.
  const auto visibleWindows = [] {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<CustomTittleWindowController*>(widget) && widget->isVisible()) ++count;
    return count;
  };
  auto* first = new QLabel(QStringLiteral("first"));
  controller->showVC(first, QStringLiteral("First"));
  // Guarded because this window is to be deleted later in the test, which the QPointer then
  // reports by turning null.
  QPointer<CustomTittleWindowController> firstWindow = controller->tempWindowController();
  ASSERT_TRUE(firstWindow);
  EXPECT_EQ(firstWindow->contentViewController(), first);
  EXPECT_EQ(firstWindow->titleStr(), QStringLiteral("First"));
  // Unlike an alert or the captcha, a window opened this way leaves the rest of the application
  // usable.
  EXPECT_FALSE(firstWindow->isModal());

  auto* second = new QLabel(QStringLiteral("second"));
  controller->showVC(second, QStringLiteral("Second"));
  CustomTittleWindowController* secondWindow = controller->tempWindowController();
  ASSERT_NE(secondWindow, nullptr);
  EXPECT_NE(secondWindow, firstWindow.data());
  // The first window must be off the screen at once, although its deletion is checked only after
  // the deferred events have been delivered.
  EXPECT_EQ(visibleWindows(), 1);
  EXPECT_TRUE(secondWindow->isVisible());
  EXPECT_FALSE(testsupport::saveSnapshot(secondWindow, QStringLiteral("AlertBase-showVC")).isNull());

  // Closing the window forgets it.
  secondWindow->closeWindow();
  EXPECT_EQ(controller->tempWindowController(), nullptr);
  EXPECT_EQ(visibleWindows(), 0);
  // The replaced window is gone for good, not just hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(firstWindow);

  // The controller's end closes the window it opened.
  controller->showVC(new QLabel(QStringLiteral("third")), QStringLiteral("Third"));
  // Makes sure that a window is up before the controller is destroyed; without it the final count
  // of 0 would prove nothing.
  ASSERT_NE(controller->tempWindowController(), nullptr);
  controller.reset();
  EXPECT_EQ(visibleWindows(), 0);
}

// A small captcha picture.
QImage captchaPicture() {
  QImage image(120, 40, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so it is filled before use. Its size of 120 by 40 is
  // compared later to see that the view received this picture.
  image.fill(QColor(0x34, 0xB7, 0xFF));
  return image;
}

TEST_F(AlertBaseTest, CaptchaDoneAnswersWithTheTypedText) {
  QStringList answers;
  controller->showCaptchaImageVC(captchaPicture(), [&](const QString& text) { answers.append(text); });
  CaptchaVerifyViewController* captcha = upCaptcha();
  ASSERT_NE(captcha, nullptr);
  // The captcha is a view inside a titled window, so window() climbs to the top-level widget,
  // which holds the title, the modality and the visibility checked below.
  auto* window = qobject_cast<CustomTittleWindowController*>(captcha->window());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->titleStr(), foundation::localized(QStringLiteral("Verify captcha")));
  EXPECT_EQ(captcha->captchaImageView()->image().size(), QSize(120, 40));
  EXPECT_EQ(QApplication::activeModalWidget(), window);

  // Nothing else shows while it is up, and nothing dropped ever answers.
  bool droppedAnswered = false;
  // The flag is shared by a second captcha and a confirmation, both asked for while the first
  // captcha is up, and is read at the very end, after the first has been answered.
  controller->showCaptchaImageVC(captchaPicture(), [&](const QString&) { droppedAnswered = true; });
  controller->showConfirm(QStringLiteral("Delete?"), true,
                          [&](PopupAlertViewController*, qint32) { droppedAnswered = true; });
  EXPECT_EQ(upCaptcha(), captcha);
  EXPECT_TRUE(openAlerts().isEmpty());

  // An empty answer does nothing.
  QTest::mouseClick(captcha->doneButton(), Qt::LeftButton);
  // With nothing typed Done must neither answer nor close, so that the user can still type.
  EXPECT_TRUE(answers.isEmpty());
  EXPECT_TRUE(window->isVisible());

  QTest::keyClicks(captcha->inputTextField(), QStringLiteral("x7Kp"));
  EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("AlertBase-captcha")).isNull());
  // Taken before the answer closes the window, because the view is used once more afterwards and
  // its deletion is then pending.
  QPointer<CaptchaVerifyViewController> closedCaptcha = captcha;
  // Return in the field has to do the same as the Done button, which the other captcha tests
  // click.
  QTest::keyClick(captcha->inputTextField(), Qt::Key_Return);
  EXPECT_EQ(answers, QStringList{QStringLiteral("x7Kp")});
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(controller->alertWindowController(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(controller->verifyText());  // kept after Done

  // The closed window's view answering again (its deletion is still pending) reaches nobody.
  ASSERT_TRUE(closedCaptcha);
  // Calls the handler directly, as the button can no longer be clicked. The size must stay at 1,
  // so the callback has been used up by the first answer.
  closedCaptcha->onDoneButton();
  EXPECT_EQ(answers.size(), 1);
  EXPECT_FALSE(droppedAnswered);
}

TEST_F(AlertBaseTest, EachCaptchaAnswersItsOwnCallbackOnce) {
  // Two separate lists, so that an answer delivered to the wrong callback shows up in the wrong
  // list.
  QStringList first;
  QStringList second;
  controller->showCaptchaImageVC(captchaPicture(), [&](const QString& text) { first.append(text); });
  QPointer<CaptchaVerifyViewController> firstCaptcha = upCaptcha();
  ASSERT_TRUE(firstCaptcha);
  QTest::keyClicks(firstCaptcha->inputTextField(), QStringLiteral("one"));
  QTest::mouseClick(firstCaptcha->doneButton(), Qt::LeftButton);

  controller->showCaptchaImageVC(captchaPicture(), [&](const QString& text) { second.append(text); });
  CaptchaVerifyViewController* secondCaptcha = upCaptcha();
  ASSERT_NE(secondCaptcha, nullptr);
  // The first view is still alive at this point, as the check below confirms, so a different
  // address really means a new view.
  EXPECT_NE(secondCaptcha, firstCaptcha);
  // The first window's view is not the one up: its late answer goes nowhere.
  ASSERT_TRUE(firstCaptcha);
  // The second callback is already installed here. If the controller did not compare the answering
  // view with the one that is up, this call would end up in the second list before anything was
  // typed.
  firstCaptcha->onDoneButton();
  QTest::keyClicks(secondCaptcha->inputTextField(), QStringLiteral("two"));
  QTest::mouseClick(secondCaptcha->doneButton(), Qt::LeftButton);

  EXPECT_EQ(first, QStringList{QStringLiteral("one")});
  EXPECT_EQ(second, QStringList{QStringLiteral("two")});
}

TEST_F(AlertBaseTest, CaptchaAnswerMayAskForTheNextCaptcha) {
  // A wrong answer: the service sends a new picture, asked for from inside the answer.
  QStringList answers;
  // The callback hands itself on, so it is a named std::function captured by reference; a lambda
  // declared with auto could not refer to itself. It must outlive both captchas, which it does as
  // a local of the test.
  std::function<void(const QString&)> ask = [&](const QString& text) {
    answers.append(text);
    // "wrong" makes the size 1, so another captcha is asked for; "right" makes it 2 and the chain
    // ends. The request succeeds only if the first window has been released before the callback
    // runs, since otherwise it would be dropped.
    if (answers.size() < 2) controller->showCaptchaImageVC(captchaPicture(), ask);
  };
  controller->showCaptchaImageVC(captchaPicture(), ask);
  CaptchaVerifyViewController* firstCaptcha = upCaptcha();
  ASSERT_NE(firstCaptcha, nullptr);
  QTest::keyClicks(firstCaptcha->inputTextField(), QStringLiteral("wrong"));
  QTest::keyClick(firstCaptcha->inputTextField(), Qt::Key_Return);

  CaptchaVerifyViewController* secondCaptcha = upCaptcha();
  ASSERT_NE(secondCaptcha, nullptr);
  EXPECT_NE(secondCaptcha, firstCaptcha);
  // The second window must be the modal one: finishing the close of the first must not disturb the
  // window opened from inside its answer.
  EXPECT_EQ(QApplication::activeModalWidget(), secondCaptcha->window());
  QTest::keyClicks(secondCaptcha->inputTextField(), QStringLiteral("right"));
  QTest::keyClick(secondCaptcha->inputTextField(), Qt::Key_Return);
  EXPECT_EQ(answers, (QStringList{QStringLiteral("wrong"), QStringLiteral("right")}));
  // After the last answer no window may stay registered, or later alerts would be refused.
  EXPECT_EQ(controller->alertWindowController(), nullptr);
}

TEST_F(AlertBaseTest, CancelledOrClosedCaptchaNeverAnswers) {
  // The three ways for a captcha to end without an answer.
  enum class End { CancelButton, CloseButton, ControllerGone };
  for (const End end : {End::CancelButton, End::CloseButton, End::ControllerGone}) {
    SCOPED_TRACE(static_cast<int>(end));
    // The case that destroys the controller is last in the list, so this matters when the order
    // changes or a case is added after it.
    if (!controller) controller = std::make_unique<RecordingController>();
    bool answered = false;
    controller->showCaptchaImageVC(captchaPicture(), [&](const QString&) { answered = true; });
    CaptchaVerifyViewController* captcha = upCaptcha();
    ASSERT_NE(captcha, nullptr);
    // The window is deleted within the loop body, so it is watched through a QPointer and not held
    // as a plain pointer.
    QPointer<QWidget> window = captcha->window();
    QTest::keyClicks(captcha->inputTextField(), QStringLiteral("x7Kp"));
    // Escape only empties the field.
    QTest::keyClick(captcha->inputTextField(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(captcha->inputTextField()->text().isEmpty());
    // Typed again after Escape emptied the field: an empty field gives no answer anyway, so only
    // with text in it does the silence prove something.
    QTest::keyClicks(captcha->inputTextField(), QStringLiteral("x7Kp"));

    switch (end) {
      case End::CancelButton:
        QTest::mouseClick(captcha->cancelButton(), Qt::LeftButton);
        // Cancel leaves verifyText false, where Done leaves it true.
        EXPECT_FALSE(controller->verifyText());
        break;
      case End::CloseButton:
        QTest::mouseClick(qobject_cast<CustomTittleWindowController*>(window.data())->closeButton(), Qt::LeftButton);
        break;
      case End::ControllerGone:
        controller.reset();
        break;
    }
    EXPECT_FALSE(answered);
    // Either state is fine here: already deleted or hidden with its deletion pending. The deferred
    // deletions delivered at the end must then remove it.
    EXPECT_TRUE(!window || !window->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // In the last case the controller is gone, so there is nothing to ask.
    if (controller) {
      EXPECT_EQ(controller->alertWindowController(), nullptr);
    }
    // The window goes for good.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
  }
}

// Adds a listener for the alerts that are posted as notifications. The refusal of a too short
// lifetime arrives this way and does not go through showAlert, so the recording controller would
// not see it.
class LifetimeTest : public AlertBaseTest {
 protected:
  void SetUp() override {
    AlertBaseTest::SetUp();
    // The token is kept because it is what removeObserver needs in TearDown.
    observer = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, QVariant(), nullptr,
        [this](const platform::Notification& notification) {
          alerts.append(notification.userInfo.value(QStringLiteral("msg")).toString());
        });
  }
  void TearDown() override {
    // The default center outlives the test and the handler captures the fixture, so it is removed
    // before anything else is taken down.
    platform::NotificationCenter::defaultCenter().removeObserver(observer);
    AlertBaseTest::TearDown();
  }

  // Opens the picker, chooses the length and presses Done.
  void chooseAndDone(int days, int hours, int minutes) {
    // A failed assertion in a helper ends just the helper and not the test, so callers that expect
    // a confirmation check for it themselves.
    controller->showDeleteTimerOption();
    BVSelectOptionViewController* picker = controller->selectOptionViewController();
    ASSERT_NE(picker, nullptr);
    // Each list starts at zero, so the index equals the value: hour index 5 reads "5" and minute
    // index 45 means 45 minutes.
    picker->daySelectionBtn()->setCurrentIndex(days);
    picker->hourSelectionBtn()->setCurrentIndex(hours);
    picker->minuteSelectionBtn()->setCurrentIndex(minutes);
    QTest::mouseClick(picker->doneBtn(), Qt::LeftButton);
  }

  QStringList alerts;
  platform::NotificationCenter::ObserverToken observer = 0;
};

TEST_F(LifetimeTest, PickerIsModalAndMadeOnce) {
  controller->showDeleteTimerOption();
  CustomTittleWindowController* window = controller->selectionWindowViewController();
  BVSelectOptionViewController* picker = controller->selectOptionViewController();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(picker, nullptr);
  // The window and its picker are remembered here and compared after reopening, to show that
  // neither is made a second time.
  EXPECT_EQ(window->contentViewController(), picker);
  EXPECT_TRUE(window->titleStr().isEmpty());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), window);
  // A choice other than the initial one, so that finding "5" after reopening proves that the
  // selection was kept.
  picker->hourSelectionBtn()->setCurrentIndex(5);
  EXPECT_FALSE(testsupport::saveSnapshot(window, QStringLiteral("AlertBase-lifetime-picker")).isNull());

  // Cancel closes it and nothing is modal any more.
  QTest::mouseClick(picker->cancelBtn(), Qt::LeftButton);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Cancel must not pass on the length that was chosen a moment ago.
  EXPECT_TRUE(controller->confirmedLifetimes.isEmpty());

  // The same picker comes back, with its last choice.
  controller->showDeleteTimerOption();
  EXPECT_EQ(controller->selectionWindowViewController(), window);
  EXPECT_EQ(controller->selectOptionViewController(), picker);
  EXPECT_EQ(picker->hourSelectionBtn()->currentText(), QStringLiteral("5"));
  EXPECT_EQ(QApplication::activeModalWidget(), window);
}

TEST_F(LifetimeTest, NoKeepsThePickerOpenAndYesPassesTheLengthOn) {
  // One hour, well above the shortest length allowed, so Done leads to the confirmation.
  chooseAndDone(0, 1, 0);
  PopupAlertViewController* confirm = upAlert();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->type(), PopupAlertViewController::kAlertTypeYesNo);
  EXPECT_EQ(confirm->alertLabel()->text(), foundation::localized(QStringLiteral("msg_auto_delete_info_chatroom")));
  // The text must differ from its key, so a missing translation that left the key on screen would
  // fail.
  EXPECT_NE(confirm->alertLabel()->text(), QStringLiteral("msg_auto_delete_info_chatroom"));
  // The confirmation is modal on top of the still open picker.
  EXPECT_EQ(QApplication::activeModalWidget(), confirm->window());
  EXPECT_TRUE(controller->selectionWindowViewController()->isVisible());
  EXPECT_FALSE(testsupport::saveSnapshot(confirm->window(), QStringLiteral("AlertBase-lifetime-confirm")).isNull());

  click(confirm->noButton());
  EXPECT_TRUE(controller->confirmedLifetimes.isEmpty());
  EXPECT_TRUE(controller->selectionWindowViewController()->isVisible());
  // When the confirmation closes, modality has to return to the picker beneath it, not vanish or
  // stay with the closed alert.
  EXPECT_EQ(QApplication::activeModalWidget(), controller->selectionWindowViewController());

  // Done again on the open picker, and yes: the base class's hook does nothing, so the picker stays.
  QTest::mouseClick(controller->selectOptionViewController()->doneBtn(), Qt::LeftButton);
  confirm = upAlert();
  ASSERT_NE(confirm, nullptr);
  click(confirm->yesButton());
  // One hour is 3600 seconds. A single entry shows that the earlier No passed nothing on.
  EXPECT_EQ(controller->confirmedLifetimes, QList<qint64>{3600});
  EXPECT_TRUE(controller->selectionWindowViewController()->isVisible());
  // The length was accepted, so no refusal may have been posted.
  EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(LifetimeTest, AcceptingSubclassLeavesNothingModal) {
  // From here the hook closes the picker while the confirmation's answer is still being handled,
  // so two modal windows end within one click.
  controller->acceptLifetime = true;
  chooseAndDone(1, 0, 0);
  PopupAlertViewController* confirm = upAlert();
  ASSERT_NE(confirm, nullptr);
  click(confirm->yesButton());
  // One day is 24 times 3600, that is 86400 seconds.
  EXPECT_EQ(controller->confirmedLifetimes, QList<qint64>{86400});
  // The picker's window is closed but not destroyed, so it can still be asked here and used again
  // below.
  EXPECT_FALSE(controller->selectionWindowViewController()->isVisible());
  EXPECT_TRUE(openAlerts().isEmpty());
  EXPECT_EQ(controller->alertWindowController(), nullptr);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Once the deferred work has run too.
  testsupport::spinFor(0);
  // Checked a second time because late work of the closed windows could still change which window
  // is modal.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // The next time starts the same way.
  chooseAndDone(0, 0, 45);
  confirm = upAlert();
  ASSERT_NE(confirm, nullptr);
  click(confirm->yesButton());
  // 45 minutes are 2700 seconds, added after the first length. A second round with the same
  // controller shows that the first left nothing behind to block the picker or its confirmation.
  EXPECT_EQ(controller->confirmedLifetimes, (QList<qint64>{86400, 2700}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LifetimeTest, TooShortIsRefusedWithoutConfirmation) {
  // 29 minutes is one below the limit of 30 that the refusal names, so this tests the edge.
  chooseAndDone(0, 0, 29);
  EXPECT_EQ(alerts, QStringList{foundation::localized(QStringLiteral("at_least_30_minutes"))});
  // The refusal takes the place of the confirmation. The picker stays open, so the user can choose
  // a longer time.
  EXPECT_EQ(upAlert(), nullptr);
  EXPECT_TRUE(controller->confirmedLifetimes.isEmpty());
  EXPECT_TRUE(controller->selectionWindowViewController()->isVisible());
}

}  // namespace
