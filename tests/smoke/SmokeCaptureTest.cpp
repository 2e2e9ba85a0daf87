// A region of the screen is captured, annotated and sent in the real program. alice and bob each
// have the other's chat open in clients started with the README's run.sh. alice presses the
// capture button of her chat; over the grab of the screen she drags a region of her own
// conversation, draws a red stroke across it in the capture editor and presses send. The photo
// shows in both chats with the stroke on it, and once her client has quit her database holds it
// as a photo message taken by the service.
#include <QFile>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"

namespace {

constexpr int kPhoto = 2;
// The editor's first colour, the one a new stroke takes.
const QColor kStrokeRed(0xd6, 0x28, 0x28);

class SmokeCapture : public smoke::SmokeTest {
 protected:
  // How many pixels of the area are near the stroke's red. Every pixel is looked at: a thin
  // stroke in a scaled-down bubble is only a few pixels wide. JPEG upload softens the colour.
  static int redPixels(const QImage& screen, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x) {
        const QColor c = screen.pixelColor(x, y);
        if (c.red() > 160 && c.green() < 90 && c.blue() < 90) ++count;
      }
    return count;
  }
};

TEST_F(SmokeCapture, ARegionAnnotatedInTheEditorArrivesAsAPhoto) {
  QString aliceMain, bobMain, password;
  startBothWithTheirChatOpen(aliceMain, bobMain, password);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(desktop.focus(aliceMain));
  const QRect frame = desktop.geometry(aliceMain);
  const QRect aliceArea = smoke::messageArea(desktop, aliceMain);
  const QImage before = settledShot(QStringLiteral("smoke-capture-before.png"));
  ASSERT_EQ(redPixels(before, aliceArea), 0) << "the chat shows red before anything was captured";

  // The capture button sits in the toolbar above the input, after five buttons of 32 points.
  const QSet<QString> beforePicker = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.click(QPoint(frame.left() + smoke::kChatPaneLeft + 12 + 5 * 40 + 16, frame.bottom() - 65)));
  const QString picker = newWindow(alice, beforePicker);
  ASSERT_FALSE(picker.isEmpty()) << "no region picker opened\n" << qPrintable(alice.output());
  settledShot(QStringLiteral("smoke-capture-picker.png"));
  // A region of alice's conversation.
  const QPoint regionTopLeft(frame.left() + smoke::kChatPaneLeft + 40, frame.top() + 100);
  const QPoint regionBottomRight(frame.right() - 40, frame.top() + 420);
  ASSERT_TRUE(desktop.drag(regionTopLeft, regionBottomRight));

  // The editor opens with the region; a stroke across its middle. The main window was minimised
  // for the grab and comes back on its own, so it must not count as the new window.
  const QString editor = newWindow(alice, beforePicker + QSet<QString>{picker, aliceMain});
  ASSERT_FALSE(editor.isEmpty()) << "the capture editor did not open\n" << qPrintable(alice.output());
  settledShot();
  const QRect box = desktop.geometry(editor);
  const int strokeY = box.top() + (box.height() - 52) / 2 + 10;
  ASSERT_TRUE(desktop.drag(QPoint(box.left() + box.width() / 5, strokeY),
                           QPoint(box.left() + box.width() * 4 / 5, strokeY + 12)));
  const QImage annotated = settledShot(QStringLiteral("smoke-capture-editor.png"));
  EXPECT_GT(redPixels(annotated, box), 100) << "the stroke does not show in the editor";
  // Send: the last button of the toolbar along the editor's bottom.
  ASSERT_TRUE(desktop.click(QPoint(box.right() - 30, box.bottom() - 26)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(editor); }, 15000))
      << "the editor stayed open after send";

  // alice's chat shows the photo with the stroke.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] { return redPixels(screenshot(QStringLiteral("smoke-capture-alice.png")), aliceArea) > 20; }, 30000))
      << "alice's chat shows no annotated photo";
  // It reaches bob's open chat as a photo with the stroke on it.
  ASSERT_TRUE(desktop.focus(bobMain));
  const QRect bobArea = smoke::messageArea(desktop, bobMain);
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        desktop.focus(bobMain);
        return redPixels(screenshot(QStringLiteral("smoke-capture-bob.png")), bobArea) > 20;
      },
      60000))
      << "bob's chat shows no annotated photo\n"
      << qPrintable(bob.output());

  for (auto entry : {std::pair{&bob, bobMain}, std::pair{&alice, aliceMain}}) {
    auto* const client = entry.first;
    const auto window = entry.second;
    ASSERT_TRUE(desktop.focus(window));
    ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(testsupport::spinUntil([&] { return client->run.state() == QProcess::NotRunning; }, 30000))
        << qPrintable(client->output());
  }
  int photos = 0;
  ASSERT_TRUE(smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
    const ChatRoomPtr room = ChatRoom::readByAccountName(QStringLiteral("bob"), ChatRoom::kTypePerson, db);
    ASSERT_TRUE(room && room->chatRoomId());
    auto rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM Message WHERE chat_room_id = ? AND msg_type = ? "
                                             "AND owner = ? AND global_id > 0"),
                              {*room->chatRoomId(), kPhoto, QStringLiteral("alice")});
    if (rs.next()) photos = static_cast<int>(rs.longLongIntForColumn(0));
  }));
  EXPECT_EQ(photos, 1) << "alice's database holds no photo taken by the service";
}

}  // namespace
