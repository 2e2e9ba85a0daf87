// Sending dropped, picked and pasted files by their kinds: the limits, the order of the sends
// (videos and files in list order, photos and GIFs together after them, the refusal notice last),
// free space, a blocked peer and schedule mode; real files in a temporary folder.
#include <QElapsedTimer>

#include "FilesTestSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/chat/ChatScheduleMode.h"
#include "ui/im/IMViewFiles.h"

namespace {

using filestest::FilesTest;

// Each test makes real files, shows the input view, hands URLs and images to
// checkFileTypeAndSendURLs and then compares the fixture's `calls` list. Sends and pop-up alerts
// land in that one list as text, so an exact comparison checks the order and also that nothing
// extra happened. settle() has to run before the comparison, because sends may still be pending
// when the call returns.
class FilesSend : public FilesTest {};

TEST_F(FilesSend, LimitsAndKindsOfOneDropEach) {
  // The length is read in whole seconds with the fraction dropped: 301.5 s reads as 301 and still
  // passes, while 302 is the first length refused.
  const QUrl v301 = video(301.5);
  const QUrl v302 = video(302);
  // The lengths as the sending manager reads them.
  ASSERT_EQ(DNMRMediaFileManager::durationFromURL(v301), 301);
  ASSERT_EQ(DNMRMediaFileManager::durationFromURL(v302), 302);
  // `this->` is needed because the new variable already hides the fixture's method of the same
  // name in its own initializer.
  const QUrl gif = this->gif(QStringLiteral("wave.gif"));
  const qint64 gifBytes = QFileInfo(gif.toLocalFile()).size();
  const QString peer = QStringLiteral("peer");
  struct Case {
    const char* name;
    QList<QUrl> urls;
    // The whole content of `calls` after the send; an empty list means neither a send nor an
    // alert.
    QStringList expected;
  };
  // The size limit is tried on both sides: 300 * 1024 * 1024 = 314572800 bytes goes out, 314572801
  // does not. The closing 0 of a media entry is the unGroupSend flag, recorded as false.
  const Case cases[] = {
      {"a video of 301 s is sent", {v301}, {QStringLiteral("sendVideo ") + v301.fileName()}},
      {"a video of 302 s is refused", {v302}, {tip("msg_not_support_file_tip_1")}},
      {"a file of 300 MiB is sent",
       {sparse(QStringLiteral("exact.bin"), 314572800)},
       {QStringLiteral("sendFile exact.bin")}},
      {"one byte more is refused",
       {sparse(QStringLiteral("over.bin"), 314572801)},
       {tip("msg_not_support_file_tip_1")}},
      {"WebP and BMP are photos",
       {picture(QStringLiteral("a.webp"), "webp"), picture(QStringLiteral("b.bmp"), "bmp")},
       {QStringLiteral("media photo,photo %1 0").arg(peer)}},
      {"a GIF keeps its data", {gif}, {QStringLiteral("media gif%1 %2 0").arg(gifBytes).arg(peer)}},
      {"a picture name without a picture is refused",
       {QUrl::fromLocalFile(testsupport::writeFreshFile(QStringLiteral("bad"), QStringLiteral("bad.png"), "not png"))},
       {tip("msg_not_support_file_tip_1")}},
      {"what is no readable local file is skipped silently",
       {QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("gone.txt"))),
        QUrl(QStringLiteral("https://a.example/x")), QUrl::fromLocalFile(dir)},
       {}},
  };
  IMViewController& vc = shownInput();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one view, so entries of the previous case must go first.
    calls.clear();
    vc.files().checkFileTypeAndSendURLs(c.urls, {});
    settle();
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(FilesSend, SendsRunInOrderAndRefusalsAreCountedTogether) {
  const QUrl longVideo = video(310);
  const QUrl huge = sparse(QStringLiteral("huge.iso"), 400ll * 1024 * 1024);
  const QUrl notes = text(QStringLiteral("notes.txt"));
  const QUrl first = picture(QStringLiteral("one.png"), "png");
  const QUrl second = picture(QStringLiteral("two.jpg"), "jpg");
  const QUrl shortVideo = video(2);
  QImage pasted(20, 20, QImage::Format_RGB32);
  // A QImage created by size starts with uninitialized pixels.
  pasted.fill(Qt::yellow);
  IMViewController& vc = shownInput();
  // longVideo and huge are refused, which gives the count 2 in a single notice. The pasted image
  // joins the two picture files, making one batch of three photos.
  vc.files().checkFileTypeAndSendURLs({longVideo, first, huge, notes, second, shortVideo}, {pasted});
  settle();
  EXPECT_EQ(calls,
            (QStringList{QStringLiteral("sendFile notes.txt"), QStringLiteral("sendVideo ") + shortVideo.fileName(),
                         QStringLiteral("media photo,photo,photo peer 0"),
                         QStringLiteral("alert ") +
                             platform::stringWithFormat(
                                 foundation::localized(QStringLiteral("msg_not_support_file_tip_2")), 2)}));
  // The expected notice is built from the same format string, so a translation that lost its
  // placeholder would still match above; this checks that the number is really shown.
  EXPECT_TRUE(calls.last().contains(QLatin1Char('2')));
}

TEST_F(FilesSend, WithoutRoomOrForABlockedPeerNothingIsSent) {
  // Only 11 bytes long, so the refusal below comes from the fixed floor of free space and not from
  // the file's size.
  const QUrl notes = text(QStringLiteral("notes.txt"));
  IMViewController& vc = shownInput();
  // 100 MiB less one byte is not enough; 100 MiB is.
  freeSpace = 104857599;
  vc.files().checkFileTypeAndSendURLs({notes}, {});
  settle();
  EXPECT_EQ(calls, QStringList{tip("msg_storage_alert")});
  calls.clear();
  // The fixture's callback reads this field at each query, so a change takes effect with the view
  // already open.
  freeSpace = 104857600;
  vc.files().checkFileTypeAndSendURLs({notes}, {});
  settle();
  EXPECT_EQ(calls, QStringList{QStringLiteral("sendFile notes.txt")});

  // Nothing given: nothing happens at all.
  calls.clear();
  vc.files().checkFileTypeAndSendURLs({}, {});
  settle();
  EXPECT_TRUE(calls.isEmpty());

  // Blocked: the unblock request starts instead (without a session it fails at once).
  vc.peerContact()->isBlock = true;
  // Free space is still at the sufficient 100 MiB, so only the block can stop this send.
  vc.files().checkFileTypeAndSendURLs({notes}, {});
  ASSERT_TRUE(testsupport::spinUntil([&] { return vc.alertWindowController() != nullptr; }));
  settle();
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(FilesSend, ScheduleModeMakesEachItemAScheduledMessage) {
  iminput::Services s = recordingServices();
  s.sendScheduleVideoMessage = [this](IMViewController&, const QUrl& url) {
    calls << QStringLiteral("scheduleVideo %1").arg(url.fileName());
  };
  // The GIF's byte count tells a still picture (0) from a GIF that kept its data.
  s.sendSchedulePhotoMessage = [this](IMViewController&, const QImage& image, const QByteArray& gifData) {
    calls << QStringLiteral("schedulePhoto %1x%2 %3").arg(image.width()).arg(image.height()).arg(gifData.size());
  };
  s.sendScheduleFileMessage = [this](IMViewController&, const QUrl& url, const QString& name) {
    calls << QStringLiteral("scheduleFile %1 %2").arg(url.fileName(), name);
  };
  IMViewController::setInputServices(s);
  const QUrl clip = video(2);
  const QUrl photo = picture(QStringLiteral("p.png"), "png", QSize(30, 20));
  const QUrl gif = this->gif(QStringLiteral("g.gif"));
  // EXPECT is used because a fatal ASSERT returns without a value, which does not compile in a
  // lambda that returns the bytes.
  const QByteArray gifBytes = [&] {
    QFile f(gif.toLocalFile());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }();
  const QUrl notes = text(QStringLiteral("notes.txt"));
  QImage pasted(8, 6, QImage::Format_RGB32);
  pasted.fill(Qt::green);
  IMViewController& vc = shownInput();
  chatschedule::ChatScheduleMode::of(vc, {}).setScheduleMode(true);
  // Unlike the normal send, photos are not gathered into a batch: each item is its own call in
  // list order, with the pasted image last.
  vc.files().checkFileTypeAndSendURLs({clip, photo, gif, notes}, {pasted});
  settle();
  EXPECT_EQ(calls,
            (QStringList{QStringLiteral("scheduleVideo ") + clip.fileName(), QStringLiteral("schedulePhoto 30x20 0"),
                         QStringLiteral("schedulePhoto 1x1 %1").arg(gifBytes.size()),
                         QStringLiteral("scheduleFile notes.txt notes.txt"), QStringLiteral("schedulePhoto 8x6 0")}));
  // With an empty file the expected entry would end in 0 and also match a GIF whose data was lost.
  EXPECT_GT(gifBytes.size(), 0);
}

}  // namespace
