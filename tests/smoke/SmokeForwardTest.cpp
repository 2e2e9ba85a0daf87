// An album is forwarded to a person and a group in the real program. bob sends alice an album of
// three from his computer; in her open chat alice right-clicks a photo, chooses Forward, ticks the
// album's other two photos, confirms, and in the chooser ticks carol and the demo group of the
// three. Both chats then list the forwarded album, which shows in carol's chat with its
// forwarded-from band; once her client has quit, her database holds the album in carol's room
// and in the group, every photo taken by the service.
#include <QFile>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "core/database/records/Chat.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/ChatRoom.h"

namespace {

const QColor kRed(200, 60, 60);
const QColor kBlue(60, 60, 200);

class SmokeForward : public smoke::SmokeTest {
 protected:
  // The block of the colour that holds `at`: from there right and down to where the colour ends,
  // and left to where it begins.
  static QRect blockOfColour(const QImage& screen, QPoint at, QColor color) {
    const auto same = [&](int x, int y) {
      const QColor c = screen.pixelColor(x, y);
      return std::abs(c.red() - color.red()) < 24 && std::abs(c.green() - color.green()) < 24 &&
             std::abs(c.blue() - color.blue()) < 24;
    };
    int left = at.x();
    while (left > 0 && same(left - 1, at.y())) --left;
    int right = at.x();
    while (right + 1 < screen.width() && same(right + 1, at.y())) ++right;
    int bottom = at.y();
    while (bottom + 1 < screen.height() && same(at.x(), bottom + 1)) ++bottom;
    return QRect(QPoint(left, at.y()), QPoint(right, bottom));
  }
};

TEST_F(SmokeForward, AnAlbumForwardedToAPersonAndAGroupArrivesWholeInBoth) {
  const QString aliceMain = startAliceWithBobsChatOpen();
  ASSERT_FALSE(aliceMain.isEmpty());

  const QString folder = root + QStringLiteral("/media");
  const QString lake = smoke::kSource + QStringLiteral("/tests/demo/lake.png");
  const QString red = smoke::solidPng(folder, QStringLiteral("red.png"), QSize(300, 400), kRed);
  const QString blue = smoke::solidPng(folder, QStringLiteral("blue.png"), QSize(400, 300), kBlue);
  QString output;
  ASSERT_EQ(
      smoke::demoSend(environment(),
                      {QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"), QStringLiteral("alice"),
                       QStringLiteral("--album"), QStringList{lake, red, blue}.join(QLatin1Char(','))},
                      &output),
      0)
      << qPrintable(output);
  const QRect area = smoke::messageArea(desktop, aliceMain);
  // The album of three: the lake and the red photo side by side, the blue one under them.
  QRect blueTile, redTile;
  ASSERT_TRUE(testsupport::spinUntil(
      [&] {
        const QImage screen = screenshot(QStringLiteral("smoke-forward-album.png"));
        const QPoint blue = smoke::findColour(screen, area, kBlue);
        const QPoint red = smoke::findColour(screen, area, kRed);
        if (blue.isNull() || red.isNull()) return false;
        blueTile = blockOfColour(screen, blue, kBlue);
        redTile = blockOfColour(screen, red, kRed);
        return blueTile.height() > 40 && redTile.height() > 40;
      },
      60000))
      << "the album's photos never showed in alice's chat";
  const QPoint bluePoint = blueTile.center();
  const QPoint redPoint = redTile.center();
  const QPoint lakePoint(redTile.left() - redTile.width() / 2 - 2, redPoint.y());

  // The photo's menu: Reply, then Forward.
  const QSet<QString> before = desktop.visibleWindows(alice.app);
  ASSERT_TRUE(desktop.rightClick(bluePoint));
  const QString menu = newWindow(alice, before);
  ASSERT_FALSE(menu.isEmpty()) << "no menu for the album photo";
  ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Down")));
  ASSERT_TRUE(desktop.key(QStringLiteral("Return")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(menu); }, 15000));
  QImage shown = settledShot();
  // Select mode with the photo ticked: tick the other two and confirm.
  ASSERT_TRUE(desktop.click(redPoint));
  shown = changedShot(shown, area);
  ASSERT_TRUE(desktop.click(lakePoint));
  changedShot(shown, area, QStringLiteral("smoke-forward-ticked.png"));
  const QRect frame = desktop.geometry(aliceMain);
  const QSet<QString> beforeChooser = desktop.visibleWindows(alice.app);
  // The select bar spans the whole chat view, under the posts list too.
  ASSERT_TRUE(
      desktop.click(QPoint(frame.left() + (smoke::kChatPaneLeft + frame.width()) / 2 + 79, frame.bottom() - 33)));
  const QString chooser = newWindow(alice, beforeChooser);
  ASSERT_FALSE(chooser.isEmpty()) << "the chooser did not open";
  shown = settledShot();
  // A fresh demo account's chooser: the hideout, recent chats (bob, and the demo group once its
  // messages are in), groups (the demo group), contacts (bob, carol). Recent chats folded away
  // first, the rows below stand where they stand however many there were.
  const QRect box = desktop.geometry(chooser);
  ASSERT_TRUE(desktop.click(box.topLeft() + QPoint(112, 159)));
  shown = changedShot(shown, box);
  ASSERT_TRUE(desktop.click(box.topLeft() + QPoint(112, 239)));
  shown = changedShot(shown, box);
  ASSERT_TRUE(desktop.click(box.topLeft() + QPoint(83, 399)));
  changedShot(shown, box, QStringLiteral("smoke-forward-chooser.png"));
  ASSERT_TRUE(desktop.click(box.topLeft() + QPoint(355, 593)));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.visibleWindows(alice.app).contains(chooser); }, 15000));
  // Sent once the service has taken every photo of both copies.
  EXPECT_TRUE(testsupport::spinUntil(
      [&] {
        int taken = 0;
        smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
          auto rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM AlbumMedia WHERE owner = ? AND global_id > 0"),
                                    {QStringLiteral("alice")});
          if (rs.next()) taken = static_cast<int>(rs.longLongIntForColumn(0));
          rs.close();
        });
        return taken >= 6;
      },
      120000))
      << "the forwarded photos were not all sent";
  settledShot(QStringLiteral("smoke-forward-sent.png"));
  // carol's chat is now the list's first row: it shows the album with its band.
  ASSERT_TRUE(desktop.click(frame.topLeft() + smoke::kFirstRow));
  QImage carolChat;
  testsupport::spinUntil(
      [&] {
        carolChat = screenshot(QStringLiteral("smoke-forward-carol.png"));
        return !smoke::findColour(carolChat, area, kBlue).isNull();
      },
      30000);
  EXPECT_FALSE(smoke::findColour(carolChat, area, kBlue).isNull()) << "carol's chat shows no forwarded album";

  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(alice.output());
  int carolAlbums = 0, carolPhotos = 0, groupAlbums = 0, groupPhotos = 0;
  ASSERT_TRUE(smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
    const ChatRoomPtr carol = ChatRoom::readByAccountName(QStringLiteral("carol"), ChatRoom::kTypePerson, db);
    ASSERT_TRUE(carol && carol->chatRoomId());
    auto rs = db.executeQuery(QStringLiteral("SELECT count(*) FROM Message WHERE chat_room_id = ? AND msg_type = 9 "
                                             "AND owner = ?"),
                              {*carol->chatRoomId(), QStringLiteral("alice")});
    if (rs.next()) carolAlbums = static_cast<int>(rs.longLongIntForColumn(0));
    rs.close();
    auto photos = db.executeQuery(QStringLiteral("SELECT count(*) FROM AlbumMedia WHERE chatroom_id = ? AND "
                                                 "is_group = 0 AND owner = ? AND global_id > 0"),
                                  {*carol->chatRoomId(), QStringLiteral("alice")});
    if (photos.next()) carolPhotos = static_cast<int>(photos.longLongIntForColumn(0));
    photos.close();
    auto group = db.executeQuery(QStringLiteral("SELECT count(*) FROM GroupMessage WHERE msg_type = 9 AND owner = ?"),
                                 {QStringLiteral("alice")});
    if (group.next()) groupAlbums = static_cast<int>(group.longLongIntForColumn(0));
    group.close();
    auto groupMedia = db.executeQuery(
        QStringLiteral("SELECT count(*) FROM AlbumMedia WHERE is_group = 1 AND owner = ? AND global_id > 0"),
        {QStringLiteral("alice")});
    if (groupMedia.next()) groupPhotos = static_cast<int>(groupMedia.longLongIntForColumn(0));
  }));
  EXPECT_EQ(carolAlbums, 1);
  EXPECT_EQ(carolPhotos, 3);
  EXPECT_EQ(groupAlbums, 1);
  EXPECT_EQ(groupPhotos, 3);
}

}  // namespace
