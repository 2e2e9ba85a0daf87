// The feed as people see it, against the service emulator with bob's posts: text, three photos,
// a video, files and a long text cut with "More", rendered in English and Japanese with the
// pictures loaded through the post servicer; and the file list of a post with two images, a
// video and a document.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/calls/PostCalls.h"
#include "core/foundation/BundleEx.h"
#include "core/posts/DNMRPostServicer.h"
#include "core/posts/PostPayload.h"
#include "ui/posts/BVPostViewController.h"
#include "ui/posts/PostFeedPictures.h"
#include "ui/posts/PostFeedTableView.h"
#include "ui/posts/PostWindowHooks.h"
#include "ui/shell/CustomTittleWindowController.h"

namespace {

// The helpers build on one another: photo() writes a picture() through file(), bobPosts() sends
// such entries to the emulator as bob, and open() shows the feed that comes back. A test therefore
// posts first and opens the window afterwards.
class PostFeedRenderingTest : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A fatal assertion in the base SetUp() returns only from that function, so without this check
    // the emulator would be used after a failed start.
    if (HasFatalFailure()) return;
    bobId = emulator->control("account", {{"name", "bob"}}).toObject().value("userId").toInteger();
    emulator->control("contacts.setList",
                      {{"account", "alice"}, {"contacts", QJsonArray{QJsonObject{{"name", "bob"}, {"status", 1}}}}});
    dir = testsupport::freshDir(QStringLiteral("feed-rendering"));
  }
  void TearDown() override {
    // The hooks are shared by the whole process, and a test may install lambdas that capture its
    // locals by reference. Putting the saved copy back keeps a later test from calling into a
    // finished one.
    postwindows::hooks() = savedHooks;
    // The rendering test leaves its language loop in Japanese, and the setting would carry over to
    // the next test.
    BundleEx::setLanguage(QStringLiteral("en"));
    ASSERT_TRUE(testsupport::drainWithNetwork());
    EngineTest::TearDown();
  }
  // The file is flushed and closed when out goes out of scope, so its bytes are on disk before the
  // caller uses the URL. A name used twice in one test overwrites the first file.
  QUrl file(const QString& name, const QByteArray& bytes) {
    QFile out(dir + QLatin1Char('/') + name);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return QUrl::fromLocalFile(out.fileName());
  }
  // The gradient covers the full rectangle, which matters because a new QImage starts with
  // uninitialised pixels.
  static QByteArray picture(int w, int h, const QColor& top, const QColor& bottom) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  // The declared size has to match the 640 by 480 picture drawn here; change both together.
  QVariantMap photo(const QString& name, const QColor& a, const QColor& b) {
    return {{api::postfile::kURL, file(name, picture(640, 480, a, b))},
            {api::postfile::kSizeW, 640},
            {api::postfile::kSizeH, 480}};
  }
  // An empty text sends a null payload, leaving a post of files alone. The key is made from the
  // same account and room "0" that the call below posts with.
  void bobPosts(const QString& text, const QVariantList& files = {}) {
    const QString payload =
        text.isEmpty() ? QString()
                       : posts::PostPayload::encodePayload(posts::PostPayload::postContent(text, QString()), "0",
                                                           posts::PostPayload::createHashContentKey("bob", "0"));
    // A failure here leaves only this helper, not the test; the row count asserted after open()
    // then stops the test.
    ASSERT_FALSE(run(
                     [&](auto c) {
                       api::PostCalls::instance().createPostWithUserID(QString::number(bobId), tokenOf("bob"), "0",
                                                                       std::nullopt, payload, files, std::nullopt, {},
                                                                       c);
                     },
                     30000)
                     .error);
  }
  // Waiting for rows as well as for the end of loading means a window that has not begun to load
  // does not pass as ready. With no posts the wait fails after 15 seconds, but the window is still
  // returned.
  std::unique_ptr<BVPostViewController> open() {
    auto window = std::make_unique<BVPostViewController>();
    window->resize(640, 2600);
    window->show();
    EXPECT_TRUE(
        testsupport::spinUntil([&] { return !window->isLoading() && window->numberOfRowsInTableView() > 0; }, 15000));
    return window;
  }
  // Paints every row once, so each card asks for its pictures, and waits for them.
  void waitForPictures(BVPostViewController& window) {
    // Each poll renders again into an image that is thrown away, then looks at no more than the
    // first five photos of a card: three photos need all three, seven would need five, and a card
    // without any is ready at once.
    const auto all = [&] {
      QImage sink(window.size(), QImage::Format_ARGB32);
      window.render(&sink);
      for (int row = 0; row < window.numberOfRowsInTableView(); ++row) {
        const auto card = window.cellForRow(row);
        for (int i = 0; i < std::min<int>(5, card->photoFilesArray().size()); ++i)
          if (!card->hasPhoto(i)) return false;
      }
      return true;
    };
    EXPECT_TRUE(testsupport::spinUntil(all, 30000));
  }

  qint64 bobId = 0;
  QString dir;
  // Copied by value when the fixture is constructed, before a test body can replace a hook.
  postwindows::Hooks savedHooks = postwindows::hooks();
};

TEST_F(PostFeedRenderingTest, FeedWithTextPhotosVideoFilesAndACutText) {
  DNMRPostServicer::install();
  ASSERT_TRUE(startEngineUntilIdle(QStringLiteral("alice")));
  ASSERT_TRUE(DNMRPostServicer::current());
  // The picture store is shared, so it is emptied to make this test load its own pictures.
  postfeed::FeedPictures::shared().clear();
  QString longText;
  for (int i = 1; i <= 12; ++i)
    longText += QStringLiteral("Day %1 of the trip: we walked along the coast and stopped at every bay. ").arg(i);
  // The feed lists the newest post first, so this one, posted first of five, ends up in row 4 and
  // the video, posted third, in row 2. Twelve sentences give 855 characters, enough to be cut at
  // this window width.
  bobPosts(longText);
  bobPosts("Notes from the meeting, and the slides.",
           {QVariantMap{{api::postfile::kURL, file("minutes.pdf", "%PDF-1.4 minutes")}},
            QVariantMap{{api::postfile::kURL, file("slides-quarterly-review.pptx", "slides")}}});
  // The bytes are no film, so the picture on the card has to come from the thumbnail.
  bobPosts("A short clip from the harbour",
           {QVariantMap{
               {api::postfile::kURL, file("harbour.mp4", "not really a film")},
               {api::postfile::kThumbURL, file("harbour-thumb.png", picture(320, 240, Qt::darkCyan, Qt::darkBlue))}}});
  bobPosts(
      "Three from the weekend, see https://example.com/album",
      {photo("one.png", QColor("#F6A04D"), QColor("#E0457B")), photo("two.png", QColor("#3FA7D6"), QColor("#59CD90")),
       photo("three.png", QColor("#8E7DBE"), QColor("#F2D0A4"))});
  bobPosts("Good morning!");

  for (const char* language : {"en", "ja"}) {
    SCOPED_TRACE(language);
    // Set before the window is built and before "More" is looked up below, so the card and the
    // expected ending use the same language.
    BundleEx::setLanguage(QLatin1String(language));
    auto window = open();
    ASSERT_EQ(window->numberOfRowsInTableView(), 5);
    waitForPictures(*window);
    const auto cut = window->cellForRow(4);
    EXPECT_TRUE(cut->isCut(window->tableView()->viewport()->width()));
    EXPECT_TRUE(
        cut->shownText(window->tableView()->viewport()->width()).endsWith("..." + foundation::localized("More")));
    EXPECT_TRUE(window->cellForRow(2)->photoFilesArray().first()->isVideoFile());
    EXPECT_FALSE(testsupport::saveSnapshot(window.get(), QStringLiteral("post-feed-%1").arg(language)).isEmpty());
  }
}

TEST_F(PostFeedRenderingTest, FileListHoldsTheVideoAndTheDocument) {
  bobPosts("mixed", {photo("a.png", Qt::red, Qt::yellow), photo("b.png", Qt::blue, Qt::green),
                     QVariantMap{{api::postfile::kURL, file("clip.mov", "film")},
                                 {api::postfile::kThumbURL, file("clip.png", picture(32, 32, Qt::gray, Qt::black))}},
                     QVariantMap{{api::postfile::kURL, file("plan.docx", "words")}}});
  QList<QStringList> lists;
  postwindows::hooks().makeFileList = [] { return new QWidget; };
  // Records the file names of each call instead of showing a list. The tap below is checked
  // without spinning the event loop, so the hook has to run within that call.
  postwindows::hooks().showFileList = [&](QWidget*, const QList<posts::PostFilePtr>& files) {
    QStringList names;
    for (const auto& f : files) names.append(f->fileName);
    lists.append(names);
  };
  auto window = open();
  ASSERT_EQ(window->numberOfRowsInTableView(), 1);
  window->tableCell_TapMoreFileListbyCell(*window->cellForRow(0));
  ASSERT_EQ(lists.size(), 1);
  // Of the four files posted, the two images are left out and the other two keep the order they
  // were posted in.
  EXPECT_EQ(lists.first(), (QStringList{"clip.mov", "plan.docx"}));
  ASSERT_TRUE(window->editFileListWindowController());
  EXPECT_EQ(window->editFileListWindowController()->titleStr(), "File List");
  window->editFileListWindowController()->close();
}

}  // namespace
