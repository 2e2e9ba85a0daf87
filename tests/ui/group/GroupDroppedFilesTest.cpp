// Files into a group chat: the drop overlay, what a drop carries, the limits and notices of one
// call, the order of the sends, and schedule mode (a GIF keeps its animation).
#include <QDir>
#include <QFile>
#include <mutex>

#include "GroupViewTestSupport.h"
#include "TestMediaFiles.h"
#include "core/filetransfer/MediaUploadObject.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/NotificationNames.h"
#include "platform/Format.h"
#include "ui/chat/ChatFilesPlan.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/chat/IMDragView.h"
#include "ui/group/GroupDroppedFiles.h"

namespace grouptest {
namespace {

// Feeds files, images and overlay drops to a group chat view and compares what comes out with
// exact lines of text. The fixture replaces the sender, the free-space query and the schedule
// hooks with functions that each add a line to one shared list, and an observer adds alert
// notifications to the same list, so one comparison covers sends, notices and their order. Most
// tests go through the fixture's send helper, which waits for the work to finish and then empties
// the list. The overlay test emits the overlay's signal instead and uses a view that keeps its
// toasts.
class SpeakingView : public GroupIMViewController {
 public:
  void showToast(const QString& text, const QString&) override { toasts << text; }
  QStringList toasts;
};

class GroupDroppedFilesTest : public GroupViewTest {
 protected:
  void SetUp() override {
    GroupViewTest::SetUp();
    // A fatal assertion in the base set-up only returns from that function, so this check is what
    // stops the rest from running on a half-built fixture.
    if (HasFatalFailure()) return;
    dir = testsupport::freshDir(QStringLiteral("group-files"));
    // The function reads the member at each call, so a test can change the free space after set-up
    // and the next send sees the new value.
    chatfiles::setFreeDiskspaceForTesting([this] { return freeSpace; });
    // Alerts land in the same list as the sends, which lets a test check that a notice comes after
    // a send. The token is kept because the observer captures the fixture and must be removed in
    // TearDown.
    alertToken = platform::NotificationCenter::defaultCenter().addObserver(
        foundation::kPopupNormalAlertNotification, {}, nullptr, [this](const platform::Notification& n) {
          record(QStringLiteral("alert ") + n.userInfo.value(QStringLiteral("msg")).toString());
        });
    groupfiles::Sender sender;
    sender.sendVideo = [this](const QUrl& url, qint64 group) {
      record(QStringLiteral("video %1 %2").arg(url.fileName()).arg(group));
    };
    sender.sendFile = [this](const QUrl& url, qint64 group) {
      record(QStringLiteral("file %1 %2").arg(url.fileName()).arg(group));
    };
    sender.sendMediaObjects = [this](const QList<filetransfer::MediaUploadObjectPtr>& objects, qint64 group,
                                     bool unGroupSend) {
      QStringList kinds;
      // An object counts as a GIF only if it carries animation bytes, and the kinds keep the order
      // of the objects. A photo, a GIF and a photo sent in one call give "photo,gif,photo"; the
      // final flag prints as 0 or 1.
      for (const auto& o : objects) kinds << (o->gifData.isEmpty() ? QStringLiteral("photo") : QStringLiteral("gif"));
      record(QStringLiteral("media %1 %2 %3").arg(kinds.join(QLatin1Char(','))).arg(group).arg(unGroupSend));
    };
    groupfiles::setSenderForTesting(sender);
    // The schedule hooks are installed for each test, so an item wrongly scheduled outside
    // schedule mode would show up as an extra "schedule" line.
    GroupIMViewController::setLater(scheduleLater());
    addGroup();
  }
  // The hooks and the observer hold lambdas that capture this fixture, so they are taken out
  // before it is destroyed; the base tear-down runs last.
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(alertToken);
    groupfiles::setSenderForTesting(std::nullopt);
    chatfiles::setFreeDiskspaceForTesting({});
    GroupViewTest::TearDown();
  }

  GroupIMViewController::Later scheduleLater() {
    GroupIMViewController::Later later;
    later.sendScheduleVideoMessage = [this](GroupIMViewController&, const QUrl& url) {
      record(QStringLiteral("schedule video ") + url.fileName());
    };
    later.sendSchedulePhotoMessage = [this](GroupIMViewController&, const QImage& image, const QByteArray& gif) {
      record(QStringLiteral("schedule photo %1x%2 gif %3").arg(image.width()).arg(image.height()).arg(gif.size()));
    };
    later.sendScheduleFileMessage = [this](GroupIMViewController&, const QUrl& url, const QString& name) {
      record(QStringLiteral("schedule file %1 as %2").arg(url.fileName(), name));
    };
    return later;
  }

  // The lock allows a call to be recorded from another thread while the test's thread takes the
  // list.
  void record(const QString& call) {
    std::lock_guard lock(mutex);
    calls << call;
  }
  QStringList takeCalls() {
    std::lock_guard lock(mutex);
    // Taking the list also empties it, so the next send in the same test starts from nothing.
    return std::exchange(calls, {});
  }
  QString tip(const QString& key) { return QStringLiteral("alert ") + foundation::localized(key); }
  // A failed assertion returns only from this helper; the caller carries on and still compares its
  // lines, with the failure already reported.
  static void settle() { ASSERT_TRUE(testsupport::drain()); }
  // Waits for the queued work before taking the list, so the result holds the sends and the
  // notices of this call together.
  QStringList send(const QList<QUrl>& urls, const QList<QImage>& images = {}) {
    view->checkFileTypeAndSendURLs(urls, images);
    settle();
    return takeCalls();
  }

  // The file makers use EXPECT because a function that returns a value can't contain a fatal
  // ASSERT.
  QUrl picture(const QString& name) {
    const QUrl url = testmediafiles::picture(dir, name, "png");
    EXPECT_FALSE(url.isEmpty());
    return url;
  }
  QUrl gif(const QString& name) {
    const QUrl url = testmediafiles::gif(dir, name);
    EXPECT_FALSE(url.isEmpty());
    return url;
  }
  QUrl sparse(const QString& name, qint64 size) {
    const QUrl url = testmediafiles::sparse(dir, name, size);
    EXPECT_FALSE(url.isEmpty());
    return url;
  }
  static QUrl video(double seconds) {
    const QUrl url = testmediafiles::video(seconds);
    EXPECT_FALSE(url.isEmpty());
    return url;
  }
  // The schedule hook prints the size of the GIF data it is given, so comparing with this length
  // shows that the whole animation was passed on, not just a still image.
  static constexpr int kGifSize = sizeof testmediafiles::kGifBytes;

  QString dir;
  // 1 TiB, far above the 100 MiB that the limits test probes, so the space check stays out of the
  // way unless a test lowers the value.
  quint64 freeSpace = 1ull << 40;
  std::mutex mutex;
  QStringList calls;
  platform::NotificationCenter::ObserverToken alertToken = 0;
};

TEST_F(GroupDroppedFilesTest, LimitsAndNoticesOfOneCall) {
  makeView();
  const QString id = QString::number(kGroupId);
  struct Case {
    const char* name;
    quint64 freeSpace;
    QList<QUrl> urls;
    QStringList expected;
  };
  // 300 * 1024 * 1024 = 314,572,800 bytes. This file sits exactly on the limit and the next is one
  // byte past it, so together they fix the limit as inclusive.
  const QUrl exact = sparse(QStringLiteral("exact.bin"), 314'572'800);
  const QUrl over = sparse(QStringLiteral("over.bin"), 314'572'801);
  const QUrl big = sparse(QStringLiteral("big.bin"), 400ll * 1024 * 1024);
  // The free-space bound is 100 * 1024 * 1024 = 104,857,600 bytes. With exactly that much free a
  // 300 MiB file still goes, so the check uses a fixed minimum and not the file's size; one byte
  // less stops the photo as well as the file. In the mixed case the refused file doesn't hold back
  // the photos, and its notice follows their send. A missing file raises no notice at all.
  const Case cases[] = {
      {"a file of exactly 300 MiB is sent", 1ull << 40, {exact}, {QStringLiteral("file exact.bin ") + id}},
      {"one byte more is refused", 1ull << 40, {over}, {tip(chatfiles::kRefusedOneKey)}},
      {"exactly 100 MiB free is enough", 104'857'600, {exact}, {QStringLiteral("file exact.bin ") + id}},
      {"one byte less: nothing is sent",
       104'857'599,
       {exact, picture(QStringLiteral("a.png"))},
       {tip(chatfiles::kStorageAlertKey)}},
      {"three photos and a 400 MiB file: the photos together after the pass",
       1ull << 40,
       {picture(QStringLiteral("p1.png")), picture(QStringLiteral("p2.png")), big, picture(QStringLiteral("p3.png"))},
       {QStringLiteral("media photo,photo,photo %1 0").arg(id), tip(chatfiles::kRefusedOneKey)}},
      {"two refused items: one notice with the count",
       1ull << 40,
       {over, big},
       {QStringLiteral("alert ") + platform::stringWithFormat(foundation::localized(chatfiles::kRefusedManyKey), 2)}},
      {"a URL that is no readable file is skipped without a count",
       1ull << 40,
       {QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("gone.bin"))), exact},
       {QStringLiteral("file exact.bin ") + id}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must be set before the send, which asks for the free space while it runs.
    freeSpace = c.freeSpace;
    EXPECT_EQ(send(c.urls), c.expected);
  }
  EXPECT_TRUE(send({}, {}).isEmpty()) << "nothing to send";
}

TEST_F(GroupDroppedFilesTest, VideosAndFilesGoInOrderThenPhotosAndGIFsTogether) {
  makeView();
  const QString id = QString::number(kGroupId);
  const QUrl clip = video(1);
  QImage pasted(20, 10, QImage::Format_RGB32);
  pasted.fill(Qt::yellow);
  // The inputs are mixed on purpose: photo, video, GIF, text file, then a pasted image. The video
  // and the file go out one by one in their given order, while first.png, the GIF and the pasted
  // image are held back and leave as one media call at the end.
  const QStringList calls = send({picture(QStringLiteral("first.png")), clip, gif(QStringLiteral("moving.gif")),
                                  sparse(QStringLiteral("notes.txt"), 12)},
                                 {pasted});
  EXPECT_EQ(calls, (QStringList{QStringLiteral("video ") + clip.fileName() + QLatin1Char(' ') + id,
                                QStringLiteral("file notes.txt ") + id,
                                QStringLiteral("media photo,gif,photo %1 0").arg(id)}));
}

TEST_F(GroupDroppedFilesTest, ScheduleModeSchedulesEachItemAndAGIFKeepsItsAnimation) {
  makeView();
  // The mode has to be on before the files are handed over; the same call would otherwise reach
  // the ordinary sender.
  chatschedule::ChatScheduleMode::of(*view, {}).setScheduleMode(true);
  const QUrl clip = video(1);
  const QUrl moving = gif(QStringLiteral("moving.gif"));
  QImage pasted(20, 10, QImage::Format_RGB32);
  pasted.fill(Qt::yellow);
  const QStringList calls =
      send({clip, moving, picture(QStringLiteral("still.png")), sparse(QStringLiteral("plan.pdf"), 30)}, {pasted});
  // Unlike an ordinary send, nothing is grouped: the five items keep the order they were given in,
  // with the pasted image last. Only the GIF has a non-zero byte count; the 40x30 and 20x10 stills
  // carry none.
  EXPECT_EQ(calls,
            (QStringList{
                QStringLiteral("schedule video ") + clip.fileName(),
                QStringLiteral("schedule photo 1x1 gif %1").arg(kGifSize), QStringLiteral("schedule photo 40x30 gif 0"),
                QStringLiteral("schedule file plan.pdf as plan.pdf"), QStringLiteral("schedule photo 20x10 gif 0")}));
}

TEST_F(GroupDroppedFilesTest, TheOverlayShowsDuringADragAndADropSendsWhatItCarried) {
  auto speaking = std::make_unique<SpeakingView>();
  // The view is about to move into a pointer to the base class, so this reference keeps the toasts
  // within reach.
  SpeakingView& vc = *speaking;
  view = std::move(speaking);
  view->roomInfo_ = group();
  view->resize(700, 600);
  showView();
  IMDragView* overlay = view->droppedFiles().dragView();
  EXPECT_TRUE(overlay->isHidden());
  view->onGlobalDragStart();
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->geometry(), QRect(0, 0, 700, 600));
  view->onGlobalDragEnd();
  EXPECT_TRUE(overlay->isVisible()) << "still there until 0.2 s later";
  ASSERT_TRUE(testsupport::spinUntil([&] { return overlay->isHidden(); }));

  // A drop of text only: nothing is sent and nothing is said.
  view->onGlobalDragStart();
  // The signal is emitted by hand with the values a drop would carry, so no real drag is needed.
  Q_EMIT overlay->dragView(overlay, {QVariant(QStringLiteral("just words"))});
  EXPECT_TRUE(overlay->isHidden()) << "hidden at once";
  settle();
  EXPECT_TRUE(takeCalls().isEmpty());

  // A file and a picture.
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  // The string between the file and the image is ignored even when there is something to send, and
  // it doesn't stop the items after it.
  Q_EMIT overlay->dragView(overlay, {QVariant::fromValue(sparse(QStringLiteral("a.txt"), 3)),
                                     QVariant(QStringLiteral("x")), QVariant::fromValue(image)});
  settle();
  EXPECT_EQ(takeCalls(), (QStringList{QStringLiteral("file a.txt %1").arg(kGroupId),
                                      QStringLiteral("media photo %1 0").arg(kGroupId)}));

  // Banned from speaking: the notice, and nothing goes.
  vc.setIsBannedSpeaking(true);
  // The same kind of drop that was sent a moment ago now yields one toast and no recorded call.
  Q_EMIT overlay->dragView(overlay, {QVariant::fromValue(sparse(QStringLiteral("b.txt"), 3))});
  settle();
  EXPECT_TRUE(takeCalls().isEmpty());
  EXPECT_EQ(vc.toasts.size(), 1);
}

}  // namespace
}  // namespace grouptest
