// The chat view base's life cycle: the order of its moments, what loading sets up, the seams it
// leaves to later work, and release closing the windows a chat opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/Contact.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"
#include "ui/shell/PopupAlertWindowController.h"

namespace {

// Follows a chat view from loading through showing and hiding to its release, and checks what each
// stage sets up or takes down. LifeView runs the base's step first and then adds a word to a log
// kept by the test, while the other tests use the plain base class. Much of the work lands on a
// later turn of the event loop, so checks spin or drain before they read a result. The schedule
// factory and the notification observer live outside the view, so the test that installs them also
// has to take them away.
class LifeView : public BaseMessageViewController {
 public:
  // The log is borrowed and must outlive the view, so the tests declare it before the view.
  explicit LifeView(QStringList* log) : log_(log) {}
  void viewDidLoad() override {
    BaseMessageViewController::viewDidLoad();
    log_->append(QStringLiteral("load"));
  }
  void viewWillAppear() override {
    BaseMessageViewController::viewWillAppear();
    log_->append(QStringLiteral("willAppear"));
  }
  void viewDidAppear() override {
    BaseMessageViewController::viewDidAppear();
    log_->append(QStringLiteral("didAppear"));
  }
  void viewWillDisappear() override {
    BaseMessageViewController::viewWillDisappear();
    log_->append(QStringLiteral("willDisappear"));
  }
  void viewDidDisappear() override {
    BaseMessageViewController::viewDidDisappear();
    log_->append(QStringLiteral("didDisappear"));
  }

 private:
  QStringList* log_;
};

using testsupport::openAlerts;

// Spinning until the list is empty lets a later count of open alerts start from zero.
void closeAlerts() {
  for (PopupAlertWindowController* alert : openAlerts()) alert->close();
  testsupport::spinUntil([] { return openAlerts().isEmpty(); });
}

TEST(BaseLife, MomentsRunInOrderAndLoadOnce) {
  QStringList log;
  auto view = std::make_unique<LifeView>(&log);
  // Building the view does not load it; the first show or loadViewIfNeeded() does.
  EXPECT_FALSE(view->isViewLoaded());
  view->show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.contains(QStringLiteral("didAppear")); }));
  EXPECT_EQ(log, (QStringList{"load", "willAppear", "didAppear"}));
  view->hide();
  view->show();
  // A plain contains() would already be true from the first show, so the second appearance is
  // awaited by count.
  ASSERT_TRUE(testsupport::spinUntil([&] { return log.count(QStringLiteral("didAppear")) == 2; }));
  // Hiding and showing again adds the disappear and appear pairs but no second "load".
  EXPECT_EQ(log, (QStringList{"load", "willAppear", "didAppear", "willDisappear", "didDisappear", "willAppear",
                              "didAppear"}));
  // An opener that loads first does not load twice.
  QStringList early;
  LifeView loaded(&early);
  loaded.loadViewIfNeeded();
  loaded.loadViewIfNeeded();
  loaded.show();
  ASSERT_TRUE(testsupport::spinUntil([&] { return early.contains(QStringLiteral("didAppear")); }));
  EXPECT_EQ(early.count(QStringLiteral("load")), 1);
}

TEST(BaseLife, LoadingWiresTheModelAndTheSeams) {
  {
    BaseMessageViewController view;
    // Both fields get values that differ from the expected ones before loading, so the checks
    // prove that loading resets them.
    view.globalDragging = true;
    view.selectObjects.append(nullptr);
    view.loadViewIfNeeded();
    EXPECT_FALSE(view.globalDragging);
    EXPECT_TRUE(view.selectObjects.isEmpty());
    // The selection bar is made with the view, hidden.
    ASSERT_TRUE(view.selectConfirmView);
    EXPECT_TRUE(view.selectConfirmView->isHidden());
    EXPECT_FALSE(view.messageSelecting());
    ASSERT_NE(view.loginAccountContactObj, nullptr);
    EXPECT_TRUE(view.loginAccountContactObj->isFriend);
    // The account's own contact is searched by its display name.
    EXPECT_EQ(view.loginAccountContactObj->searchKey(), view.loginAccountContactObj->displayName);

    // The model's busy state and errors reach the mask and the alert.
    view.model().notifyDataLoading(true);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view.progressMaskView()->isHidden(); }));
    view.model().notifyDataLoading(false);
    ASSERT_TRUE(testsupport::spinUntil([&] { return view.progressMaskView()->isHidden(); }));
    view.model().showError(QStringLiteral("server said no"));
    ASSERT_TRUE(testsupport::spinUntil([] { return openAlerts().size() == 1; }));
    EXPECT_EQ(openAlerts().first()->contentViewController()->alertMsg(), QStringLiteral("server said no"));
    // The alert is closed before the block ends and takes the view with it.
    closeAlerts();
  }

  // Until the seams are filled: no models.
  BaseMessageViewController bare;
  bare.loadViewIfNeeded();
  bare.show();
  EXPECT_FALSE(bare.messageSelecting());
  EXPECT_EQ(bare.forwardModel(), nullptr);
  EXPECT_EQ(bare.scheduleModel(), nullptr);
}

TEST(BaseLife, ScheduleErrorsGoToTheMainWindowWhileTheViewLives) {
  // Keeps the callback handed to the factory, so the test can report errors as a model would, even
  // once the view is gone.
  std::function<void(const QString&)> errorAlert;
  int made = 0;
  BaseMessageViewController::setScheduleModelFactory([&](std::function<void(const QString&)> alert) {
    ++made;
    errorAlert = std::move(alert);
    // A null model is enough here, as only the factory call and its callback are under test.
    return std::shared_ptr<BVScheduleModel>();
  });
  QStringList posted;
  // Delivery goes through the main queue, so each post needs a drain before the list is read.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kPopupNormalAlertNotification, {}, platform::DispatchQueue::main(),
      [&](const platform::Notification& n) { posted.append(n.userInfo.value(QStringLiteral("msg")).toString()); });
  auto view = std::make_unique<BaseMessageViewController>();
  view->scheduleModel();
  ASSERT_EQ(made, 1);
  errorAlert(QStringLiteral("schedule failed"));
  testsupport::drain();
  EXPECT_EQ(posted, QStringList{QStringLiteral("schedule failed")});
  view.reset();
  // The callback outlives its view and has to notice that: this call must post nothing, leaving
  // the single earlier entry.
  errorAlert(QStringLiteral("too late"));
  testsupport::drain();
  EXPECT_EQ(posted, QStringList{QStringLiteral("schedule failed")});
  platform::NotificationCenter::defaultCenter().removeObserver(token);
  // The factory is static and its lambda refers to locals of this test, so leaving it set would
  // let a later view call into variables that no longer exist.
  BaseMessageViewController::setScheduleModelFactory({});
}

TEST(BaseLife, ClosedWindowsAreForgottenAndReleaseClosesTheRest) {
  auto view = std::make_unique<BaseMessageViewController>();
  view->show();
  auto* card = new CustomTittleWindowController(QStringLiteral("card"));
  auto* chooser = new CustomTittleWindowController(QStringLiteral("chooser"));
  auto* stranger = new CustomTittleWindowController(QStringLiteral("other"));
  // All three windows report their closing to the same slot, though only two are put in the view's
  // fields below. The slot therefore has to tell which window closed and leave the other fields
  // alone.
  for (CustomTittleWindowController* w : {card, chooser, stranger}) {
    QObject::connect(w, &CustomTittleWindowController::didCloseWindow, view.get(),
                     &DNMRAlertBaseViewController::didCloseWindow);
    w->show();
  }
  view->editContactWindowController = card;
  view->chooseContactWindowController = chooser;

  // The title bar's close forgets the card, so the next one opens afresh; others stay.
  card->closeWindow();
  EXPECT_EQ(view->editContactWindowController.data(), nullptr);
  EXPECT_EQ(view->chooseContactWindowController.data(), chooser);
  stranger->closeWindow();
  EXPECT_EQ(view->chooseContactWindowController.data(), chooser);

  // This window is not connected to didCloseWindow, so the view can reach it only through its
  // field.
  auto* secondCard = new CustomTittleWindowController(QStringLiteral("card 2"));
  secondCard->show();
  view->editContactWindowController = secondCard;
  view->showAlert(QStringLiteral("still up"));
  ASSERT_EQ(openAlerts().size(), 1);

  // closeAllSubWindow lets the next alert show at once.
  view->closeAllSubWindow();
  EXPECT_FALSE(secondCard->isVisible());
  EXPECT_FALSE(chooser->isVisible());
  // Checked without spinning: the view must let go of its alert at once, or the request below
  // would be dropped as a second one.
  EXPECT_EQ(view->alertWindowController(), nullptr);
  view->showAlert(QStringLiteral("next"));
  EXPECT_NE(view->alertWindowController(), nullptr);

  // Release closes what is still open.
  chooser->show();
  view->chooseContactWindowController = chooser;
  view.reset();
  EXPECT_FALSE(chooser->isVisible());
  testsupport::spinUntil([] { return openAlerts().isEmpty(); });
  EXPECT_TRUE(openAlerts().isEmpty());
  // Closing only hides these windows and the view does not delete them, so the test frees them,
  // after the view that points at them is gone.
  for (CustomTittleWindowController* w : {card, chooser, stranger, secondCard}) delete w;
}

}  // namespace
