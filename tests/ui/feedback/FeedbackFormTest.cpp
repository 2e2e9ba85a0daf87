// The feedback page against the service emulator: what Submit refuses, the slots, the limits of
// a video, the request it sends (parts, headers, numbering), the progress bar's halves, Cancel,
// failures, success and the screenshots' encoding.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "OpenAlerts.h"
#include "TestClips.h"
#include "TestSupport.h"
#include "core/api/UploadTask.h"
#include "core/foundation/BundleEx.h"
#include "core/session/LoginManager.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/feedback/FeedBackProgressViewController.h"
#include "ui/feedback/FeedbackTextView.h"
#include "ui/feedback/FeedbackThumbImageView.h"
#include "ui/feedback/SettingFeedbackViewController.h"
#include "ui/foundation/BVStyleButton.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/PopupAlertViewController.h"

namespace {

QString text(const char* key) {
  return foundation::localized(QString::fromLatin1(key));
}

QString writePicture(const QString& name, const QColor& colour, QSize size = {320, 200}) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  const QString path = testsupport::freshDir(QStringLiteral("pictures")) + QLatin1Char('/') + name;
  return image.save(path) ? path : QString();
}

// Owns the window and the knobs behind the page's services. The service closures capture the
// fixture and read its fields when called, so a test may change free space or the next file after
// the page is open.
class FeedbackForm : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    enginetest::EngineTest::SetUp();
    // The converted video has a fixed temporary name, so one left by an earlier test is removed
    // before it can be mistaken for a new result.
    QFile::remove(DNMRMediaFileManager::getTempPathForFileName(SettingFeedbackViewController::kVideoFileName));
  }
  void TearDown() override {
    // Alerts are closed first, then the window with its page, and only then is pending work
    // drained, all before the base fixture is taken down.
    for (PopupAlertWindowController* alert : testsupport::openAlerts()) alert->close();
    window.reset();
    testsupport::drainWithNetwork();
    enginetest::EngineTest::TearDown();
  }

  // Call it once per test, before anything else touches the page. The reference it returns is good
  // only while the window lives.
  SettingFeedbackViewController& open() {
    window = std::make_unique<CustomTittleWindowController>(QStringLiteral("Feedback"));
    auto* page = new SettingFeedbackViewController;
    SettingFeedbackViewController::Services services;
    services.freeDiskspace = [this] { return freeSpace.load(); };
    services.openPanel = [this](QWidget*, const SettingFeedbackViewController::FilePanel& panel,
                                std::function<void(const QString&)> chosen) {
      panels.append(panel);
      // Without a next file the callback is not called at all, as when a user dismisses the panel.
      if (!nextFile.isNull()) chosen(nextFile);
    };
    services.uploadLogs = [this] { ++logUploads; };
    services.upload = [this](const QString& comment, const QList<api::FeedbackAttachment>& attachments,
                             SettingFeedbackViewController::UploadProgress progress,
                             SettingFeedbackViewController::UploadCompletion completion) {
      // Read before the upload begins, so it shows where the bar stood when the conversion half
      // was over or skipped.
      barAtUploadStart = currentBar();
      return LoginManager::instance().sendFeedbackToServer(
          QString(), comment, attachments,
          [this, progress](qint64 sent, qint64 total) {
            // The page's own handler runs first; the bar recorded after it therefore already
            // includes this report.
            progress(sent, total);
            uploadBars.append(currentBar());
          },
          std::move(completion));
    };
    services.convert = [this](const QUrl& video, const QString& path, VideoExportSession::Progress progress,
                              VideoExportSession::Completion completion) {
      ++conversions;
      // A real conversion, so its progress may arrive on another thread than the page's; that is
      // why the bar is not read directly in the callback.
      return DNMRMediaFileManager::convertVideoToMP4(
          video, path,
          [this, progress](double fraction) {
            progress(fraction);
            // The page sets its bar on the GUI thread after this; read it there.
            platform::DispatchQueue::main()->async([this] { conversionBars.append(currentBar()); });
          },
          std::move(completion));
    };
    page->setServices(services);
    window->setContentViewController(page);
    window->show();
    // EXPECT is used since ASSERT returns without a value and cannot stand in a function that
    // returns a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    page_ = page;
    return *page;
  }
  double currentBar() const {
    // -1 stands for no bar at all, which no real position can be confused with. The guarded
    // pointer makes this hold after the page is destroyed too.
    return page_ && page_->progressViewController() ? page_->progressViewController()->progressValue() : -1;
  }
  // Chooses the file in the next panel and clicks the slot.
  void choose(FeedbackThumbImageView* slot, const QString& path) {
    nextFile = path;
    QTest::mouseClick(slot, Qt::LeftButton);
    // Drained before the file is cleared, so a panel that opens from queued work still finds it.
    ASSERT_TRUE(testsupport::drain());
    nextFile.clear();
  }
  void addScreenshots(SettingFeedbackViewController& page, const QList<QColor>& colours) {
    for (const QColor& colour : colours) {
      // The filled slots come first, so the number of screenshots is also the index of the empty
      // slot. With three there is none, so a page can take at most three colours in all.
      const int n = static_cast<int>(page.screenshots().size());
      choose(page.imageView(n), writePicture(QStringLiteral("shot%1.png").arg(n), colour));
    }
  }
  static QStringList alerts() {
    QStringList texts;
    // Only alerts open at this moment are listed. One left over from an earlier step would show up
    // here, hence the dismissals between steps.
    for (PopupAlertWindowController* alert : testsupport::openAlerts())
      texts.append(alert->contentViewController()->alertMsg());
    return texts;
  }
  static void dismissAlerts() {
    for (PopupAlertWindowController* alert : testsupport::openAlerts()) alert->close();
    // Lets the closing finish, so that the next look at the open alerts starts from none.
    testsupport::drain();
  }
  static void type(SettingFeedbackViewController& page, const QString& comment) {
    // Inserted and not typed key by key; the text lands at the caret, so a second call adds to the
    // comment and does not replace it.
    page.textView()->setFocus();
    // Line breaks, tabs and emoji: typed as an input method would hand them over.
    page.textView()->insertPlainText(comment);
  }
  static void submit(SettingFeedbackViewController& page) { QTest::mouseClick(page.submitButton(), Qt::LeftButton); }
  QJsonArray feedbackReceived() {
    // Asks the emulator for its own record, so this shows what really arrived and not what the
    // page believes it sent.
    return emulator->control(QStringLiteral("fileserver.state")).toObject().value("feedback").toArray();
  }
  bool waitUntilFinished(SettingFeedbackViewController& page, int timeoutMs = 30000) {
    // The end is the progress window's disappearance, whether by success or failure. False means
    // that it stayed open past the limit or that the network did not settle.
    return testsupport::spinUntil([&] { return !page.progressWindow(); }, timeoutMs) && testsupport::drainWithNetwork();
  }

  std::unique_ptr<CustomTittleWindowController> window;
  // Becomes null by itself when the window deletes the page, which the bar callbacks rely on.
  QPointer<SettingFeedbackViewController> page_;
  // Four gibibytes, far above what a video needs, so only the test that lowers it meets the
  // storage alert. Atomic so that it may be read from another thread.
  std::atomic<quint64> freeSpace{1ULL << 32};
  // One entry for each panel the page asked for, including those where no file was taken.
  QList<SettingFeedbackViewController::FilePanel> panels;
  QString nextFile;
  int logUploads = 0;
  int conversions = 0;
  // Stays -1 if no upload ever starts.
  double barAtUploadStart = -1;
  QList<double> uploadBars;
  QList<double> conversionBars;
};

TEST_F(FeedbackForm, ABlankCommentIsRefusedAndNothingIsSent) {
  SettingFeedbackViewController& page = open();
  testsupport::saveSnapshot(window.get(), QStringLiteral("feedback-form-empty"));
  // Spaces, tabs and line breaks only: the text is not empty, yet it must be refused like an empty
  // one.
  type(page, QStringLiteral("   \n\t  \n"));
  submit(page);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  EXPECT_EQ(alerts(), QStringList{text("msg_feedback_nil")});
  EXPECT_EQ(page.progressWindow(), nullptr);
  // The log upload must wait for a valid comment too, not merely the feedback itself.
  EXPECT_EQ(logUploads, 0);
  EXPECT_TRUE(feedbackReceived().isEmpty());
}

TEST_F(FeedbackForm, ScreenshotSlotsShowTheChosenOnesAndOneEmptyUpToThree) {
  SettingFeedbackViewController& page = open();
  // Sums up the three slots in three letters: a dash for hidden, F for filled, E for empty. "FE-"
  // means one picture, one free slot and one not shown yet.
  const auto slotsShown = [&] {
    QString shown;
    for (int i = 0; i < 3; ++i) {
      FeedbackThumbImageView* slot = page.imageView(i);
      shown += !slot->isVisible() ? QLatin1Char('-') : slot->isFilled() ? QLatin1Char('F') : QLatin1Char('E');
    }
    return shown;
  };
  EXPECT_EQ(slotsShown(), QStringLiteral("E--"));
  // A file that is no picture is not added.
  const QString notAPicture =
      testsupport::writeFreshFile(QStringLiteral("pictures"), QStringLiteral("fake.png"), "not a picture");
  choose(page.imageView(0), notAPicture);
  // The panel did open for the refused file; this one is counted again in the total below.
  ASSERT_EQ(panels.size(), 1);
  EXPECT_EQ(panels.at(0).prompt, text("btn_select"));
  EXPECT_EQ(panels.at(0).fileTypes, (QStringList{"public.jpeg", "public.png", "com.microsoft.bmp", "public.tiff"}));
  EXPECT_EQ(slotsShown(), QStringLiteral("E--"));

  const QStringList expected{QStringLiteral("FE-"), QStringLiteral("FFE"), QStringLiteral("FFF")};
  const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
  for (int n = 0; n < 3; ++n) {
    addScreenshots(page, {colours.at(n)});
    EXPECT_EQ(slotsShown(), expected.at(n)) << n;
  }
  // With three there is no empty slot: clicking a filled one removes it, never adds a fourth.
  EXPECT_EQ(page.screenshots().size(), 3);
  QTest::mouseClick(page.imageView(0), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  ASSERT_EQ(page.screenshots().size(), 2);
  // One panel for the refused file and three for the pictures make four.
  EXPECT_EQ(panels.size(), 4) << "no panel for a removal";
  // Removing the first moves the others down a place. PNG loses nothing, so the colours can be
  // compared exactly.
  EXPECT_EQ(page.screenshots().at(0).pixelColor(5, 5), QColor(Qt::green));
  EXPECT_EQ(page.screenshots().at(1).pixelColor(5, 5), QColor(Qt::blue));
  EXPECT_EQ(slotsShown(), QStringLiteral("FFE"));
}

TEST_F(FeedbackForm, AVideoNeedsOneHundredMebibytesFreeAndLessThanOneHundredTwentyTwoSeconds) {
  SettingFeedbackViewController& page = open();
  // One byte short of the requirement. The check comes before the panel, so the user is not asked
  // for a file that could not be used.
  freeSpace = SettingFeedbackViewController::kVideoFreeSpaceBytes - 1;
  QTest::mouseClick(page.videoView(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(alerts(), QStringList{text("msg_storage_alert")});
  EXPECT_TRUE(panels.isEmpty());
  dismissAlerts();

  const QString folder = testsupport::freshDir(QStringLiteral("videos"));
  const QString longer = folder + QStringLiteral("/long.mp4");
  const QString shorter = folder + QStringLiteral("/short.mp4");
  // The clips lie on either side of the limit: 122 seconds is already too long, 121 is still
  // taken.
  ASSERT_TRUE(testclips::writeClip(longer, {.width = 32, .height = 24, .seconds = 122, .withAudio = false}));
  ASSERT_TRUE(testclips::writeClip(shorter, {.width = 32, .height = 24, .seconds = 121, .withAudio = false}));

  // Exactly the required amount is enough, so the comparison must include equality.
  freeSpace = SettingFeedbackViewController::kVideoFreeSpaceBytes;
  choose(page.videoView(), longer);
  ASSERT_EQ(panels.size(), 1);
  EXPECT_EQ(panels.at(0).prompt, text("btn_send"));
  EXPECT_EQ(panels.at(0).fileTypes, (QStringList{"mov", "mp4", "3gp"}));
  EXPECT_EQ(alerts(), QStringList{text("title_feedback_video_limit")});
  EXPECT_TRUE(page.videoURL().isEmpty());
  EXPECT_FALSE(page.videoView()->isFilled());
  dismissAlerts();

  choose(page.videoView(), shorter);
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(page.videoURL(), QUrl::fromLocalFile(shorter));
  EXPECT_TRUE(page.videoView()->isFilled()) << "the first frame shows";
  // A click on the chosen video removes it.
  QTest::mouseClick(page.videoView(), Qt::LeftButton);
  ASSERT_TRUE(testsupport::drain());
  EXPECT_TRUE(page.videoURL().isEmpty());
  EXPECT_FALSE(page.videoView()->isFilled());
  // Two panels for the two choices; the click that removed the video opened none.
  EXPECT_EQ(panels.size(), 2);
}

TEST_F(FeedbackForm, AVideoAndThreeScreenshotsGoOutAsFourNumberedFilesAndSuccessEmptiesTheForm) {
  SettingFeedbackViewController& page = open();
  const QString clip = testsupport::freshDir(QStringLiteral("videos")) + QStringLiteral("/clip.mp4");
  ASSERT_TRUE(testclips::writeClip(clip, {.width = 160, .height = 120, .seconds = 1}));
  type(page, QStringLiteral("  The chat list froze — twice 🙃 \n"));
  addScreenshots(page, {Qt::red, Qt::green, Qt::blue});
  choose(page.videoView(), clip);
  ASSERT_TRUE(page.videoView()->isFilled());
  // The pointer is put over a filled slot only for the picture taken below; it has no part in the
  // upload.
  QTest::mouseMove(page.imageView(1), QPoint(40, 40));
  QEnterEvent enter(QPointF(40, 40), QPointF(40, 40), QPointF(40, 40));
  QApplication::sendEvent(page.imageView(1), &enter);
  testsupport::saveSnapshot(window.get(), QStringLiteral("feedback-form-filled-hover"));

  submit(page);
  // Checked straight after the click, so the progress window has to appear at once and not when
  // the conversion begins.
  ASSERT_NE(page.progressWindow(), nullptr);
  testsupport::saveSnapshot(page.progressWindow(), QStringLiteral("feedback-form-progress"));
  ASSERT_TRUE(waitUntilFinished(page));

  EXPECT_EQ(conversions, 1);
  EXPECT_EQ(logUploads, 1);
  const QJsonArray received = feedbackReceived();
  ASSERT_EQ(received.size(), 1);
  const QJsonObject feedback = received.at(0).toObject();
  // Outer spaces and the line break are trimmed, while the dash and the emoji inside must survive
  // the encoding.
  EXPECT_EQ(feedback.value("comment").toString(), QStringLiteral("The chat list froze — twice 🙃"));
  // One count runs through all files, the video taking 0. Screenshots are named from 1, so here
  // their number equals the index of their field.
  EXPECT_EQ(feedback.value("fileNames").toObject(), (QJsonObject{{"file_name0", "feedback.mp4"},
                                                                 {"file_name1", "screenshot1.jpg"},
                                                                 {"file_name2", "screenshot2.jpg"},
                                                                 {"file_name3", "screenshot3.jpg"}}));
  const QJsonArray parts = feedback.value("parts").toArray();
  ASSERT_EQ(parts.size(), 5);
  EXPECT_EQ(parts.at(0).toObject().value("name").toString(), "comment");
  EXPECT_EQ(parts.at(0).toObject().value("filename").toString(), "comment");
  EXPECT_EQ(parts.at(0).toObject().value("contentType").toString(), "text/plain;charset=utf-8");
  // Part 0 is the comment, so file i sits at i + 1.
  for (int i = 0; i < 4; ++i) {
    const QJsonObject part = parts.at(i + 1).toObject();
    EXPECT_EQ(part.value("name").toString(), QStringLiteral("upload_file%1").arg(i));
    EXPECT_EQ(part.value("filename").toString(),
              i == 0 ? QStringLiteral("feedback.mp4") : QStringLiteral("screenshot%1.jpg").arg(i));
    // The service gets the same content type for video and pictures; it does not follow the file's
    // kind.
    EXPECT_EQ(part.value("contentType").toString(), "text/x-log");
  }
  // The video went out converted, the screenshots as JPEG in slot order.
  const QJsonArray sent =
      emulator->lastRequest("/RuvFileServer/dunmar/user_service/comment_upload").value("multipart").toArray();
  ASSERT_EQ(sent.size(), 5);
  const QByteArray video = QByteArray::fromBase64(sent.at(1).toObject().value("base64").toString().toLatin1());
  // An MP4 file opens with a box whose first four bytes are its size and the next four its type.
  EXPECT_EQ(video.mid(4, 4), QByteArray("ftyp")) << "an MP4 file";
  const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
  for (int i = 0; i < 3; ++i) {
    // The comment and the video come first, so screenshot i is at i + 2.
    QByteArray jpeg = QByteArray::fromBase64(sent.at(i + 2).toObject().value("base64").toString().toLatin1());
    QBuffer buffer(&jpeg);
    QImageReader reader(&buffer, "jpeg");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << i;
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    // JPEG is lossy, so the three channel differences are summed and allowed to stay just below
    // 40. Swapped screenshots would still fail: red against green differs by 255 + 255 = 510.
    EXPECT_LT(std::abs(centre.red() - colours.at(i).red()) + std::abs(centre.green() - colours.at(i).green()) +
                  std::abs(centre.blue() - colours.at(i).blue()),
              40)
        << i;
  }

  // The conversion filled the first half, the upload the second.
  for (double bar : conversionBars) EXPECT_LE(bar, 50.0);
  EXPECT_DOUBLE_EQ(barAtUploadStart, 50.0);
  ASSERT_FALSE(uploadBars.isEmpty());
  for (double bar : uploadBars) {
    EXPECT_GE(bar, 50.0);
    EXPECT_LE(bar, 100.0);
  }
  EXPECT_DOUBLE_EQ(uploadBars.last(), 100.0);

  EXPECT_EQ(alerts(), QStringList{text("msg_feedback_succes")});
  // Success clears every input and brings back the single empty slot, so the next feedback starts
  // from nothing.
  EXPECT_TRUE(page.textView()->string().isEmpty());
  EXPECT_TRUE(page.screenshots().isEmpty());
  EXPECT_TRUE(page.videoURL().isEmpty());
  EXPECT_FALSE(page.imageView(0)->isFilled());
  EXPECT_FALSE(page.imageView(1)->isVisible());
  EXPECT_EQ(page.scrollView()->verticalScrollBar()->value(), 0);
  // Both handles must be let go at the end, or the page would still seem to have work running.
  EXPECT_EQ(page.converter(), nullptr);
  EXPECT_EQ(page.uploadTask(), nullptr);
}

TEST_F(FeedbackForm, ACommentAloneIsOnePartWithoutFileNamesAndTheBarStartsHalfWay) {
  SettingFeedbackViewController& page = open();
  type(page, QStringLiteral("\n  hello from the form  "));
  submit(page);
  ASSERT_TRUE(waitUntilFinished(page));
  EXPECT_EQ(conversions, 0);
  // With no video the first half is skipped, not left at zero: the upload always owns the range
  // from 50 to 100.
  EXPECT_DOUBLE_EQ(barAtUploadStart, 50.0);
  const QJsonArray received = feedbackReceived();
  ASSERT_EQ(received.size(), 1);
  const QJsonObject feedback = received.at(0).toObject();
  EXPECT_EQ(feedback.value("comment").toString(), QStringLiteral("hello from the form"));
  // A comment by itself must not send an entry for a file that is not there.
  EXPECT_TRUE(feedback.value("fileNames").toObject().isEmpty());
  ASSERT_EQ(feedback.value("parts").toArray().size(), 1);
  const QJsonObject headers = emulator->lastRequest("/RuvFileServer/").value("headers").toObject();
  EXPECT_EQ(headers.value("token").toString(), LoginManager::instance().token());
  EXPECT_EQ(headers.value("user_name").toString(), LoginManager::instance().loginAccountName());
  EXPECT_EQ(alerts(), QStringList{text("msg_feedback_succes")});
}

TEST_F(FeedbackForm, CancelShowsNothingAndKeepsTheForm) {
  // The answer is held back for five seconds, which keeps the upload running while Cancel is
  // clicked. It has to be set up before the submit.
  emulator->respond({{"method", "POST"},
                     {"path", "/RuvFileServer/dunmar/user_service/comment_upload"},
                     {"delayMs", 5000},
                     {"json", QJsonObject{{"status", 1}}}});
  SettingFeedbackViewController& page = open();
  type(page, QStringLiteral("please wait"));
  addScreenshots(page, {Qt::yellow});
  submit(page);
  // The task does not exist right after the click, so the test waits for it; cancelling earlier
  // would not exercise a running upload.
  ASSERT_TRUE(testsupport::spinUntil([&] { return page.uploadTask() != nullptr; }));
  QTest::mouseClick(page.progressViewController()->cancelButton(), Qt::LeftButton);
  // Both are checked before the event loop runs again, so Cancel itself has to clear them.
  EXPECT_EQ(page.progressWindow(), nullptr);
  EXPECT_EQ(page.uploadTask(), nullptr);
  ASSERT_TRUE(testsupport::drainWithNetwork());
  // Checked after the network settles, so that a late result of the cancelled upload would have
  // been seen as an alert.
  EXPECT_TRUE(alerts().isEmpty());
  EXPECT_EQ(page.textView()->string(), QStringLiteral("please wait"));
  EXPECT_EQ(page.screenshots().size(), 1);
}

TEST_F(FeedbackForm, ARefusedUploadOrAFailedConversionTellsFailureAndKeepsTheForm) {
  SettingFeedbackViewController& page = open();
  type(page, QStringLiteral("refused"));
  struct Case {
    const char* what;
    QJsonObject script;
  };
  // Either sign alone must count as failure: the first has only a refusing body, the second an
  // approving body under an HTTP error.
  const Case cases[] = {
      {"status 0", {{"json", QJsonObject{{"status", 0}}}}},
      {"HTTP 500", {{"status", 500}, {"json", QJsonObject{{"status", 1}}}}},
  };
  for (const Case& c : cases) {
    QJsonObject script = c.script;
    script.insert("method", "POST");
    script.insert("path", "/RuvFileServer/dunmar/user_service/comment_upload");
    emulator->respond(script);
    // The comment is typed once and submitted again for each case, which works only because a
    // failure leaves the form as it was.
    submit(page);
    ASSERT_TRUE(waitUntilFinished(page)) << c.what;
    EXPECT_EQ(alerts(), QStringList{text("msg_feedback_fail")}) << c.what;
    EXPECT_EQ(page.textView()->string(), QStringLiteral("refused")) << c.what;
    dismissAlerts();
  }

  // A "video" that is no video: its conversion fails and nothing is uploaded.
  const int before = static_cast<int>(feedbackReceived().size());
  const QString fake =
      testsupport::writeFreshFile(QStringLiteral("videos"), QStringLiteral("fake.mp4"), "this is not a video");
  choose(page.videoView(), fake);
  // Choosing the file succeeds although it cannot be decoded; the failure belongs to the
  // conversion after Submit.
  ASSERT_FALSE(page.videoURL().isEmpty());
  submit(page);
  ASSERT_TRUE(waitUntilFinished(page));
  EXPECT_EQ(alerts(), QStringList{text("msg_feedback_fail")});
  EXPECT_EQ(feedbackReceived().size(), before);
  // The choice is kept after the failure, so the user can submit again or remove it.
  EXPECT_FALSE(page.videoURL().isEmpty());
  EXPECT_EQ(page.textView()->string(), QStringLiteral("refused"));
}

TEST(FeedbackEncoding, AlphaIsFlattenedOnWhiteAndSizesReadAsUnits) {
  QImage image(40, 40, QImage::Format_ARGB32);
  // Qt's transparent colour is black with zero alpha, so merely dropping the alpha would give a
  // black frame around the red square.
  image.fill(Qt::transparent);
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) image.setPixelColor(x, y, QColor(255, 0, 0));
  QByteArray jpeg = SettingFeedbackViewController::getCompressedImageData(image);
  ASSERT_FALSE(jpeg.isEmpty());
  EXPECT_TRUE(jpeg.startsWith("\xFF\xD8")) << "JPEG";
  const QImage decoded = QImage::fromData(jpeg, "jpeg");
  ASSERT_EQ(decoded.size(), image.size());
  // The limits leave room for JPEG's loss, and the pixels tested lie away from the square's edge,
  // where the colours blend.
  EXPECT_GT(decoded.pixelColor(2, 2).lightness(), 245) << "transparent became white, not black";
  EXPECT_GT(decoded.pixelColor(20, 20).red(), 230);
  EXPECT_LT(decoded.pixelColor(20, 20).green(), 30);
  // A null image has nothing to encode and gives empty data, which callers can test for.
  EXPECT_TRUE(SettingFeedbackViewController::getCompressedImageData(QImage()).isEmpty());

  // A unit changes only above 1024: exactly 1024 is still in bytes, while 1536 becomes 1536 / 1024
  // = 1.50 KB. GB is the last unit, so larger sizes just grow to 4096.00 GB.
  const std::pair<double, const char*> sizes[] = {{0, "0.00 B"},
                                                  {1024, "1024.00 B"},
                                                  {1536, "1.50 KB"},
                                                  {5.5 * 1024 * 1024, "5.50 MB"},
                                                  {3.0 * 1024 * 1024 * 1024, "3.00 GB"},
                                                  {4096.0 * 1024 * 1024 * 1024, "4096.00 GB"}};
  for (const auto& [bytes, expected] : sizes)
    EXPECT_EQ(SettingFeedbackViewController::humanReadableSize(bytes), QString::fromLatin1(expected)) << expected;
}

}  // namespace
