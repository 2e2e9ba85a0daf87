// Rows with files and pictures: only stored names inside the media folder become file locations,
// the expiry mark of old photos, the GIF look-up, the announcement photo's read and the scroll
// once a picture arrives.
#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QTemporaryDir>

#include "GroupRowsTestSupport.h"
#include "core/foundation/MiscUtil.h"

using namespace grouptest;

namespace {

// Ages are built from calendar dates, not by subtracting multiples of 86400 seconds, so a clock
// change in between cannot shift the day. Noon keeps the result well inside its day: localNoon(30)
// is 12:00 thirty dates back, whatever the hour the test runs.
double localNoon(int daysAgo) {
  const QDate day = QDate::currentDate().addDays(-daysAgo);
  return QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch() / 1000.0;
}

// Encodes in memory, so no image file has to ship with the test. The sides differ (24 by 16), so
// the size checks on the decoded picture would also catch swapped width and height.
QByteArray pngBytes() {
  QImage image(24, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST_F(GroupRowsTest, PayloadPathsNeverBecomeLocalFiles) {
  // A real file outside the media folder, named by the sender's payload.
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const QString foreign = outside.filePath(QStringLiteral("secret.txt"));
  QFile f(foreign);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("x");
  f.close();
  const QString stored = mediaFile(QStringLiteral("doc.pdf"));
  const QString movie = mediaFile(QStringLiteral("clip.mp4"));
  // The same trip through QUrl that the row's own location takes below, so both sides of the
  // comparison have the same path form.
  const QString expectedDoc = QUrl::fromLocalFile(DNMRMediaFileManager::getFilePathByFileName(stored)).toLocalFile();

  struct Case {
    const char* name;
    int kind;
    QJsonObject payload;
    // An empty QUrl gives an empty local path, so a default QString matches a row that carries no
    // location.
    QString fileURL;  // empty: none
  };
  // The foreign path belongs to a file that really exists, so a check for mere existence would let
  // it through; only the place of the file may decide.
  const Case cases[] = {
      {"file in the media folder, its sender's path ignored",
       8,
       {{"file_name", "doc.pdf"}, {"file_path", stored}, {"ori_path", foreign}},
       expectedDoc},
      {"file named by a full path", 8, {{"file_name", "x"}, {"file_path", foreign}, {"ori_path", foreign}}, {}},
      {"file climbing out of the folder", 8, {{"file_name", "x"}, {"file_path", "../../" + foreign}}, {}},
      {"video not stored yet plays nothing from the sender's path",
       6,
       {{"thumb_path", "t.jpg"}, {"oriPath", foreign}},
       {}},
      {"video stored",
       6,
       {{"thumb_path", "t.jpg"}, {"video_path", movie}, {"oriPath", foreign}},
       DNMRMediaFileManager::getFilePathByFileName(movie)},
      {"photo named by a full path", 2, {{"thumb_path", "t.jpg"}, {"image_path", foreign}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IMMessageUIModelPtr row = rows->createUIModelByChat(add(kind(c.kind).with(c.payload)));
    // Refusing the location must not drop the message: the row is still made, just without a file.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->fileURL().toLocalFile(), c.fileURL);
    EXPECT_TRUE(row->saveAsFileURL().isEmpty());
  }
  // The video cases run in table order, so the first recorded video is the one whose payload has
  // only the sender's path. Its item must not get that path either, not just the row.
  ASSERT_FALSE(videos.empty());
  EXPECT_TRUE(videos.front().fileURL.isEmpty());
}

TEST_F(GroupRowsTest, OldPhotoExpiryMark) {
  // Marked expired yet 30 calendar days old: the stored mark goes, this row's item keeps its payload.
  const auto young = add(kind(2).with({{"thumb_path", "t1.jpg"}, {"expired", 1}}).at(localNoon(30)).global(11));
  ASSERT_NE(rows->createUIModelByChat(young), nullptr);
  ASSERT_EQ(photos.size(), 1u);
  // The mask is decided from the age: at 30 days the mark no longer counts, although the payload
  // copy given to the item still says 1 while the record's own dictionary already says 0.
  EXPECT_EQ(photos[0].maskType, 0);
  EXPECT_EQ(photos[0].mediaInfo.value(QStringLiteral("expired")).toInt(), 1);
  EXPECT_EQ(young->txtDict()->value(QStringLiteral("expired")).toInt(), 0);
  // The cleared mark reaches the database later than the row is returned, so the record is read
  // again until it shows. Both the record and its dictionary may be missing on a read and are
  // tested before use.
  EXPECT_TRUE(testsupport::spinUntil([&] {
    const auto reread = GroupChat::read(*young->chatId());
    return reread && reread->txtDict() && reread->txtDict()->value(QStringLiteral("expired")) == 0;
  })) << "stored again with the mark cleared";

  // 31 days: the mask stays; 3 when the photo was forwarded.
  const auto old = add(kind(2).with({{"thumb_path", "t2.jpg"}, {"expired", 1}}).at(localNoon(31)));
  const auto oldForwarded =
      add(kind(2).with({{"thumb_path", "t3.jpg"}, {"expired", 1}, {"forward_from", "someone"}}).at(localNoon(31)));
  rows->createUIModelByChat(old);
  rows->createUIModelByChat(oldForwarded);
  // Index 0 is still the young photo, so the two old ones are at 1 and 2.
  ASSERT_EQ(photos.size(), 3u);
  EXPECT_EQ(photos[1].maskType, 2);
  EXPECT_EQ(photos[2].maskType, 3);
  EXPECT_EQ(old->txtDict()->value(QStringLiteral("expired")).toInt(), 1);
}

TEST_F(GroupRowsTest, PictureArrivingScrollsOnlyTheUsersOwnNewPhoto) {
  struct Case {
    bool own;
    bool live;
    bool sizeChanged;
    // False asks for a scroll in any case, true only for one when the list is already at the
    // bottom; an empty list means no scroll check was made.
    std::vector<bool> scrolls;  // the flags handed to the scroll check
  };
  const Case cases[] = {
      {true, true, true, {false}},  // own new picture: always brought into view
      {false, true, true, {true}},  // another member's: only when at the bottom
      {true, false, true, {true}},  // an older row of a page
      {true, true, false, {}},      // same height: nothing to re-lay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.own << c.live << c.sizeChanged);
    // All cases share one fixture, so what the previous case recorded has to go before the counts
    // below mean anything.
    photos.clear();
    context->scrolls.clear();
    view->reloads = 0;
    const auto record = add(kind(2).by(c.own ? me() : QStringLiteral("peer")).with({{"thumb_path", "t.jpg"}}));
    // The way the row is built is what makes it live: a single insertion counts as new, a batch as
    // a page being loaded.
    if (c.live) {
      rows->addDataSourceByNewChat(record);
    } else {
      rows->chatModelsToIMMessageUIModel({record});
    }
    ASSERT_EQ(photos.size(), 1u);
    // Calling the handler by hand plays the picture's arrival, with the second argument telling
    // whether the row's height is affected.
    photos[0].imageLoadDone(QImage(10, 10, QImage::Format_ARGB32), c.sizeChanged);
    EXPECT_EQ(context->scrolls, c.scrolls);
    // Reload and scroll check go together: one of each when the size changed, neither when it did
    // not.
    EXPECT_EQ(view->reloads, c.scrolls.empty() ? 0 : 1);
  }
  // Once the rows are gone the handler does nothing.
  auto handler = photos[0].imageLoadDone;
  // The handler was copied out and is called after its maker is released, so one that held on to a
  // bare pointer would reach freed memory here.
  rows.reset();
  context->scrolls.clear();
  handler(QImage(), true);
  EXPECT_TRUE(context->scrolls.empty());
}

TEST_F(GroupRowsTest, GIFWithoutAddressIsLookedUpAndStored) {
  std::function<void(const std::optional<imrowitems::GiphyGIF>&)> answer;
  QString askedFor;
  // Starts from the services already installed and swaps only the look-up, so the fixture's other
  // item makers stay in place.
  imrowitems::Services s = imrowitems::services();
  s.gifForID = [&](const QString& id, std::function<void(const std::optional<imrowitems::GiphyGIF>&)> done) {
    askedFor = id;
    // Keeping the callback instead of calling it leaves the row in its waiting state until the
    // test chooses to answer.
    answer = std::move(done);
  };
  imrowitems::setServices(s);
  const auto record = add(kind(7).by(me()).with({{"gif_key", "abc"}, {"forward_from", "x"}}));
  rows->addDataSourceByNewChat(record);
  ASSERT_EQ(askedFor, QStringLiteral("abc"));
  const IMMessageUIModelPtr row = context->rows.value(0);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->gifUrl.isEmpty());

  // The answer comes from the network client's queue.
  std::thread([&] {
    // Joining ends only the network side. The row may be filled later on the GUI thread, which is
    // why the wait follows.
    answer(imrowitems::GiphyGIF{QUrl(QStringLiteral("https://media.giphy.com/m/abc.gif")), 200, 120});
  }).join();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !row->gifUrl.isEmpty(); }));
  EXPECT_EQ(row->gifSize, QSizeF(200, 120));
  EXPECT_EQ(context->scrolls, std::vector<bool>{false}) << "the user's own new GIF is brought into view";
  const QJsonObject stored = MiscUtil::receiveJson(record->text()).object();
  // The whole object is compared, so an update that lost gif_key or forward_from while adding the
  // address would fail.
  EXPECT_EQ(stored, (QJsonObject{{"gif_key", "abc"},
                                 {"forward_from", "x"},
                                 {"gif_url", "https://media.giphy.com/m/abc.gif"},
                                 {"gif_width", 200},
                                 {"gif_height", 120}}));
  EXPECT_TRUE(testsupport::spinUntil([&] {
    const auto reread = GroupChat::read(*record->chatId());
    return reread && MiscUtil::receiveJson(reread->text()).object() == stored;
  }));

  // Loaded again, the stored address serves without a look-up; an address off the GIF hosts is
  // not taken from a payload.
  askedFor.clear();
  const IMMessageUIModelPtr again = rows->createUIModelByChat(GroupChat::read(*record->chatId()));
  EXPECT_EQ(again->gifUrl, QUrl(QStringLiteral("https://media.giphy.com/m/abc.gif")));
  // The recorded key was emptied before this row was built, so an empty value proves that no
  // second look-up started.
  EXPECT_TRUE(askedFor.isEmpty());
  const auto elsewhere = add(kind(7).with({{"gif_key", "k2"}, {"gif_url", "https://evil.example/a.gif"}}));
  EXPECT_TRUE(rows->createUIModelByChat(elsewhere)->gifUrl.isEmpty());
  EXPECT_EQ(askedFor, QStringLiteral("k2"));
}

TEST_F(GroupRowsTest, AnnouncementPhotoIsReadOffTheGUIThread) {
  const QString name = mediaFile(QStringLiteral("announce.png"), pngBytes());
  const QString path = DNMRMediaFileManager::getFilePathByFileName(name);
  // Dropped from the memory cache so that the first row has to go to the disk.
  DNMRMediaFileManager::instance().removeImageForKey(path);
  const auto record = add(kind(102).with({{"image_path", name}, {"expired", 1}, {"msg", "Welcome"}}));
  const IMMessageUIModelPtr row = rows->createUIModelByChat(record);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_TRUE(photos[0].image.isNull()) << "not read on the GUI thread";
  EXPECT_FALSE(photos[0].maskColor.isValid()) << "announcements carry no bubble colour";
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->reloads > 0; }));
  // The same row is given a second item once the picture is read; the first, without image, stays
  // at index 0.
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[1].image.size(), QSize(24, 16));
  EXPECT_EQ(photos[1].maskType, 2);
  EXPECT_EQ(photos[1].caption, QStringLiteral("Welcome"));
  EXPECT_EQ(context->scrolls, std::vector<bool>{true});
  EXPECT_FALSE(DNMRMediaFileManager::instance().imageFromCacheForKey(path).isNull());

  // From the cache the next time; an expired announcement without its file shows the placeholder.
  rows->createUIModelByChat(record);
  // No wait is needed here: the third item has its picture at once, because the read above left it
  // in the cache.
  ASSERT_EQ(photos.size(), 3u);
  EXPECT_EQ(photos[2].image.size(), QSize(24, 16));
  rows->createUIModelByChat(add(kind(102).with({{"image_path", "gone.png"}, {"expired", 1}})));
  ASSERT_EQ(photos.size(), 4u);
  EXPECT_FALSE(photos[3].image.isNull());
  // Mask 1 goes with the placeholder, while the expired announcement whose file was found has mask
  // 2.
  EXPECT_EQ(photos[3].maskType, 1);
}

}  // namespace

namespace {

TEST_F(GroupRowsTest, StickerQuotingAGroupMessageGetsItOnceRead) {
  const auto quoted = add(kind(0).by(QStringLiteral("quoter")).with({{"msg", "the original"}}).global(9001));
  // The key is spelled qoute_global_id in the stored payload; a corrected spelling here would no
  // longer match what the row code reads, and the quote would not be found.
  const auto sticker =
      add(kind(33).with({{"productId", 5}, {"stickerId", "s1"}, {"quote", QJsonObject{{"qoute_global_id", 9001}}}}));
  // The list is empty beforehand, so a successful insertion returns index 0. Another result gives
  // a null row and stops the test before the row is used.
  const IMMessageUIModelPtr row = rows->addDataSourceByNewChat(sticker) == 0 ? context->rows[0] : nullptr;
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(stickers.size(), 1u);
  EXPECT_EQ(stickers[0].quoteGlobalId, 9001);
  EXPECT_EQ(stickers[0].quoteChat, nullptr) << "read off the GUI thread";
  ASSERT_TRUE(testsupport::spinUntil([&] { return stickers.size() == 2; }));
  ASSERT_NE(stickers[1].quoteChat, nullptr);
  // Ids are compared, not pointers, since the quoted message is read from the database as an
  // object of its own.
  EXPECT_EQ(stickers[1].quoteChat->chatId(), quoted->chatId());
  EXPECT_EQ(stickers[1].quoteDisplayName, view->getDisplayNameFromAccountName(QStringLiteral("quoter")));
  EXPECT_EQ(view->reloads, 1) << "the shown row is drawn again with its quote";

  // Known now: the next row has it at once.
  rows->createUIModelByChat(sticker);
  ASSERT_EQ(stickers.size(), 3u);
  EXPECT_NE(stickers[2].quoteChat, nullptr);
}

}  // namespace
