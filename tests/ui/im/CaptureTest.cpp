// The one-to-one view's capture button, its "more" menu and the new capture the editor's Space
// asks for, with a stand-in capture source: the edited picture goes to the peer as a photo.
#include <QAction>
#include <QMenu>
#include <QTest>

#include "IMViewTestSupport.h"
#include "core/database/records/Chat.h"
#include "core/foundation/NotificationNames.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/capture/ScreenRegionCapture.h"
#include "ui/chat/ChatScreenCapture.h"
#include "ui/foundation/BoardCursorButton.h"
#include "ui/shell/ResizableCustomTittleWindowController.h"

namespace {

// Exercises the view's screen capture with a replaced capture source that counts its calls and
// returns whatever answer holds. A picture opens the editor, whose OK stores an image message in
// the peer's room, while an empty answer ends the capture with no editor. The hide-window setting
// lives in the user defaults, outside the fixture, so it is removed before and after each test.
// Captures and sends finish later, so the tests poll for their results or drain pending work
// before checking that nothing happened.
const QString kHideKey = QLatin1String(BaseMessageViewController::kScreenShotHideWindowKey);

class CaptureTest : public imtest::IMViewTest {
 protected:
  void SetUp() override {
    IMViewTest::SetUp();
    if (HasFatalFailure()) return;
    // The peer's shown person room, where the photos of the conversation are stored.
    roomId = addRoom(peerId, ChatRoom::kTypePerson, -1, QVariant(), 1);
    platform::UserDefaults::standard().removeObjectForKey(kHideKey);
    ScreenRegionCapture::setRegionCaptureForTesting([this](ScreenRegionCapture::Completion done) {
      ++captures;
      done(answer, QString());
    });
  }
  void TearDown() override {
    ScreenRegionCapture::setRegionCaptureForTesting({});
    platform::UserDefaults::standard().removeObjectForKey(kHideKey);
    IMViewTest::TearDown();
  }

  // Drains first so that sends already under way are in the table, then lists the message types in
  // the order they were stored. An empty list means nothing was sent.
  QList<int> storedKinds() {
    EXPECT_TRUE(testsupport::drain());
    QList<int> kinds;
    inDB([&](database::Connection& db) {
      database::ResultSet rs =
          db.executeQuery(QStringLiteral("SELECT msg_type FROM Message WHERE chat_room_id = ? ORDER BY id"), {roomId});
      while (rs.next()) kinds << rs.intForColumn(QStringLiteral("msg_type"));
      rs.close();
    });
    return kinds;
  }
  static QMenu* shownMenu() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) return menu;
    return nullptr;
  }
  // Waits for the capture to end (the hide delay included) and the editor to show.
  bool editorShown() {
    return testsupport::spinUntil([&] {
      // The editor controller is tested before it is dereferenced, since it is null until a
      // capture has delivered a picture.
      return !view->screenCapture().isCapturingScreen() && view->screenCapture().screenEditWindowController &&
             view->screenCapture().screenEditWindowController->isVisible();
    });
  }

  std::optional<QImage> answer = [] {
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
  }();
  int captures = 0;
};

TEST_F(CaptureTest, TheCaptureButtonOpensTheEditorAndItsOkSendsThePictureToThePeer) {
  makeView();
  showView();
  QTest::mouseClick(view->captureButton, Qt::LeftButton);
  ASSERT_TRUE(editorShown());
  EXPECT_EQ(captures, 1);
  EXPECT_TRUE(storedKinds().isEmpty()) << "nothing goes before the editor's OK";

  QImage edited(60, 40, QImage::Format_RGB32);
  edited.fill(Qt::white);
  // Calls the editor's OK handler directly with a picture, in place of drawing in the editor and
  // pressing its button.
  view->screenCapture().onScreenCaptureOkButtonWithImage(edited);
  EXPECT_TRUE(testsupport::spinUntil([&] { return storedKinds() == QList<int>{Chat::kTypeImage}; }));
}

TEST_F(CaptureTest, ACancelledCaptureSendsNothing) {
  answer.reset();
  makeView();
  showView();
  view->screenCapture().onCaptureButton();
  // A cancelled capture opens no editor to wait for, so the end of the capturing state is awaited.
  // The count of 1 then shows that the source really was asked.
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->screenCapture().isCapturingScreen(); }));
  EXPECT_EQ(captures, 1);
  EXPECT_FALSE(view->screenCapture().screenEditWindowController);
  EXPECT_TRUE(storedKinds().isEmpty());
}

TEST_F(CaptureTest, TheMoreMenuShowsTheHideItemTickedWhileOnAndChoosingItFlipsIt) {
  makeView();
  showView();
  // The first pass starts with no stored value and finds the item ticked, so hiding is the
  // default; choosing it stores 0. The second pass finds it unticked and stores 1.
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    QTest::mouseClick(view->captureMoreButton, Qt::LeftButton);
    ASSERT_TRUE(testsupport::spinUntil([] { return shownMenu() != nullptr; }));
    QMenu* menu = shownMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* item = menu->actions().first();
    EXPECT_EQ(item->text(), QStringLiteral("Hide the window during screenshot."));
    EXPECT_TRUE(item->isCheckable());
    EXPECT_EQ(item->isChecked(), on);
    if (on) testsupport::saveSnapshot(menu, QStringLiteral("im_capture_more_menu"));
    item->trigger();
    menu->close();
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(kHideKey), QVariant(qint64(on ? 0 : 1)));
    // The closed menu must be gone before the next pass, or shownMenu() could return it instead of
    // the new one.
    ASSERT_TRUE(testsupport::spinUntil([] { return shownMenu() == nullptr; }));
  }
}

// The editor's Space posts the request for a new capture; the view answers it while shown.
TEST_F(CaptureTest, TheEditorsSpaceStartsANewCaptureWhileTheViewIsShown) {
  // A stored 0 turns hiding off, so the view stays shown through the capture and can answer the
  // request for a new one.
  platform::UserDefaults::standard().setInteger(0, kHideKey);
  makeView();
  showView();
  view->screenCapture().onCaptureButton();
  ASSERT_TRUE(editorShown());
  ASSERT_EQ(captures, 1);
  view->screenCapture().didPressedSpace();
  EXPECT_TRUE(testsupport::spinUntil([&] { return captures == 2; }));

  view->hide();
  // Posts the request directly, since only the view's response matters here. The drain that
  // follows gives a wrongly started capture time to be counted.
  platform::NotificationCenter::defaultCenter().post(foundation::kOpenScreenshotBySpaceNotification);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(captures, 2) << "a hidden view does not capture";
}

}  // namespace
