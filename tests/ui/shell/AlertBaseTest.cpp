// The alert base of the view controllers: alerts and confirmations through the real alert
// window, one at a time, the progress mask and another view controller in a window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <memory>

#include "TestSupport.h"
#include "core/foundation/BundleEx.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/ProgressIndicatorView.h"

namespace {

// A left click in the middle of the widget, as the window system delivers it.
void click(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

// Records what reaches showAlert(message), as the subclasses that replace it would see it.
class RecordingController : public DNMRAlertBaseViewController {
 public:
  using DNMRAlertBaseViewController::showAlert;
  void showAlert(const QString& message) override {
    shown.append(message);
    DNMRAlertBaseViewController::showAlert(message);
  }
  QStringList shown;
};

QList<PopupAlertWindowController*> openAlerts() {
  QList<PopupAlertWindowController*> open;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* alert = qobject_cast<PopupAlertWindowController*>(widget);
    if (alert && alert->isVisible()) open.append(alert);
  }
  return open;
}

class AlertBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_unique<RecordingController>();
    controller->resize(600, 400);
    controller->show();
  }
  void TearDown() override {
    for (PopupAlertWindowController* alert : openAlerts()) alert->close();
    controller.reset();
    testsupport::spinFor(0);
  }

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
  const Case cases[] = {
      {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A\nB")},
      {QStringLiteral("B"), QStringLiteral(""), QStringLiteral("B")},
      {QStringLiteral("B"), QString(), QStringLiteral("B")},
      {QStringLiteral(""), QStringLiteral("A"), QStringLiteral("A")},
      {QString(), QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    controller->shown.clear();
    controller->showAlert(c.message, c.title);
    ASSERT_EQ(controller->shown.size(), 1);
    EXPECT_EQ(controller->shown[0], c.expected);
    EXPECT_EQ(controller->shown[0].isNull(), c.expected.isNull());
    PopupAlertViewController* alert = upAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertLabel()->text(), c.expected.isNull() ? QString() : c.expected);
    EXPECT_FALSE(alert->titleLabel()->isVisible());
    if (c.expected == QStringLiteral("A\nB")) {
      EXPECT_FALSE(testsupport::saveSnapshot(alert->window(), QStringLiteral("AlertBase-alert")).isNull());
    }
    click(alert->okButton());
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
                              closedBeforeAnswer = controller->alertWindowController() == nullptr;
                            });
    PopupAlertViewController* alert = upAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->yesButton()->style(), c.firstStyle);
    EXPECT_EQ(alert->yesButton()->title(), foundation::localized(QString::fromLatin1(c.firstKey)));
    EXPECT_EQ(alert->noButton()->style(), 1);
    EXPECT_EQ(alert->noButton()->title(), foundation::localized(QString::fromLatin1(c.secondKey)));
    if (c.deleteType && c.pressFirst) {
      EXPECT_FALSE(testsupport::saveSnapshot(alert->window(), QStringLiteral("AlertBase-delete-confirm")).isNull());
    }
    click(c.pressFirst ? alert->yesButton() : alert->noButton());
    EXPECT_EQ(answers, QList<qint32>{c.pressFirst ? 0 : 1});
    EXPECT_EQ(answeredBy, alert);
    EXPECT_TRUE(closedBeforeAnswer);
    EXPECT_TRUE(openAlerts().isEmpty());
  }
}

TEST_F(AlertBaseTest, ConfirmationsWithOwnButtonsAndTitle) {
  QList<qint32> answers;
  const auto record = [&](PopupAlertViewController*, qint32 index) { answers.append(index); };

  controller->showConfirm(QStringLiteral("Leave the group?"), QStringLiteral("Leave"), QStringLiteral("Stay"), record);
  PopupAlertViewController* alert = upAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->type(), PopupAlertViewController::kAlertTypeYesNo);
  EXPECT_FALSE(alert->titleLabel()->isVisible());
  EXPECT_EQ(alert->yesButton()->title(), QStringLiteral("Leave"));
  EXPECT_EQ(alert->noButton()->title(), QStringLiteral("Stay"));
  click(alert->noButton());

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
  controller.reset();
  click(alert->yesButton());
  EXPECT_FALSE(called);
  EXPECT_TRUE(openAlerts().isEmpty());
}

TEST_F(AlertBaseTest, ProgressMaskCoversTheViewOnTop) {
  auto* child = new QLabel(QStringLiteral("content"), controller.get());
  child->setGeometry(10, 10, 200, 40);
  controller->hudShow(true);
  QWidget* mask = controller->progressMaskView();
  // A child added later goes under the mask at the next show.
  auto* later = new QLabel(QStringLiteral("later"), controller.get());
  later->show();
  controller->resize(640, 420);
  controller->hudShow(true);

  const QList<QWidget*> children = controller->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  EXPECT_EQ(children.count(mask), 1);
  EXPECT_EQ(children.last(), mask);
  EXPECT_EQ(mask->geometry(), controller->rect());
  EXPECT_TRUE(mask->isVisible());
  ProgressIndicatorView* spinner = controller->indicator();
  EXPECT_EQ(spinner->parentWidget(), mask);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_EQ(spinner->size(), QSize(30, 30));
  EXPECT_EQ(spinner->geometry().center(), mask->rect().center());
  const QColor dim = mask->palette().color(QPalette::Window);
  EXPECT_EQ(dim.rgb() & 0xFFFFFF, 0u);
  EXPECT_NEAR(dim.alphaF(), 0.2, 0.01);
  EXPECT_FALSE(testsupport::saveSnapshot(controller.get(), QStringLiteral("AlertBase-progress-mask")).isNull());

  controller->hudShow(false);
  EXPECT_FALSE(mask->isVisible());
  EXPECT_FALSE(spinner->isAnimating());
}

TEST_F(AlertBaseTest, ShowVCKeepsOnlyTheLatestWindow) {
  const auto visibleWindows = [] {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<CustomTittleWindowController*>(widget) && widget->isVisible()) ++count;
    return count;
  };
  auto* first = new QLabel(QStringLiteral("first"));
  controller->showVC(first, QStringLiteral("First"));
  QPointer<CustomTittleWindowController> firstWindow = controller->tempWindowController();
  ASSERT_TRUE(firstWindow);
  EXPECT_EQ(firstWindow->contentViewController(), first);
  EXPECT_EQ(firstWindow->titleStr(), QStringLiteral("First"));
  EXPECT_FALSE(firstWindow->isModal());

  auto* second = new QLabel(QStringLiteral("second"));
  controller->showVC(second, QStringLiteral("Second"));
  CustomTittleWindowController* secondWindow = controller->tempWindowController();
  ASSERT_NE(secondWindow, nullptr);
  EXPECT_NE(secondWindow, firstWindow.data());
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
  ASSERT_NE(controller->tempWindowController(), nullptr);
  controller.reset();
  EXPECT_EQ(visibleWindows(), 0);
}

}  // namespace
