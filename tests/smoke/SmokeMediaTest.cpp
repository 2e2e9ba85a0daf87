// Media sent from one computer shows and plays in the other's open chat, in the real program.
// alice's client (started with the README's run.sh, signed in by typed input) has bob's
// conversation open; bob sends from his own computer, through the client's libraries
// (scripts/demo-send.sh), a photo, an animated GIF, a file, a video, a contact card and an album of
// three. alice reads them by scrolling her chat with the wheel: the rows fetch their own pictures,
// the GIF moves (and nothing moved before it came), and a click on the video downloads it. Once
// her client has quit, her database holds every kind, their pictures in her media folder.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "SmokeFixture.h"
#include "SmokeSend.h"
#include "TestClips.h"
#include "TestPictures.h"
#include "core/database/records/Chat.h"
#include "core/rooms/ChatRoom.h"
#include "core/transfer/DNMRMediaFileManager.h"

namespace {

constexpr int kPhoto = 2;
constexpr int kVideo = 6;
constexpr int kFile = 8;
constexpr int kAlbum = 9;
constexpr int kContactCard = 34;

class SmokeMedia : public smoke::SmokeTest {
 protected:
  // Whether anything in the area changes over a few photographs taken one after the other (each
  // takes its own time, so they do not all fall on one frame of an animation).
  bool somethingMoves(const QRect& area, const QString& name) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      const QImage first = screenshot(name + QStringLiteral("-a.png")).copy(area);
      if (first.isNull()) continue;
      for (int shot = 0; shot < 3; ++shot) {
        testsupport::spinFor(120 + 110 * shot);
        if (screenshot(name + QStringLiteral("-b.png")).copy(area) != first) return true;
      }
    }
    return false;
  }
  // The centre of the first run of the video's yellow colour bar in the area; null when none.
  static QPoint yellowBar(const QImage& screen, const QRect& area) {
    for (int y = area.top(); y < area.bottom(); y += 4)
      for (int x = area.left(); x < area.right(); x += 4) {
        const QColor c = screen.pixelColor(x, y);
        if (c.red() > 150 && c.green() > 150 && c.blue() < 60 && std::abs(c.red() - c.green()) < 30)
          return QPoint(x + 6, y + 6);
      }
    return {};
  }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = root + QStringLiteral("/media/") + name;
    QDir().mkpath(root + QStringLiteral("/media"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  // How many messages from bob alice's database holds, read while her client runs.
  int fromBob() {
    int count = 0;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs =
          db.executeQuery(QStringLiteral("SELECT count(*) FROM Message WHERE owner = ?"), {QStringLiteral("bob")});
      if (rs.next()) count = static_cast<int>(rs.longLongIntForColumn(0));
      rs.close();
    });
    return count;
  }
  // Whether the video's file is in alice's media folder, read while her client runs.
  bool videoDownloaded() {
    bool stored = false;
    smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
      auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message WHERE owner = ? AND msg_type = ?"),
                                {QStringLiteral("bob"), kVideo});
      while (rs.next()) {
        const ChatPtr row = Chat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
        const QString video =
            row ? row->txtDict().value_or(QJsonObject()).value(QStringLiteral("video_path")).toString() : QString();
        if (!video.isEmpty() &&
            QFile::exists(DNMRMediaFileManager::getFilePathByFileName(video, QStringLiteral("alice"))))
          stored = true;
      }
      rs.close();
    });
    return stored;
  }
  // Whether the photos alice's database holds from bob all have their pictures in her media
  // folder, read while her client runs.
  bool historyPhotoIn() { return readStored().missingFiles.isEmpty(); }
  struct Stored {
    QHash<int, int> byKind;
    QStringList missingFiles;  // payload names of pictures that are not in the media folder
    bool videoStored = false;
  };
  // What alice's database holds from bob, once her client has quit.
  Stored readStored() {
    Stored stored;
    const auto stored_in_media = [&](const QJsonObject& payload, const char* key) {
      const QString name = payload.value(QString::fromLatin1(key)).toString();
      if (name.isEmpty() || !QFile::exists(DNMRMediaFileManager::getFilePathByFileName(name, QStringLiteral("alice"))))
        stored.missingFiles << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(key), name);
    };
    const bool opened =
        smoke::readAccountDatabase(root, alice.keychain, QStringLiteral("alice"), [&](database::Connection& db) {
          auto rs = db.executeQuery(QStringLiteral("SELECT id FROM Message WHERE owner = ?"), {QStringLiteral("bob")});
          while (rs.next()) {
            const ChatPtr row = Chat::read(rs.longLongIntForColumn(QStringLiteral("id")), db);
            if (!row) continue;
            const int kind = row->messageType.value_or(-1);
            ++stored.byKind[kind];
            const QJsonObject payload = row->txtDict().value_or(QJsonObject());
            if (kind == kPhoto) stored_in_media(payload, "thumb_path");
            if (kind == kPhoto && payload.contains(QStringLiteral("gif_key"))) stored_in_media(payload, "gif_path");
            if (kind == kVideo) {
              stored_in_media(payload, "thumb_path");
              const QString video = payload.value(QStringLiteral("video_path")).toString();
              stored.videoStored = !video.isEmpty() && QFile::exists(DNMRMediaFileManager::getFilePathByFileName(
                                                           video, QStringLiteral("alice")));
            }
          }
          rs.close();
          auto photos = db.executeQuery(QStringLiteral("SELECT album_msg FROM AlbumMedia WHERE owner = ?"),
                                        {QStringLiteral("bob")});
          while (photos.next())
            stored_in_media(
                QJsonDocument::fromJson(photos.stringForColumn(QStringLiteral("album_msg")).toUtf8()).object(),
                "thumb_path");
        });
    EXPECT_TRUE(opened) << "alice's database could not be read";
    return stored;
  }
};

TEST_F(SmokeMedia, EveryKindSentFromOneComputerShowsAndPlaysInTheOthersOpenChat) {
  const QString aliceMain = startAliceWithBobsChatOpen();
  ASSERT_FALSE(aliceMain.isEmpty());
  const QRect area = smoke::messageArea(desktop, aliceMain);
  // The history's photo is in and painted before anything is watched for movement.
  EXPECT_TRUE(testsupport::spinUntil([&] { return readStored().byKind.value(kPhoto) >= 1 && historyPhotoIn(); }, 60000))
      << "the history's photo did not come";
  settledShot();
  // The history is texts and a still photo: nothing moves.
  EXPECT_FALSE(somethingMoves(area, QStringLiteral("smoke-media-before")));

  const QString gif =
      write(QStringLiteral("moving.gif"),
            testpictures::makeGif(160, 120, {QColor(230, 30, 30), QColor(30, 200, 30), QColor(240, 200, 20)}, 20));
  const QString notes = write(QStringLiteral("notes.txt"), QByteArray("what to bring on Saturday\n"));
  testclips::Clip clip;
  clip.seconds = 2;
  clip.withAudio = false;
  const QString video = root + QStringLiteral("/media/jetty.mp4");
  ASSERT_TRUE(testclips::writeClip(video, clip));
  const QString folder = root + QStringLiteral("/media");
  const QString red = smoke::solidPng(folder, QStringLiteral("red.png"), QSize(300, 400), QColor(200, 60, 60));
  const QString blue = smoke::solidPng(folder, QStringLiteral("blue.png"), QSize(400, 300), QColor(60, 60, 200));
  const QString lake = smoke::kSource + QStringLiteral("/tests/demo/lake.png");

  QString output;
  const int sent =
      smoke::demoSend(environment(),
                      {QStringLiteral("--as"), QStringLiteral("bob"), QStringLiteral("--to"), QStringLiteral("alice"),
                       QStringLiteral("--photo"), lake, QStringLiteral("--gif"), gif, QStringLiteral("--file"), notes,
                       QStringLiteral("--video"), video, QStringLiteral("--contact"), QStringLiteral("carol"),
                       QStringLiteral("--album"), QStringList{lake, red, blue}.join(QLatin1Char(','))},
                      &output);
  ASSERT_EQ(sent, 0) << qPrintable(output);
  // Arrived once alice's computer stored all six beside the history's three.
  EXPECT_TRUE(testsupport::spinUntil([&] { return fromBob() >= 9; }, 60000)) << "bob's media did not all arrive";
  screenshot(QStringLiteral("smoke-media-arrived.png"));

  // alice reads up through what came and back down: each row fetches its pictures on screen, and
  // on the way the GIF moves.
  ASSERT_TRUE(desktop.pointTo(area.center()));
  bool moved = false;
  for (int step = 0; step < 12; ++step) {
    ASSERT_TRUE(desktop.xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    testsupport::spinFor(600);
    if (!moved) moved = somethingMoves(area, QStringLiteral("smoke-media-gif"));
  }
  EXPECT_TRUE(moved) << "the GIF did not move";
  screenshot(QStringLiteral("smoke-media-read-up.png"));
  QPoint bar;
  for (int step = 0; step < 16; ++step) {
    if (bar.isNull()) bar = yellowBar(screenshot(QStringLiteral("smoke-media-reading.png")), area);
    if (!bar.isNull()) break;
    ASSERT_TRUE(desktop.xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    testsupport::spinFor(600);
  }
  ASSERT_FALSE(bar.isNull()) << "the video's thumbnail never showed in alice's chat";
  // A click on the video downloads it.
  ASSERT_TRUE(desktop.click(bar));
  EXPECT_TRUE(testsupport::spinUntil([&] { return videoDownloaded(); }, 60000)) << "the video did not download";
  for (int step = 0; step < 12; ++step) {
    ASSERT_TRUE(desktop.xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    testsupport::spinFor(300);
  }
  const int unread = unreadCountWhen(alice, QStringLiteral("alice"), smoke::kDemoGroupUnread);
  screenshot(QStringLiteral("smoke-media-read.png"));
  // Her open chat in the active window read all of it, the album's photos included: what is left
  // is the demo group's.
  EXPECT_EQ(unread, smoke::kDemoGroupUnread) << qPrintable(alice.output());

  ASSERT_TRUE(desktop.focus(aliceMain));
  ASSERT_TRUE(desktop.key(QStringLiteral("ctrl+q")));
  ASSERT_TRUE(testsupport::spinUntil([&] { return alice.run.state() == QProcess::NotRunning; }, 30000))
      << qPrintable(alice.output());
  const Stored stored = readStored();
  // The demo history's photo, then this test's photo and GIF.
  EXPECT_GE(stored.byKind.value(kPhoto), 3);
  EXPECT_EQ(stored.byKind.value(kFile), 1);
  EXPECT_EQ(stored.byKind.value(kVideo), 1);
  EXPECT_EQ(stored.byKind.value(kContactCard), 1);
  EXPECT_EQ(stored.byKind.value(kAlbum), 1);
  EXPECT_TRUE(stored.missingFiles.isEmpty()) << qPrintable(stored.missingFiles.join(QStringLiteral(", ")));
  EXPECT_TRUE(stored.videoStored) << "the clicked video was not downloaded";
}

}  // namespace
