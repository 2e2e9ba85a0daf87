// The sticker item: checked sticker locations, its sizes and kept views, the quote block and its
// texts, pictures from the caches or loaded off the GUI thread (the still one saved into the
// sticker folder and nowhere else), moving stickers; with renderings of whole rows.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "CellTestSupport.h"
#include "MediaRowStrip.h"
#include "TestPictures.h"
#include "core/stickers/Sticker.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/cells/IMMessageStickerItem.h"
#include "ui/cells/RowPictures.h"
#include "ui/cells/StickerLocation.h"

using namespace celltest;
using cells::CellKind;
using cells::StickerLocation;

namespace {

// Builds sticker items, lets them load and looks at their views, the caches and the sticker
// folder. The fixture replaces the remote fetch with a table of replies by URL path, so a test
// puts its reply in first, asks for mediaView() to start loading and then drains the pending work
// before it reads the result. The caches and the folder outlive a single item, which is why they
// are emptied around each test. The last test paints whole rows for both directions.
QByteArray png(const QColor& color, QSize size = QSize(64, 64)) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(color);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(4, 4, size.width() - 8, size.height() - 8));
  // The painter has to be finished before the image is saved.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The buffer writes into the byte array above, which holds the whole PNG once save() returns.
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Counts and answers the fetches of the items under test. Whatever has no entry in the replies
// behaves like a failed download.
class StickerItemTest : public CellTest {
 protected:
  void SetUp() override {
    CellTest::SetUp();
    // The caches and the sticker folder are shared by all items. A picture left by an earlier test
    // would be found there, and the fetch counts would come out too low.
    DNMRMediaFileManager::instance().clearCache();
    cells::AnimatedPictureCache::shared().clear();
    QDir(StickerLocation::stickerFolder()).removeRecursively();
    // Every request is noted before it is answered, so the list also holds those that fail. The
    // answer is given during the call; an unknown path gets a null byte array.
    cells::rowpictures::setRemoteFetchForTesting([this](const QUrl& url, cells::rowpictures::BytesDone done) {
      fetched << url.toString();
      const QString path = url.path();
      if (!replies.contains(path)) return done(QByteArray());
      done(replies.value(path));
    });
  }
  void TearDown() override {
    // The replacement captures this fixture, so it has to go before the fixture does.
    cells::rowpictures::setRemoteFetchForTesting({});
    DNMRMediaFileManager::instance().clearCache();
    cells::AnimatedPictureCache::shared().clear();
    CellTest::TearDown();
  }
  // setSticker() checks the ids. When they fail, the item exists but its sticker is empty.
  std::shared_ptr<IMMessageStickerItem> item(qint64 set, const QString& id, std::optional<qint64> quote = {}) {
    auto made = std::make_shared<IMMessageStickerItem>();
    made->setSticker(set, id);
    made->quoteGlobalId = quote;
    return made;
  }
  // The quoted message is always from ann; kind and payload decide the summary under the name.
  static std::shared_ptr<Chat> quoted(int kind, const QJsonObject& payload = {}) {
    auto chat = record<Chat>(kind, QStringLiteral("ann"), json(payload));
    return chat;
  }
  QStringList fetched;
  QHash<QString, QByteArray> replies;  // by URL path
};

// A set must be a positive whole number that fits 64 bits, and an id may hold plain letters,
// digits, underscores and hyphens. The prefixes st2_ and st3_ give types 2 and 3, anything else
// type 1. Since the ids become parts of a file path, slashes and dots are refused outright.
TEST_F(StickerItemTest, LocationsAreMadeOnlyFromCheckedIds) {
  struct Case {
    const char* set;
    const char* id;
    bool made;
    int type;
  };
  // "007" is accepted and becomes set 7. The twenty digits overflow a 64-bit number, and " 12" is
  // refused although Qt's number parsing would skip the blank.
  const Case cases[] = {
      {"12", "smile_01", true, 1},
      {"12", "st2_dance", true, 2},
      {"12", "st3_wave-2", true, 3},
      {"007", "A-b_9", true, 1},
      {"0", "smile", false, 0},
      {"-4", "smile", false, 0},
      {"12a", "smile", false, 0},
      {" 12", "smile", false, 0},
      {"12", "", false, 0},
      {"12", "../../../.ssh/id", false, 0},
      {"12", "a/b", false, 0},
      {"12", "a.png", false, 0},
      {"12", "a b", false, 0},
      {"12", "ü", false, 0},
      {"99999999999999999999", "smile", false, 0},
  };
  for (const Case& c : cases) {
    // The id is read as UTF-8 so that the accented letter arrives as one character and is refused
    // for what it is.
    const auto made = StickerLocation::make(QString::fromLatin1(c.set), QString::fromUtf8(c.id));
    ASSERT_EQ(made.has_value(), c.made) << c.set << " " << c.id;
    if (!made) continue;
    EXPECT_EQ(made->stickerType, c.type);
    // The expected folder uses the number, not the text given, so leading zeros are gone from both
    // the path and the URL.
    const QString set = QString::number(QString::fromLatin1(c.set).toLongLong());
    EXPECT_EQ(made->fileURL.toLocalFile(),
              StickerLocation::stickerFolder() + "/" + set + "/" + QString::fromLatin1(c.id) + ".png");
    EXPECT_EQ(made->URL.scheme(), QStringLiteral("https"));
    EXPECT_EQ(made->URL.path(), "/StickerProduct/" + set + "/" + QString::fromLatin1(c.id) + ".png");
    // The still picture has a URL for every type; the two moving forms have one just for their own
    // type.
    EXPECT_EQ(made->lottieURL.isEmpty(), c.type != 2);
    EXPECT_EQ(made->customGifURL.isEmpty(), c.type != 3);
    if (c.type == 2) {
      EXPECT_TRUE(made->lottieURL.path().endsWith(".json"));
    }
    if (c.type == 3) {
      EXPECT_TRUE(made->customGifURL.path().endsWith(".gif"));
    }
  }
  // The numeric form checks too.
  EXPECT_FALSE(StickerLocation::make(qint64(0), QStringLiteral("smile")));
  // The overload that takes a number leaves nothing to parse but still checks the range and the
  // id.
  EXPECT_FALSE(StickerLocation::make(qint64(5), QStringLiteral("..")));
}

// The item and the Sticker record work out a sticker's places separately. They must agree on which
// ids pass and on each path, or a file saved through one would not be found through the other.
TEST_F(StickerItemTest, TheBubbleAndTheStickerRecordNameTheSamePlaces) {
  struct Case {
    qint64 set;
    QString id;
    bool plain;
  };
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through one would name
  // another folder. An id may have 128 characters; 129 are refused.
  const Case cases[] = {
      {12, QStringLiteral("smile_01"), true},
      {12, QStringLiteral("st2_dance"), true},
      {12, QStringLiteral("st3_wave-2"), true},
      {9007199254740993, QStringLiteral("A-b_9"), true},
      {12, QString(128, 'a'), true},
      {12, QString(129, 'a'), false},
      {0, QStringLiteral("smile"), false},
      {-4, QStringLiteral("smile"), false},
      {12, QStringLiteral(""), false},
      {12, QStringLiteral("../up"), false},
      {12, QStringLiteral("a.png"), false},
      {12, QStringLiteral("st2_a/b"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.left(20).toStdString() + " in " + std::to_string(c.set));
    const auto bubble = item(c.set, c.id);
    const auto record = Sticker::initWithName(QStringLiteral("temp"), c.set, c.id);
    ASSERT_EQ(bubble->sticker.has_value(), c.plain);
    EXPECT_EQ(record->hasPlainIds(), c.plain);
    // For refused ids the record still exists and answers with empty paths, whereas the item has
    // no location.
    if (!c.plain) {
      EXPECT_TRUE(record->filePath().isEmpty());
      EXPECT_TRUE(record->URL().isEmpty());
      EXPECT_TRUE(record->remoteURLOfKind().isEmpty());
      continue;
    }
    const StickerLocation& placed = *bubble->sticker;
    EXPECT_EQ(placed.stickerType, record->stickerType());
    EXPECT_EQ(placed.fileURL.toLocalFile(), record->filePath());
    EXPECT_EQ(placed.fileURL, record->fileURL());
    EXPECT_EQ(placed.URL, record->URL());
    // For a plain sticker both sides are empty here, so this also checks that neither invents a
    // moving form.
    EXPECT_EQ(placed.lottieURL, record->lottieURL());
    EXPECT_EQ(placed.customGifURL, record->customGifURL());
    EXPECT_FALSE(placed.URL.isEmpty());
  }
}

// The check has to look at where a path leads, not just at how it begins, because it decides
// whether a picture may be written there.
TEST_F(StickerItemTest, PathsOutsideTheStickerFolderAreRefused) {
  const QString root = StickerLocation::stickerFolder();
  ASSERT_TRUE(QDir().mkpath(root + "/12"));
  const QString outside = testsupport::freshDir(QStringLiteral("outside"));
  // The link lies in the folder by name but leads out of it, so a path through it must be refused.
  ASSERT_TRUE(QFile::link(outside, root + "/12/escape"));
  EXPECT_TRUE(StickerLocation::isInsideStickerFolder(root + "/12/a.png"));
  // Neither 13 nor new exists yet. Such paths must pass, since the first sticker of a set is saved
  // before its folder is there.
  EXPECT_TRUE(StickerLocation::isInsideStickerFolder(root + "/13/new/a.png"));
  EXPECT_FALSE(StickerLocation::isInsideStickerFolder(root));
  EXPECT_FALSE(StickerLocation::isInsideStickerFolder(root + "/../a.png"));
  // This path begins with the same characters as the folder but is a sibling of it; a bare prefix
  // comparison would let it through.
  EXPECT_FALSE(StickerLocation::isInsideStickerFolder(root + "Other/a.png"));
  EXPECT_FALSE(StickerLocation::isInsideStickerFolder(root + "/12/escape/a.png"));
  EXPECT_FALSE(StickerLocation::isInsideStickerFolder(QString()));
}

TEST_F(StickerItemTest, SizesAndTheKeptContainer) {
  auto plain = item(12, QStringLiteral("smile"));
  EXPECT_EQ(plain->mediaViewDisplaySize(), QSizeF(180, 180));
  EXPECT_FALSE(plain->quoteView());
  MessageItemView* view = plain->mediaView();
  ASSERT_TRUE(view);
  // A second call gives the same container, so whatever was loaded into it stays.
  EXPECT_EQ(plain->mediaView(), view);
  // Without a quote the sticker stands without a bubble; the quoted item below gets one.
  EXPECT_TRUE(plain->cachedMediaView()->bubbleHidden);
  EXPECT_TRUE(plain->cachedMediaView()->stickImageView.added);
  EXPECT_EQ(plain->cachedMediaView()->stickImageView.frame, QRectF(0, 0, 180, 180));

  // No sticker (its ids failed the check): no content at all.
  EXPECT_FALSE(item(12, QStringLiteral("../x"))->mediaView());

  // Quoted: 229 high, found or not; the square stays flush with the bottom edge.
  auto quotedItem = item(12, QStringLiteral("smile"), 991);
  // The height is the 180 of the square plus 49 for the quote: 9 above the block and 40 for the
  // block itself.
  EXPECT_EQ(quotedItem->mediaViewDisplaySize(), QSizeF(180, 229));
  ASSERT_TRUE(quotedItem->mediaView());
  IMMessageStickerItemView* first = quotedItem->cachedMediaView();
  EXPECT_FALSE(first->bubbleHidden);
  EXPECT_EQ(first->bubbleView.cornerRadius, 8);
  // The square starts at 49 and ends at 49 + 180 = 229, the full height.
  EXPECT_EQ(first->stickImageView.frame, QRectF(0, 49, 180, 180));
  ASSERT_TRUE(first->quoteView);
  const StickerQuoteBlock* block = first->quoteView;
  EXPECT_EQ(block->frame, QRectF(0, 9, 180, 40));
  EXPECT_EQ(block->quotePathView.frame, QRectF(9, 9, 4, 40));
  // The text starts at 21, which is 8 past the bar that runs from 9 to 13. Title and subtitle
  // share the block's 40 in two lines of 20.
  EXPECT_EQ(block->quoteTitleLabel.frame, QRectF(21, 9, 167, 20));
  EXPECT_EQ(block->quoteSubTitleLabel.frame, QRectF(21, 29, 167, 20));
  // The quote has an id but no message was set, which is how a quoted message that cannot be found
  // is shown.
  EXPECT_EQ(block->quoteTitleLabel.text, tr("Message Unavailable"));
  EXPECT_TRUE(block->quoteSubTitleLabel.text.isEmpty());

  // Cleared: a new container that holds the same block.
  quotedItem->clearCachedMediaViews();
  ASSERT_TRUE(quotedItem->mediaView());
  EXPECT_NE(quotedItem->cachedMediaView(), first);
  // The block belongs to the item and not to the container, so it survives the clearing and keeps
  // its texts.
  EXPECT_EQ(quotedItem->cachedMediaView()->quoteView, block);
}

// The summary depends on the kind and, for voice and files, on the payload. Kinds without a
// summary give an empty string instead of a fallback text.
TEST_F(StickerItemTest, QuoteSubtitlesByKind) {
  struct Case {
    int kind;
    QJsonObject payload;
    QString expected;
  };
  // The duration is cut to whole seconds: 75.9 becomes 75 and reads 1:15. Seconds have two digits,
  // and a missing duration reads 0:00. A file name that is a number instead of a string gives
  // nothing. Card covers 900 and 907 but no longer 908.
  const QList<Case> cases = {
      {2, {}, tr("Photo")},
      {3, {{QStringLiteral("voice_duration"), 75.9}}, tr("voice_message") + QStringLiteral(" 1:15")},
      {3, {{QStringLiteral("voice_duration"), 9}}, tr("voice_message") + QStringLiteral(" 0:09")},
      {3, {}, tr("voice_message") + QStringLiteral(" 0:00")},
      {6, {}, tr("video_message")},
      {7, {}, tr("GIF")},
      {8, {{QStringLiteral("file_name"), QStringLiteral("plan.pdf")}}, QStringLiteral("plan.pdf")},
      {8, {{QStringLiteral("file_name"), 12}}, QString()},
      {33, {}, tr("Sticker")},
      {700, {}, tr("Post")},
      {702, {}, tr("Post")},
      {900, {}, tr("Card")},
      {907, {}, tr("Card")},
      {908, {}, QString()},
      {1, {}, QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IMMessageStickerItem::quoteSubtitle(*quoted(c.kind, c.payload)), c.expected) << c.kind;

  auto text = record<Chat>(0, QStringLiteral("ann"), QStringLiteral("see you at 8"));
  EXPECT_EQ(IMMessageStickerItem::quoteSubtitle(*text), text->getMessageString());

  // Found: the sender's name over the summary.
  auto found = item(12, QStringLiteral("smile"), 5);
  // Message and name are set before mediaView() is called, as that call builds the block and fills
  // in its texts.
  found->quoteChat = quoted(7);
  found->quoteDisplayName = QStringLiteral("Ann Lee");
  found->mediaView();
  EXPECT_EQ(found->quoteView()->quoteTitleLabel.text, QStringLiteral("Ann Lee"));
  EXPECT_EQ(found->quoteView()->quoteSubTitleLabel.text, tr("GIF"));
}

// For stickers the colour goes straight to the bar and the two texts of the block. The item does
// not store it, so a caller has to set it again once a new block exists.
TEST_F(StickerItemTest, TextColourRecoloursTheBlockWithoutBeingKept) {
  auto quotedItem = item(12, QStringLiteral("smile"), 5);
  // Before the block exists: nothing to recolour, and nothing kept for later.
  quotedItem->setTextColor(Qt::red);
  EXPECT_FALSE(quotedItem->textColor().isValid());
  quotedItem->mediaView();
  StickerQuoteBlock* block = quotedItem->quoteView();
  // The red set before the block existed has not found its way into it.
  EXPECT_FALSE(block->quotePathView.background.isValid());
  int repaints = 0;
  // Connected after the view was built, so the count below covers the second colour alone.
  QObject::connect(quotedItem.get(), &IMMessageItem::needsDisplay, [&repaints] { ++repaints; });
  quotedItem->setTextColor(QColor(0x03, 0x07, 0x1A));
  EXPECT_EQ(block->quotePathView.background, QColor(0x03, 0x07, 0x1A));
  EXPECT_EQ(block->quoteTitleLabel.textColor, QColor(0x03, 0x07, 0x1A));
  EXPECT_EQ(block->quoteSubTitleLabel.textColor, QColor(0x03, 0x07, 0x1A));
  EXPECT_FALSE(quotedItem->textColor().isValid());
  EXPECT_EQ(repaints, 1);
}

// A still is looked for in the memory cache, then in the sticker folder and last on the network.
// Three items of the same sticker go through these in turn, and the fetch count stays at one.
TEST_F(StickerItemTest, StillIsFetchedOnceSavedIntoTheStickerFolderAndCached) {
  replies.insert(QStringLiteral("/StickerProduct/12/smile.png"), png(Qt::darkGreen));
  auto first = item(12, QStringLiteral("smile"));
  int repaints = 0;
  QObject::connect(first.get(), &IMMessageItem::needsDisplay, [&repaints] { ++repaints; });
  first->mediaView();
  // Loading is only started by mediaView(); the picture arrives while the pending work is drained.
  testsupport::drain();
  ASSERT_EQ(fetched.size(), 1);
  EXPECT_EQ(QUrl(fetched.first()), first->sticker->URL);
  EXPECT_FALSE(first->cachedMediaView()->stickImageView.image.isNull());
  // One picture gives one repaint, although saving and caching happen as well.
  EXPECT_EQ(repaints, 1);
  // The local copy: a PNG at the sticker's file, and nothing left beside it.
  const QString file = first->sticker->fileURL.toLocalFile();
  const QImage saved(file);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), QSize(64, 64));
  // Listing the directory would also show a temporary file that saving had left behind.
  EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("smile.png")});
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(first->sticker->URL.toString()).isNull());

  // Another row of the same sticker: from the cache, nothing fetched.
  auto second = item(12, QStringLiteral("smile"));
  second->mediaView();
  // Checked before draining: a cached picture is set during mediaView() itself, so a row does not
  // flash empty.
  EXPECT_FALSE(second->cachedMediaView()->stickImageView.image.isNull());
  testsupport::drain();
  EXPECT_EQ(fetched.size(), 1);

  // With the cache empty, the saved file is read instead of the network.
  DNMRMediaFileManager::instance().clearCache();
  auto third = item(12, QStringLiteral("smile"));
  third->mediaView();
  testsupport::drain();
  EXPECT_EQ(fetched.size(), 1);
  EXPECT_FALSE(third->cachedMediaView()->stickImageView.image.isNull());
  // A picture read from disk is cached under its file URL, while a fetched one is cached under its
  // remote URL.
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(third->sticker->fileURL.toString()).isNull());
}

// The address ends in .png but the bytes are WebP, so the picture has to be recognised by its
// content. The saved copy is encoded anew and does not hold the bytes that were received.
TEST_F(StickerItemTest, AWebPStillIsShownAndItsLocalCopyIsAPng) {
  QImage picture(48, 48, QImage::Format_ARGB32);
  picture.fill(QColor(0x50, 0xC9, 0x64));
  QByteArray webp;
  QBuffer buffer(&webp);
  buffer.open(QIODevice::WriteOnly);
  // Ends the test here if this Qt cannot write WebP.
  ASSERT_TRUE(picture.save(&buffer, "WEBP"));
  replies.insert(QStringLiteral("/StickerProduct/31/leaf.png"), webp);
  auto sticker = item(31, QStringLiteral("leaf"));
  sticker->mediaView();
  testsupport::drain();
  const QImage shown = sticker->cachedMediaView()->stickImageView.image;
  ASSERT_FALSE(shown.isNull());
  // WebP is lossy: near the colour it was made of.
  const QColor centre = shown.pixelColor(24, 24);
  EXPECT_NEAR(centre.red(), 0x50, 8);
  EXPECT_NEAR(centre.green(), 0xC9, 8);
  EXPECT_NEAR(centre.blue(), 0x64, 8);
  QFile saved(sticker->sticker->fileURL.toLocalFile());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // The first bytes of the file tell the format; the file name would say .png in either case.
  EXPECT_TRUE(saved.read(8).startsWith("\x89PNG"));
}

// Three ways in which a download must leave no file: the target lies outside the sticker folder,
// the item is gone, or nothing was received.
TEST_F(StickerItemTest, NothingIsWrittenOutsideTheFolderOrAfterTheItemWent) {
  replies.insert(QStringLiteral("/StickerProduct/12/smile.png"), png(Qt::blue));
  // A location whose file was moved out of the sticker folder: shown, never written there.
  const QString outside = testsupport::freshDir(QStringLiteral("elsewhere")) + QStringLiteral("/smile.png");
  auto moved = item(12, QStringLiteral("smile"));
  // Changed before mediaView(), so the loading works with the moved file from the start. The
  // remote URL is untouched and still delivers the picture.
  moved->sticker->fileURL = QUrl::fromLocalFile(outside);
  moved->mediaView();
  testsupport::drain();
  EXPECT_FALSE(moved->cachedMediaView()->stickImageView.image.isNull());
  EXPECT_FALSE(QFileInfo::exists(outside));

  // An item gone before its picture came: not written, not cached.
  DNMRMediaFileManager::instance().clearCache();
  // The first part shares this remote URL, so the cache and the folder are emptied to make the
  // next item load again.
  QDir(StickerLocation::stickerFolder()).removeRecursively();
  auto gone = item(12, QStringLiteral("smile"));
  // Path and key are copied now because the item no longer exists when they are checked.
  const QString file = gone->sticker->fileURL.toLocalFile();
  const QString key = gone->sticker->URL.toString();
  gone->mediaView();
  // The last owner lets go while the load is still pending, so the result arrives with nobody to
  // show it.
  gone.reset();
  testsupport::drain();
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_TRUE(DNMRMediaFileManager::instance().imageFromCacheForKey(key).isNull());

  // A failed download leaves the view empty and writes nothing.
  auto missing = item(12, QStringLiteral("nothing_here"));
  // No reply is registered for this path, so the fetch hands over a null byte array.
  missing->mediaView();
  testsupport::drain();
  EXPECT_TRUE(missing->cachedMediaView()->stickImageView.image.isNull());
  EXPECT_FALSE(QFileInfo::exists(missing->sticker->fileURL.toLocalFile()));
}

// Follows a Lottie sticker and a GIF sticker from their bytes to a playing view. The GIF is
// changed so that by itself it would stop, which shows that the endless looping comes from the
// sticker item.
TEST_F(StickerItemTest, MovingStickersPlayAndLoopWhileShown) {
  replies.insert(QStringLiteral("/StickerProduct/12/st2_dance.json"), testpictures::makeLottie(120, 120, 30, 30));
  // A GIF that asks to be played twice, then rest.
  QByteArray twice = testpictures::makeGif(40, 40, {Qt::red, Qt::green, Qt::blue}, 10);
  // The length is given because the bytes contain zeros, at the first of which the array would
  // otherwise end. Eleven letters, four bytes and the literal's own closing zero make 16.
  const QByteArray forever("NETSCAPE2.0\x03\x01\x00\x00", 16);
  // If the bytes were not found, replace() would change nothing and the comparison below would
  // prove nothing.
  ASSERT_TRUE(twice.contains(forever));
  twice.replace(forever, QByteArray("NETSCAPE2.0\x03\x01\x01\x00", 16));
  {
    // As the file asks: it comes to rest.
    auto plain = foundation::AnimatedPicture::fromData(twice);
    ASSERT_TRUE(plain);
    QSet<QRgb> late;
    for (qint64 t = 0; t <= 3000; t += 25) {
      const QImage frame = plain->frameAt(10'000 + t);
      // The first two seconds are left out so that the passes the file asks for are over. One
      // colour in the set means a resting picture, three mean that it still loops.
      if (t >= 2000) late.insert(frame.pixel(20, 20));
    }
    ASSERT_EQ(late.size(), 1);
  }
  replies.insert(QStringLiteral("/StickerProduct/12/st3_wave.gif"), twice);
  auto lottie = item(12, QStringLiteral("st2_dance"));
  auto gif = item(12, QStringLiteral("st3_wave"));
  lottie->mediaView();
  gif->mediaView();
  // The view exists at once, but its animation has to be loaded first.
  EXPECT_FALSE(lottie->mediaView()->isAnimating());
  testsupport::drain();
  const IMMessageStickerItemView* l = lottie->cachedMediaView();
  const IMMessageStickerItemView* g = gif->cachedMediaView();
  EXPECT_TRUE(l->lottieImageView.added);
  // The moving view takes the place of the still one; the two are not stacked.
  EXPECT_FALSE(l->stickImageView.added);
  ASSERT_TRUE(l->lottieImageView.animation);
  EXPECT_TRUE(l->lottieImageView.animation->isLottie());
  EXPECT_TRUE(l->isAnimating());
  EXPECT_TRUE(g->gifStickImageView.added);
  EXPECT_EQ(g->gifStickImageView.cornerRadius, 4);
  ASSERT_TRUE(g->gifStickImageView.animation);
  EXPECT_TRUE(g->isAnimating());
  // Two items ask for a still and an animation each. The stills have no reply here and fail, which
  // does not keep the animations from playing.
  EXPECT_EQ(fetched.size(), 4);  // each still too, for every type

  // The GIF keeps looping long after its first pass.
  foundation::AnimatedPicture& picture = *g->gifStickImageView.animation;
  // Started afresh, so the same clock values as above can be used for the comparison.
  picture.restart();
  QSet<QRgb> late;
  for (qint64 t = 0; t <= 3000; t += 25) {
    const QImage frame = picture.frameAt(10'000 + t);
    if (t >= 2000) late.insert(frame.pixel(20, 20));
  }
  // All three colours still turn up after two seconds, where the plain picture above had come to
  // rest on one.
  EXPECT_EQ(late.size(), 3);

  // Another row of the same sticker plays the cached animation.
  auto again = item(12, QStringLiteral("st2_dance"));
  again->mediaView();
  // Compares the animation itself, without draining first: both rows share one object from the
  // cache.
  EXPECT_EQ(again->cachedMediaView()->lottieImageView.animation, l->lottieImageView.animation);
}

// A cell learns that its sticker moves after it was bound. The item's change has to reach the cell
// and from there the host, or the sticker would stay on one frame.
TEST_F(StickerItemTest, AStickerThatStartsMovingAsksItsCellForFrames) {
  replies.insert(QStringLiteral("/StickerProduct/12/st2_dance.json"), testpictures::makeLottie(120, 120, 30, 30));
  auto chat = record<Chat>(33, QStringLiteral("ann"));
  auto m = model(chat, QStringLiteral("Ann"));
  auto sticker = item(12, QStringLiteral("st2_dance"));
  // The item is placed in the model before setData(), which binds the cell to it.
  m->item = sticker;
  auto cell = makeCell(CellKind::CustomIncoming);
  cell->setData(m, 1, {});
  EXPECT_FALSE(cell->needsFrames());
  // The count is taken after binding, so the increase below comes from the animation's arrival.
  const int before = host.frameRequests;
  testsupport::drain();
  EXPECT_TRUE(cell->needsFrames());
  EXPECT_GT(host.frameRequests, before);
  // It plays: two clock times a quarter second apart paint different frames.
  foundation::AnimatedPicture& animation = *sticker->cachedMediaView()->lottieImageView.animation;
  const QImage a = animation.frameAt(1000, QSize(180, 180));
  const QImage b = animation.frameAt(1250, QSize(180, 180));
  EXPECT_NE(a, b);
}

// Paints the same seven rows once as incoming and once as outgoing. The checks cover the saving of
// the pictures, not their look.
TEST_F(StickerItemTest, RendersStickerRows) {
  replies.insert(QStringLiteral("/StickerProduct/12/smile.png"), png(QColor(0xFF, 0xB3, 0x00), QSize(160, 160)));
  replies.insert(QStringLiteral("/StickerProduct/12/st2_dance.json"),
                 testpictures::makeLottie(160, 160, 30, 30, QColor(0xE0, 0x40, 0x60)));
  replies.insert(QStringLiteral("/StickerProduct/12/st3_wave.gif"),
                 testpictures::makeGif(60, 60, {QColor(0x4C, 0x7D, 0xF0), QColor(0x50, 0xC9, 0x64)}, 10));
  mediarows::RowStrip strips[2];
  const CellRoomInfo peer = roomWith(contact(3, QStringLiteral("ann"), QStringLiteral("Ann Lee")));
  // Adds one row to the strip of its direction. Outgoing rows get an empty room, incoming ones the
  // contact they come from.
  auto addRow = [&](bool own, const QString& id, std::optional<qint64> quote, std::shared_ptr<Chat> quotedChat,
                    const QString& quotedName) {
    auto chat = record<Chat>(33, own ? kLogin : QStringLiteral("ann"));
    auto m = model(chat, QStringLiteral("Ann"));
    m->isOutgoing = own;
    auto sticker = item(12, id, quote);
    sticker->appliesMediaViewMaskAsOutgoing = own;
    sticker->quoteChat = quotedChat;
    sticker->quoteDisplayName = quotedName;
    m->item = sticker;
    // The row is added before the colour is set, since a colour that comes before the quote block
    // exists is lost.
    strips[own ? 1 : 0].add(host, delegate, own ? CellKind::CustomOutgoing : CellKind::CustomIncoming, m,
                            own ? CellRoomInfo{} : peer);
    // As the chat views do after every binding.
    sticker->setTextColor(own ? QColor(Qt::white) : StyleUtil::colorWithHex(QStringLiteral("03071A")));
  };
  for (bool own : {false, true}) {
    addRow(own, QStringLiteral("smile"), {}, nullptr, {});
    addRow(own, QStringLiteral("st2_dance"), {}, nullptr, {});
    addRow(own, QStringLiteral("st3_wave"), {}, nullptr, {});
    // The quoted text is too long for its line, and one of the two names runs from right to left,
    // so cutting and direction can both be seen.
    addRow(own, QStringLiteral("smile"), 5,
           record<Chat>(0, QStringLiteral("ann"), QStringLiteral("A rather long quoted message that will not fit")),
           own ? QStringLiteral("Ann Lee") : QStringLiteral("مريم"));
    // A quote without its message shows the text for an unavailable one.
    addRow(own, QStringLiteral("smile"), 6, nullptr, {});
    // This quote reads 1:15 under a name made of emoji, next to a moving sticker.
    auto voice = record<Chat>(3, QStringLiteral("ann"), json({{QStringLiteral("voice_duration"), 75.9}}));
    addRow(own, QStringLiteral("st3_wave"), 7, voice, QStringLiteral("🎉🎉"));
    // This sticker has no reply, so its row shows the space it keeps when nothing loads.
    addRow(own, QStringLiteral("gone_sticker"), {}, nullptr, {});
  }
  // The pictures arrive during the drain; saved earlier, the strips would show empty squares.
  testsupport::drain();
  EXPECT_FALSE(strips[0].save(QStringLiteral("StickerItem_incoming")).isNull());
  EXPECT_FALSE(strips[1].save(QStringLiteral("StickerItem_outgoing")).isNull());
}

}  // namespace
