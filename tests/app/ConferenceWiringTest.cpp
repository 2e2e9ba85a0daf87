// A group's call notice, once the application has wired it, opens the group's conference room;
// the other hooks of the group view stay as other work registered them.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QUrl>

#include "TestSupport.h"
#include "app/ConferenceWiring.h"
#include "ui/group/GroupIMViewController.h"

namespace {

class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  void open(const QUrl& url) { urls << url; }
};

class ConferenceWiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No Google Chrome on this PATH: the room goes to the default handler, the recorder here.
    savedPath = qgetenv("PATH");
    qputenv("PATH", testsupport::freshDir(QStringLiteral("empty-bin")).toUtf8());
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
  }
  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    qputenv("PATH", savedPath);
    GroupIMViewController::setLater({});
  }
  QByteArray savedPath;
  UrlRecorder recorder;
};

TEST_F(ConferenceWiringTest, TheCallNoticeOpensTheGroupsRoomAndOtherHooksStay) {
  GroupIMViewController::Later before;
  before.showSearchView = [](GroupIMViewController&, bool) {};
  GroupIMViewController::setLater(before);
  app::installConferenceRoom();
  ASSERT_TRUE(GroupIMViewController::later().loadConferenceCallRoom);
  EXPECT_TRUE(GroupIMViewController::later().showSearchView);

  GroupIMViewController vc;
  GroupIMViewController::later().loadConferenceCallRoom(vc, QStringLiteral("4711"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !recorder.urls.isEmpty(); }, 15000));
  EXPECT_EQ(recorder.urls.first().path(), QStringLiteral("/4711"));
  EXPECT_EQ(recorder.urls.first().fragment(), QStringLiteral("config.startWithVideoMuted=true"));
}

}  // namespace

#include "ConferenceWiringTest.moc"
