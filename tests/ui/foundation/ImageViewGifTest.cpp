// GIFs by name: frames advance, one read per name through the shared cache, names found nowhere
// give a cached empty picture, late arrivals respect the reuse key, and a name never reaches
// outside the emoji folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TestPictures.h"
#include "TestSupport.h"
#include "platform/AppFolders.h"
#include "ui/foundation/DisableDropDragImageView.h"
#include "ui/foundation/ImageView.h"
#include "ui/foundation/StyleUtil.h"

using foundation::ImageView;

using testpictures::makeGif;

namespace {

QString emojiFolder() {
  return platform::AppFolders::bundleSupport() + QStringLiteral("/Emoji");
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

void writeEmoji(const QString& name, const QList<QColor>& colors, int delayCs = 10) {
  writeFile(emojiFolder() + QStringLiteral("/") + name + QStringLiteral(".gif"), makeGif(8, 8, colors, delayCs));
}

bool hasPicture(const ImageView& view) {
  return view.animatedImage() != nullptr;
}

QColor centre(ImageView& view) {
  const QImage shot = view.grab().toImage();
  return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

TEST(ImageViewGifTest, FramesAdvanceAndLoop) {
  writeEmoji(QStringLiteral("test_two_frames"), {QColor(255, 0, 0), QColor(0, 0, 255)});
  ImageView view;
  EXPECT_TRUE(view.gifReuseKey().isEmpty());
  EXPECT_FALSE(view.gifReuseKey().isNull());
  view.resize(40, 40);
  view.show();
  view.loadGifWithName(QStringLiteral("test_two_frames"));
  EXPECT_EQ(view.gifReuseKey(), QStringLiteral("none"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return hasPicture(view); }));
  ASSERT_EQ(view.animatedImage()->frames.size(), 2);
  EXPECT_EQ(view.animatedImage()->delays, QList<int>({100, 100}));
  EXPECT_EQ(view.imageScaling(), ImageView::Scaling::ProportionallyDown);
  EXPECT_EQ(view.scaledImageRect(), QRectF(16, 16, 8, 8));  // shown at its size, centred

  EXPECT_EQ(centre(view), QColor(255, 0, 0));
  EXPECT_TRUE(testsupport::spinUntil([&] { return centre(view) == QColor(0, 0, 255); }, 2000));
  EXPECT_TRUE(testsupport::spinUntil([&] { return centre(view) == QColor(255, 0, 0); }, 2000));
  testsupport::saveSnapshot(&view, QStringLiteral("ImageView-gif"));

  // Not animating: the first frame stays.
  view.setAnimates(false);
  testsupport::spinFor(350);
  EXPECT_EQ(centre(view), QColor(255, 0, 0));
}

TEST(ImageViewGifTest, SameNameIsReadOnce) {
  writeEmoji(QStringLiteral("test_read_once"), {QColor(0, 255, 0), QColor(0, 0, 255)});
  ImageView first;
  first.loadGifWithName(QStringLiteral("test_read_once"));
  EXPECT_FALSE(hasPicture(first));  // read off the GUI thread
  ASSERT_TRUE(testsupport::spinUntil([&] { return hasPicture(first); }));
  const auto decoded = first.animatedImage();
  EXPECT_EQ(ImageView::imageCache().objectForKey(QStringLiteral("test_read_once")), decoded);

  // With the file gone, a second view still gets the same decoded picture, at once.
  ASSERT_TRUE(QFile::remove(emojiFolder() + QStringLiteral("/test_read_once.gif")));
  DisableDropDragImageView second;
  second.loadGifWithName(QStringLiteral("test_read_once"), QStringLiteral("row-7"));
  EXPECT_EQ(second.animatedImage(), decoded);
  EXPECT_EQ(second.gifReuseKey(), QStringLiteral("row-7"));
}

TEST(ImageViewGifTest, ViewsAskingTogetherShareOneRead) {
  writeEmoji(QStringLiteral("test_together"), {QColor(0, 255, 0), QColor(255, 0, 0)});
  ImageView a;
  ImageView b;
  a.loadGifWithName(QStringLiteral("test_together"));
  b.loadGifWithName(QStringLiteral("test_together"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return hasPicture(a) && hasPicture(b); }));
  EXPECT_EQ(a.animatedImage(), b.animatedImage());
  EXPECT_EQ(a.animatedImage()->frames.size(), 2);
}

TEST(ImageViewGifTest, ApplicationImageComesBeforeTheEmojiFolder) {
  const QStringList names = QDir(QStringLiteral(":/images")).entryList(QDir::Files);
  if (names.isEmpty()) GTEST_SKIP() << "no application images compiled in";
  const QString name = QFileInfo(names.first()).completeBaseName();
  ImageView::imageCache().removeObjectForKey(name);
  writeEmoji(name, {QColor(1, 2, 3)});  // must not be used

  ImageView view;
  view.loadGifWithName(name);
  ASSERT_TRUE(hasPicture(view));  // at once: nothing to read from disk
  ASSERT_FALSE(view.animatedImage()->isEmpty());
  EXPECT_EQ(ImageView::imageCache().objectForKey(name), view.animatedImage());
  EXPECT_EQ(view.image().size(), StyleUtil::getImageByName(name).size());
  QFile::remove(emojiFolder() + QStringLiteral("/") + name + QStringLiteral(".gif"));
}

TEST(ImageViewGifTest, NameFoundNowhereGivesCachedEmptyPicture) {
  ImageView view;
  view.resize(30, 30);
  view.setImage(QImage(4, 4, QImage::Format_ARGB32));  // replaced by the empty picture
  view.loadGifWithName(QStringLiteral("test_nowhere_at_all"));
  ASSERT_TRUE(testsupport::spinUntil([&] { return hasPicture(view) && view.animatedImage()->isEmpty(); }));
  EXPECT_TRUE(view.image().isNull());
  const auto cached = ImageView::imageCache().objectForKey(QStringLiteral("test_nowhere_at_all"));
  ASSERT_NE(cached, nullptr);
  EXPECT_TRUE(cached->isEmpty());
  EXPECT_EQ(view.scaledImageRect(), QRectF());
}

TEST(ImageViewGifTest, LateArrivalRespectsReuseKeyAndNewerAsks) {
  writeEmoji(QStringLiteral("test_late_a"), {QColor(255, 0, 0), QColor(0, 0, 255)});
  writeEmoji(QStringLiteral("test_late_b"), {QColor(0, 255, 0), QColor(0, 0, 255)});

  // A reused cell: its key changed before the picture came.
  ImageView reused;
  reused.loadGifWithName(QStringLiteral("test_late_a"), QStringLiteral("cell-1"));
  reused.setGifReuseKey(QStringLiteral("cell-2"));
  ASSERT_TRUE(testsupport::spinUntil(
      [] { return ImageView::imageCache().objectForKey(QStringLiteral("test_late_a")) != nullptr; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(hasPicture(reused));

  // A cell cleared the usual way (empty key and no picture) stays empty.
  writeEmoji(QStringLiteral("test_late_c"), {QColor(255, 0, 0), QColor(0, 255, 0)});
  ImageView cleared;
  cleared.loadGifWithName(QStringLiteral("test_late_c"), QStringLiteral("cell-3"));
  cleared.setGifReuseKey(QString());
  cleared.setImage(QImage());
  ASSERT_TRUE(testsupport::spinUntil(
      [] { return ImageView::imageCache().objectForKey(QStringLiteral("test_late_c")) != nullptr; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_FALSE(hasPicture(cleared));

  // A newer ask answered from the cache is not overwritten by the older one arriving.
  ImageView view;
  view.loadGifWithName(QStringLiteral("test_late_b"));
  view.loadGifWithName(QStringLiteral("test_late_a"));  // cached above: shown at once
  const auto shown = view.animatedImage();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(testsupport::spinUntil(
      [] { return ImageView::imageCache().objectForKey(QStringLiteral("test_late_b")) != nullptr; }));
  ASSERT_TRUE(testsupport::drain());
  EXPECT_EQ(view.animatedImage(), shown);
}

TEST(ImageViewGifTest, NamesStayInsideTheEmojiFolder) {
  // A GIF just outside the emoji folder, and others inside it.
  writeFile(platform::AppFolders::bundleSupport() + QStringLiteral("/escape.gif"),
            makeGif(8, 8, {QColor(255, 0, 0), QColor(0, 255, 0)}, 10));
  writeFile(emojiFolder() + QStringLiteral("/sub/escape.gif"), makeGif(8, 8, {QColor(255, 0, 0)}, 10));
  writeEmoji(QStringLiteral("inner"), {QColor(0, 0, 255), QColor(0, 255, 0)});
  writeEmoji(QStringLiteral("..x"), {QColor(0, 0, 255), QColor(0, 255, 0)});

  struct Case {
    QString name;
    bool found;  // the picture of the bare name inside the emoji folder
  };
  const Case cases[] = {
      {QStringLiteral("../escape"), false},
      {QStringLiteral("..\\escape"), false},
      {QStringLiteral("sub/../../escape"), false},
      {QStringLiteral("sub/escape"), false},  // only the bare name counts: Emoji/escape.gif
      {QStringLiteral("../inner"), true},
      {QStringLiteral("..\\..\\inner"), true},
      {QStringLiteral("/somewhere/else/inner"), true},
      {QStringLiteral("..x"), true},  // dots inside a name are fine
      {QString(), false},
      {QStringLiteral(""), false},
      {QStringLiteral("."), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("..."), false},
      {QStringLiteral("inner/.."), false},
      {QStringLiteral("/"), false},
      {QStringLiteral("\\"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    ImageView::imageCache().removeObjectForKey(c.name);
    ImageView view;
    view.loadGifWithName(c.name);
    ASSERT_TRUE(testsupport::spinUntil([&] { return hasPicture(view); }));
    EXPECT_EQ(!view.animatedImage()->isEmpty(), c.found);
    if (c.found) {
      EXPECT_EQ(view.image().pixelColor(2, 2), QColor(0, 0, 255));
    }
    const auto cached = ImageView::imageCache().objectForKey(c.name);
    EXPECT_EQ(cached, view.animatedImage());
  }
}

}  // namespace
