// The chat base's screen capture with a stand-in capture source: the window minimised during the
// capture and restored after (by default, and not after the menu item switched it off), the stale
// capture file, cancel and failure, the editor window and its OK result, forwarding the picture
// to contacts and a group, and the editor window's Space key.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "ChatRoomTestSupport.h"
#include "OpenAlerts.h"
#include "TestSupport.h"
#include "core/foundation/NotificationNames.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/capture/PaintableView.h"
#include "ui/capture/ScreenCaptureEditViewController.h"
#include "ui/capture/ScreenRegionCapture.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/forward/ChooseContactViewController.h"
#include "ui/shell/PopupAlertWindowController.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace {

const QString kHideKey = QLatin1String(BaseMessageViewController::kScreenShotHideWindowKey);

QImage picture(const QColor& colour) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

class BaseMessageCaptureTest : public roomtest::ChatRoomTest {
 protected:
  void SetUp() override {
    roomtest::ChatRoomTest::SetUp();
    if (HasFatalFailure()) return;
    platform::UserDefaults::standard().removeObjectForKey(kHideKey);
    ScreenRegionCapture::setRegionCaptureForTesting([this](ScreenRegionCapture::Completion done) {
      ++captures;
      minimisedWhileCapturing = view->window()->isMinimized();
      if (duringCapture) duringCapture();
      // The user takes a moment, as users do.
      QTimer::singleShot(20, [this, done] { done(answer, failure); });
    });
    view = std::make_unique<BaseMessageViewController>();
    view->resize(500, 400);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  void TearDown() override {
    view.reset();
    ScreenRegionCapture::setRegionCaptureForTesting({});
    platform::UserDefaults::standard().removeObjectForKey(kHideKey);
    testsupport::drain();
    roomtest::ChatRoomTest::TearDown();
  }

  QString captureFile() const {
    return DNMRMediaFileManager::getFilePathByFileName(
        QLatin1String(BaseMessageViewController::kCaptureRegionFileName));
  }

  // Runs one capture through to its end (the editor shown, or the window back without one).
  void capture() {
    view->screenCapture().captureRegionWithCallBack([this](const QImage& image) { sent.append(image); });
    ASSERT_TRUE(testsupport::spinUntil([&] { return !view->screenCapture().isCapturingScreen(); }, 10000));
    testsupport::spinFor(20);  // the editor shows on the next turn
  }

  ResizableCustomTittleWindowController* editorWindow() const {
    return view->screenCapture().screenEditWindowController;
  }

  std::unique_ptr<BaseMessageViewController> view;
  std::optional<QImage> answer = picture(Qt::darkCyan);
  QString failure;
  int captures = 0;
  bool minimisedWhileCapturing = false;
  std::function<void()> duringCapture;
  QList<QImage> sent;
};

TEST_F(BaseMessageCaptureTest, ByDefaultTheWindowIsMinimisedDuringTheCaptureAndTheEditorOpensWithThePicture) {
  ASSERT_FALSE(platform::UserDefaults::standard().objectForKey(kHideKey).isValid());
  EXPECT_TRUE(view->screenCapture().screenShotHideWindow());
  capture();
  EXPECT_EQ(captures, 1);
  EXPECT_TRUE(minimisedWhileCapturing);
  EXPECT_FALSE(view->window()->isMinimized());
  // The picture went through the capture file.
  const QImage stored(captureFile());
  ASSERT_FALSE(stored.isNull());
  EXPECT_EQ(stored.size(), QSize(40, 30));
  EXPECT_EQ(stored.pixelColor(10, 10), QColor(Qt::darkCyan));

  ASSERT_TRUE(editorWindow());
  EXPECT_TRUE(editorWindow()->isVisible());
  EXPECT_EQ(editorWindow()->titleStr(), QString());
  ASSERT_TRUE(view->screenCapture().screenEditVC);
  EXPECT_EQ(editorWindow()->contentViewController(), view->screenCapture().screenEditVC.data());
  EXPECT_EQ(view->screenCapture().screenEditVC->delegate(), view->screenCapture().screenCaptureDelegate());

  // OK hands the edited picture to this capture's callback.
  view->screenCapture().onScreenCaptureOkButtonWithImage(picture(Qt::magenta));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.first().pixelColor(0, 0), QColor(Qt::magenta));
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());
}

TEST_F(BaseMessageCaptureTest, TheMenuItemStoresZeroAndTheWindowStaysThenOneAgain) {
  view->screenCapture().onScreenShotHideWindowItem();
  EXPECT_EQ(platform::UserDefaults::standard().objectForKey(kHideKey), QVariant(qint64(0)));
  EXPECT_FALSE(view->screenCapture().screenShotHideWindow());
  capture();
  EXPECT_EQ(captures, 1);
  EXPECT_FALSE(minimisedWhileCapturing);
  EXPECT_FALSE(view->window()->isMinimized());
  EXPECT_TRUE(editorWindow());

  view->screenCapture().onScreenShotHideWindowItem();
  EXPECT_EQ(platform::UserDefaults::standard().objectForKey(kHideKey), QVariant(qint64(1)));
  EXPECT_TRUE(view->screenCapture().screenShotHideWindow());
}

// The window comes back even when the preference was switched off while it was minimised.
TEST_F(BaseMessageCaptureTest, AWindowMinimisedForTheCaptureComesBackWhateverThePreferenceSaysByThen) {
  duringCapture = [this] { view->screenCapture().onScreenShotHideWindowItem(); };
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled);
    platform::UserDefaults::standard().removeObjectForKey(kHideKey);
    if (cancelled) answer.reset();
    capture();
    EXPECT_TRUE(minimisedWhileCapturing);
    EXPECT_FALSE(view->screenCapture().screenShotHideWindow());
    EXPECT_FALSE(view->window()->isMinimized());
  }
}

// A cancel after an earlier capture: the old file is gone, no editor opens, nothing is said, and
// the window comes back.
TEST_F(BaseMessageCaptureTest, ACancelledCaptureRestoresTheWindowAndTheStaleFileNeverReachesTheEditor) {
  ASSERT_TRUE(picture(Qt::red).save(captureFile(), "PNG"));
  answer.reset();
  capture();
  EXPECT_TRUE(minimisedWhileCapturing);
  EXPECT_FALSE(view->window()->isMinimized());
  EXPECT_FALSE(QFile::exists(captureFile()));
  EXPECT_FALSE(editorWindow());
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_TRUE(testsupport::openAlerts().isEmpty());
}

TEST_F(BaseMessageCaptureTest, AFailedCaptureIsToldAndOpensNothing) {
  answer.reset();
  failure = QStringLiteral("The screenshot could not be taken.");
  capture();
  EXPECT_FALSE(view->window()->isMinimized());
  EXPECT_FALSE(editorWindow());
  ASSERT_TRUE(testsupport::spinUntil([] { return !testsupport::openAlerts().isEmpty(); }));
  const QList<QLabel*> labels = testsupport::openAlerts().first()->findChildren<QLabel*>();
  const bool told = std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text().contains(failure); });
  EXPECT_TRUE(told);
}

// A second capture while the editor is open reuses its window and replaces the OK callback; a
// closed editor window is forgotten, and the next capture makes a new one.
TEST_F(BaseMessageCaptureTest, TheEditorWindowIsReusedWhileOpenAndMadeAgainAfterClosing) {
  capture();
  QPointer<ResizableCustomTittleWindowController> first = editorWindow();
  ASSERT_TRUE(first);
  QList<QImage> second;
  view->screenCapture().captureRegionWithCallBack([&](const QImage& image) { second.append(image); });
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->screenCapture().isCapturingScreen(); }, 10000));
  EXPECT_EQ(editorWindow(), first.data());
  view->screenCapture().onScreenCaptureOkButtonWithImage(picture(Qt::blue));
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(second.size(), 1);

  first->closeWindow();
  EXPECT_FALSE(editorWindow());
  EXPECT_TRUE(testsupport::spinUntil([&] { return first.isNull(); }));
  capture();
  ASSERT_TRUE(editorWindow());
  EXPECT_TRUE(editorWindow()->isVisible());
}

TEST_F(BaseMessageCaptureTest, ForwardingToTwoContactsAndAGroupSendsThreePhotos) {
  inDB([&](database::Connection& db) {
    EXPECT_TRUE(db.executeUpdate(
        QStringLiteral("INSERT INTO GroupInfo (id, group_name, member_list, type) VALUES (31, 'Team', '[]', 0)")));
  });
  const auto contact = [](const QString& name) {
    auto c = std::make_shared<Contact>();
    c->accountName = name;
    c->displayName = name;
    return c;
  };
  addRoom(addContact(QStringLiteral("ann")), 1);
  addRoom(addContact(QStringLiteral("bob")), 1);
  auto group = std::make_shared<GroupInfo>();
  group->groupId = 31;

  view->screenCapture().onScreenCaptureForwardButtonWithImage(QImage());  // no picture: no chooser
  EXPECT_FALSE(view->chooseForwardWindowController());

  view->screenCapture().onScreenCaptureForwardButtonWithImage(picture(Qt::darkYellow));
  ChooseContactViewController* chooser = view->baseForward().chooseForwardViewController();
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(chooser->showSBcontact);
  EXPECT_FALSE(chooser->showOptionView);
  chooser->selectedContactsAddObj(contact(QStringLiteral("ann")));
  chooser->selectedContactsAddObj(group);
  chooser->selectedContactsAddObj(contact(QStringLiteral("bob")));
  chooser->okBtnAction();

  QStringList oneToOne;
  QList<qint64> groups;
  const auto read = [&] {
    testsupport::drain();
    oneToOne.clear();
    groups.clear();
    inDB([&](database::Connection& db) {
      database::ResultSet rs = db.executeQuery(QStringLiteral(
          "SELECT c.account_name FROM Message m JOIN ChatRoom r ON m.chat_room_id = r.id JOIN Contact c ON "
          "r.contact_id = c.id WHERE m.msg_type = 2 ORDER BY c.account_name"));
      while (rs.next()) oneToOne << rs.stringForColumn(QStringLiteral("account_name"));
      rs.close();
      database::ResultSet gs = db.executeQuery(QStringLiteral("SELECT group_id FROM GroupMessage WHERE msg_type = 2"));
      while (gs.next()) groups << gs.longLongIntForColumn(QStringLiteral("group_id"));
      gs.close();
    });
    return oneToOne.size() + groups.size() >= 3;
  };
  EXPECT_TRUE(testsupport::spinUntil(read, 20000));
  EXPECT_EQ(oneToOne, (QStringList{"ann", "bob"}));
  EXPECT_EQ(groups, (QList<qint64>{31}));
}

// The editor window's keys reach the editor from whichever of its widgets has the focus.
TEST_F(BaseMessageCaptureTest, TheEditorWindowsKeysDriveTheEditor) {
  int posted = 0;
  const auto token = platform::NotificationCenter::defaultCenter().addObserver(
      foundation::kOpenScreenshotBySpaceNotification, {}, nullptr, [&](const platform::Notification&) { ++posted; });
  // No editor window: the key handlers do nothing.
  view->screenCapture().didPressedSpace();
  EXPECT_EQ(posted, 0);

  capture();
  ASSERT_TRUE(editorWindow());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editorWindow()));
  ScreenCaptureEditViewController* editor = view->screenCapture().screenEditVC;
  ASSERT_TRUE(editor);
  QWidget* canvas = editor->paintableView();
  ASSERT_TRUE(canvas);
  const auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
  };
  // One line drawn with the line tool.
  send(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, QPointF(20, 15), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPointF(30, 25), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(editor->undoActions().size(), 1);
  // Keys go where the window's focus is, as the user's do.
  QWidget* focused = QApplication::focusWidget();
  QWidget* keys = focused && focused->window() == editorWindow() ? focused : static_cast<QWidget*>(editor);

  QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor->undoActions().size(), 0);
  EXPECT_EQ(editor->redoActions().size(), 1);
  QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editor->undoActions().size(), 1);
  EXPECT_EQ(editor->redoActions().size(), 0);

  QTest::keyPress(keys, Qt::Key_Shift);
  QTest::keyRelease(keys, Qt::Key_Shift);
  EXPECT_EQ(editor->editMode(), ScreenCaptureEditMode::RectAngle);

  // With the text tool the keys belong to the text box: no new capture, no tool change.
  editor->onAddTextButton();
  ASSERT_FALSE(editor->canSpace());
  QTest::keyClick(keys, Qt::Key_Space);
  QTest::keyPress(keys, Qt::Key_Shift);
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(editor->editMode(), ScreenCaptureEditMode::Text);

  // Space otherwise cancels the edit and asks for a new capture.
  editor->onAddLineButton();
  QPointer<ResizableCustomTittleWindowController> window = editorWindow();
  QTest::keyClick(keys, Qt::Key_Space);
  EXPECT_TRUE(testsupport::spinUntil([&] { return posted == 1; }));
  EXPECT_TRUE(testsupport::spinUntil([&] { return window.isNull(); })) << "cancel closes the editor window";
  EXPECT_FALSE(editorWindow());
  platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// Ctrl+C copies the picture (and the editor closes); the key arrives from the window itself too.
TEST_F(BaseMessageCaptureTest, CtrlCInTheEditorWindowCopiesThePicture) {
  capture();
  ASSERT_TRUE(editorWindow());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(editorWindow()));
  QApplication::clipboard()->clear();
  QTest::keyClick(editorWindow(), Qt::Key_C, Qt::ControlModifier);
  const QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.pixelColor(copied.width() / 2, copied.height() / 2), QColor(Qt::darkCyan));
}

}  // namespace
