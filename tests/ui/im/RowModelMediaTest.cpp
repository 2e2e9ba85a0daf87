// Rows of photo, video and GIF messages: their items' values, the repairs of an early expiry mark
// and of a GIF without address, and the scroll after a thumbnail's late size change.
#include <QImage>

#include "RowModelTestSupport.h"
#include "core/foundation/MiscUtil.h"
#include "core/settings/AccountPreferenceManager.h"
#include "platform/DispatchQueue.h"
#include "ui/foundation/StyleUtil.h"

namespace {

using imtest::json;
using imtest::localNoon;
using imtest::RowModelTest;

// A chat view that records each scroll-to-bottom check the rows ask for.
class ScrollRecordingView : public IMViewController {
 public:
  // The list belongs to the caller and is kept by reference, so a test can read and clear it
  // between steps while the view goes on appending, and can still look at it after the view is
  // destroyed.
  explicit ScrollRecordingView(QList<bool>& scrolls) : scrolls_(scrolls) {}
  // The argument is what the tests compare: true asks for a scroll only when the table is already
  // at the bottom, false asks for one from any position.
  void checkIsBottomAndScrollToBottom(bool onlyWhenAtBottom) override {
    // Noted before the base class runs, so a request counts even when the base decides that no
    // scroll is due.
    scrolls_.append(onlyWhenAtBottom);
    IMViewController::checkIsBottomAndScrollToBottom(onlyWhenAtBottom);
  }

 private:
  QList<bool>& scrolls_;
};

class RowModelsMedia : public RowModelTest {
 protected:
  // Gives the fixture a recording view in place of a plain one, so a scroll check made through the
  // view ends up in scrolls.
  std::unique_ptr<IMViewController> newView() override { return std::make_unique<ScrollRecordingView>(scrolls); }
  // Builds a record with a fresh id, sent by the account or by "peer". Its own time is 1700000000
  // and its default server time is 100 seconds later, so a test can tell from an item's date which
  // of the two was used; std::nullopt leaves the server time out.
  ChatPtr message(int kind, bool own, const QJsonObject& payload, std::optional<double> serverTime = 1700000100) {
    return record(++lastId, kind, own ? accountName : QStringLiteral("peer"), 1700000000, serverTime, json(payload));
  }
  // A stored record of the room, read back as the view would.
  ChatPtr stored(int kind, const QJsonObject& payload, double serverTime) {
    roomtest::Msg m;
    m.room = roomId;
    m.kind = kind;
    // Both times get the same value, so the age of the record is the same whichever of them the
    // code under test measures from.
    m.time = serverTime;
    m.serverTime = serverTime;
    // The counter is shared with message(), so ids do not repeat within a test; the first stored
    // record gets 9001 if nothing was built before it.
    m.globalId = 9000 + (++lastId);
    m.text = json(payload);
    // Read back by the id that addMessage returns, which gives the record the chatId that
    // storedPayload needs.
    return Chat::read(addMessage(m));
  }
  // Reads the record anew from storage instead of trusting the text of the object in hand, so it
  // shows what was really saved. The record must have a chatId; one that can no longer be read
  // gives an empty object.
  static QJsonObject storedPayload(const ChatPtr& chat) {
    const ChatPtr again = Chat::read(*chat->chatId());
    return again ? MiscUtil::receiveJson(again->text()).object() : QJsonObject();
  }
  QList<bool> scrolls;
  // Raised before each use, so the first id is 1.
  qint64 lastId = 0;
};

TEST_F(RowModelsMedia, PhotoRowsAndTheirItems) {
  // The payload must carry the name that the store hands back, since the row's file is looked up
  // in the media folder by that name.
  const QString image = storedMedia(QStringLiteral("photo-full.jpg"));
  const QJsonObject payload{{"thumb_path", "photo-thumb.jpg"},
                            {"image_path", image},
                            {"image_width", 640},
                            {"image_height", 480},
                            {"msg", "At the lake"},
                            {"forward_from", "*"}};
  // Building a row also leaves the values meant for its item in items.photo. A later build
  // overwrites them, so the checks on items.photo concern the latest row.
  IMMessageUIModelPtr row = vc->createPhotoUIModel(message(2, true, payload), false);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->fileURL().toLocalFile(), DNMRMediaFileManager::getFilePathByFileName(image));
  ASSERT_TRUE(items.photo);
  const imrowitems::PhotoItemValues& v = *items.photo;
  EXPECT_EQ(v.mediaInfo, payload);
  EXPECT_EQ(v.messageData, row->tag);
  EXPECT_EQ(v.messageDate, 1700000100);
  EXPECT_EQ(v.imageSize, QSizeF(640, 480));
  // An own message takes the outgoing mask and the account's bubble colour from the preferences.
  EXPECT_TRUE(v.appliesMediaViewMaskAsOutgoing);
  EXPECT_EQ(v.maskColor,
            StyleUtil::getBubbleColorByNumber(AccountPreferenceManager::instance().getBubbleColor(accountName)));
  ASSERT_TRUE(v.forwardDisplayString);
  EXPECT_EQ(v.caption, QStringLiteral("At the lake"));
  // The payload names a thumbnail, but nothing was put in memory under that name, so the item
  // starts without an image.
  EXPECT_TRUE(v.image.isNull());
  EXPECT_EQ(v.maskType, 0);
  EXPECT_TRUE(v.imageLoadDone);

  // Without a server time the item dates by the record's time; a half size and no caption.
  IMMessageUIModelPtr bare = vc->createPhotoUIModel(
      message(2, false, {{"thumb_path", "t2.jpg"}, {"image_path", "absent.jpg"}, {"image_width", 10}, {"msg", ""}},
              std::nullopt),
      false);
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->fileURL().isEmpty());
  EXPECT_EQ(items.photo->messageDate, 1700000000);
  // A width of 10 without a height is not enough: the size is left unset instead of becoming 10 by
  // 0.
  EXPECT_FALSE(items.photo->imageSize);
  EXPECT_TRUE(items.photo->caption.isEmpty());
  EXPECT_FALSE(items.photo->appliesMediaViewMaskAsOutgoing);

  // A thumbnail in memory goes to the item.
  QImage thumb(8, 6, QImage::Format_RGB32);
  thumb.fill(Qt::red);
  // Stored under the same name that the next payload gives as its thumb_path; that name is the key
  // by which the row finds it.
  DNMRMediaFileManager::instance().storeImage(thumb, QStringLiteral("cached-thumb.jpg"));
  ASSERT_TRUE(vc->createPhotoUIModel(message(2, false, {{"thumb_path", "cached-thumb.jpg"}}), false));
  EXPECT_EQ(items.photo->image.size(), QSize(8, 6));

  // The thumbnail name is what a photo row cannot do without: with only the full image named, no
  // row is made even though that file is stored.
  EXPECT_FALSE(vc->createPhotoUIModel(message(2, false, {{"image_path", image}}), false));
}

TEST_F(RowModelsMedia, AnExpiryMarkStandsOnlyAfterThirtyDays) {
  // The quote is there to show that repairing the mark leaves nested keys alone.
  const QJsonObject base{{"thumb_path", "old-thumb.jpg"}, {"expired", 1}, {"quote", QJsonObject{{"global_id", 3}}}};
  // 30 calendar days: marked too early, so the mark goes and is saved with every other key.
  ChatPtr early = stored(2, base, localNoon(30));
  ASSERT_TRUE(vc->createPhotoUIModel(early, false));
  EXPECT_EQ(items.photo->maskType, 0);
  // The mark is set to 0, not removed, and both the item's payload and the record in hand already
  // show it when the call returns.
  EXPECT_EQ(items.photo->mediaInfo.value(QStringLiteral("expired")), QJsonValue(0));
  EXPECT_EQ(early->txtDict()->value(QStringLiteral("expired")), QJsonValue(0));
  // The save may finish after the row is built, so the stored copy is polled instead of read once.
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedPayload(early).value("expired") == QJsonValue(0); }));
  // Comparing the whole object catches a save that would drop the thumbnail name or the quote
  // along with the mark.
  QJsonObject expected = base;
  expected.insert(QStringLiteral("expired"), 0);
  EXPECT_EQ(storedPayload(early), expected);

  // 31 days: expired over the thumbnail, or with the forwarded-from line when forwarded.
  ChatPtr old = stored(2, base, localNoon(31));
  ASSERT_TRUE(vc->createPhotoUIModel(old, false));
  EXPECT_EQ(items.photo->maskType, 2);
  QJsonObject forwardedPayload = base;
  // The same expired payload with a forwarded-from name changes the mask from 2 to 3.
  forwardedPayload.insert(QStringLiteral("forward_from"), QStringLiteral("peer"));
  ASSERT_TRUE(vc->createPhotoUIModel(stored(2, forwardedPayload, localNoon(40)), false));
  EXPECT_EQ(items.photo->maskType, 3);
  // Lets pending work run first, so that an unwanted save of the old record would have happened
  // before the stored copy is compared.
  testsupport::drain();
  EXPECT_EQ(storedPayload(old), base);

  // A thumbnail in memory skips the check: the early mark is left as it is.
  QImage thumb(4, 4, QImage::Format_RGB32);
  thumb.fill(Qt::blue);
  // This is the thumb_path of the base payload, so from here on that payload finds its thumbnail
  // in memory.
  DNMRMediaFileManager::instance().storeImage(thumb, QStringLiteral("old-thumb.jpg"));
  // Two days old, an age at which the mark would be cleared if the thumbnail were not in memory.
  ChatPtr cached = stored(2, base, localNoon(2));
  ASSERT_TRUE(vc->createPhotoUIModel(cached, false));
  EXPECT_EQ(items.photo->mediaInfo.value(QStringLiteral("expired")), QJsonValue(1));
  testsupport::drain();
  EXPECT_EQ(storedPayload(cached), base);
}

TEST_F(RowModelsMedia, VideoRowsPlayOnlyFilesOfTheMediaFolder) {
  const QString video = storedMedia(QStringLiteral("clip-stored.mp4"));
  // The payload's source path names a real file outside the media folder: never played.
  const QString source = touch(dir.filePath(QStringLiteral("clip.mov")));
  // A file in the media folder that shares its name with the source path of one case below.
  const QString sameName = storedMedia(QStringLiteral("same-name.mov"));
  struct Case {
    const char* name;
    QJsonObject payload;
    // The path expected on the row; empty means that the row is made but has nothing to play.
    QString file;
  };
  const QString storedPath = DNMRMediaFileManager::getFilePathByFileName(video);
  // A source path counts only by its last part, looked up in the media folder: one ending in
  // same-name.mov finds the stored file of that name, while clip.mov has no namesake there and
  // gives an empty URL, although the file it points to exists.
  const Case cases[] = {
      {"stored", {{"thumb_path", "t"}, {"video_path", video}, {"oriPath", source}}, storedPath},
      {"not stored, a source path", {{"thumb_path", "t"}, {"video_path", ""}, {"oriPath", source}}, {}},
      {"no stored name", {{"thumb_path", "t"}, {"oriPath", source}}, {}},
      {"the source's name in the media folder",
       {{"thumb_path", "t"}, {"video_path", ""}, {"oriPath", dir.filePath(QStringLiteral("same-name.mov"))}},
       DNMRMediaFileManager::getFilePathByFileName(sameName)},
      {"stored name not downloaded", {{"thumb_path", "t"}, {"video_path", "absent.mp4"}, {"oriPath", source}}, {}},
      {"neither", {{"thumb_path", "t"}, {"video_path", ""}, {"oriPath", ""}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IMMessageUIModelPtr row = vc->createVideoUIModel(message(6, true, c.payload), false);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->fileURL().toLocalFile(), c.file);
    // The row and its item must agree, or a tap on one would play something other than what the
    // other shows.
    EXPECT_EQ(items.video->fileURL, row->fileURL());
  }

  const QJsonObject payload{{"thumb_path", "t"},     {"video_path", video}, {"video_duration", 61},
                            {"video_size", 5000000}, {"image_width", 1280}, {"image_height", 720}};
  IMMessageUIModelPtr row = vc->createVideoUIModel(message(6, false, payload), true);
  ASSERT_TRUE(row);
  // Duration, file size and picture size are held twice, on the row and in the item's values, and
  // both are checked against the same payload.
  EXPECT_EQ(row->videoDuration, 61);
  EXPECT_EQ(row->fileSize, 5000000);
  EXPECT_EQ(row->imageSize, QSizeF(1280, 720));
  const imrowitems::VideoItemValues& v = *items.video;
  EXPECT_EQ(v.mediaInfo, payload);
  EXPECT_EQ(v.messageData, row->tag);
  EXPECT_EQ(v.messageDate, 1700000100);
  EXPECT_EQ(v.videoDuration, 61);
  EXPECT_EQ(v.fileSize, 5000000);
  EXPECT_EQ(v.imageSize, QSizeF(1280, 720));
  // The sender id is the login account's name even here, where the message came from the peer.
  EXPECT_EQ(v.senderId, accountName);
  EXPECT_FALSE(v.appliesMediaViewMaskAsOutgoing);
  EXPECT_FALSE(v.forwardDisplayString);
  EXPECT_TRUE(v.imageLoadDone);

  // As with photos, a payload without a thumbnail name gives no row, even with the video stored.
  EXPECT_FALSE(vc->createVideoUIModel(message(6, false, {{"video_path", video}}), false));
}

TEST_F(RowModelsMedia, ALateThumbnailSizeScrollsByWhoseNewRowItIs) {
  struct Case {
    const char* name;
    bool own;
    // True sends the message in alone, as a newly arrived one; false builds it as part of a page
    // of records.
    bool single;
    bool sizeChanged;
    // The arguments expected from one callback; an empty list means that no scroll check is made.
    QList<bool> scrolls;
  };
  const Case cases[] = {
      {"own new message: to the bottom whatever the position", true, true, true, {false}},
      {"received new message: only when at the bottom", false, true, true, {true}},
      {"own message of a loaded page", true, false, true, {true}},
      {"same size: nothing", true, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scrolls.clear();
    // Cleared so that the assertion below proves this case made both items, not the one before it.
    items.photo.reset();
    items.video.reset();
    const QJsonObject payload{{"thumb_path", "t.jpg"}, {"image_width", 10}, {"image_height", 10}};
    if (c.single) {
      vc->addDataSourceByNewChat(message(2, c.own, payload, std::nullopt));
      vc->addDataSourceByNewChat(message(6, c.own, payload, std::nullopt));
    } else {
      // Photo and video go through in one call, as a page would, so neither is treated as a new
      // message.
      vc->chatModelsToIMMessageUIModel({message(2, c.own, payload), message(6, c.own, payload)});
    }
    ASSERT_TRUE(items.photo && items.video);
    // The test plays the item's part and reports a loaded image. The flag decides, not the
    // picture: the same 20 by 20 image against a payload of 10 by 10 scrolls nothing in the last
    // case, where the flag is false.
    items.photo->imageLoadDone(QImage(20, 20, QImage::Format_RGB32), c.sizeChanged);
    EXPECT_EQ(scrolls, c.scrolls);
    // Emptied so that the video's callback is judged alone and not by what the photo's left
    // behind.
    scrolls.clear();
    items.video->imageLoadDone(QImage(20, 20, QImage::Format_RGB32), c.sizeChanged);
    EXPECT_EQ(scrolls, c.scrolls);
  }
  // The view gone: the callback does nothing.
  imrowitems::ImageLoadDone late = items.photo->imageLoadDone;
  view.reset();
  scrolls.clear();
  late(QImage(20, 20, QImage::Format_RGB32), true);
  EXPECT_TRUE(scrolls.isEmpty());
}

TEST_F(RowModelsMedia, GIFRowsWithTheirAddress) {
  IMMessageUIModelPtr row = vc->createGIFUIModel(
      message(7, true, {{"gif_url", "https://media.giphy.com/cat.gif"}, {"gif_width", 600.0}, {"gif_height", 150.5}}),
      false);
  ASSERT_TRUE(row);
  // A GIF row carries no item, so the address, size and display size are read from the row itself.
  EXPECT_FALSE(row->item);
  EXPECT_EQ(row->gifUrl, QUrl(QStringLiteral("https://media.giphy.com/cat.gif")));
  EXPECT_EQ(row->gifSize, QSizeF(600, 150.5));
  // The row keeps the full size of 600 by 150.5 but is shown at half of it, 300 by 75.25, which
  // keeps the proportions.
  EXPECT_EQ(row->getGIFDisplaySize(), QSizeF(300, 75.25));
  EXPECT_EQ(row->senderDisplayName, accountName);
  // No look-up service: the row waits at its placeholder size.
  IMMessageUIModelPtr waiting = vc->createGIFUIModel(message(7, false, {{"gif_key", "abc"}}), false);
  ASSERT_TRUE(waiting);
  EXPECT_TRUE(waiting->gifUrl.isEmpty());
  EXPECT_EQ(waiting->getGIFDisplaySize(), QSizeF(100, 100));
}

TEST_F(RowModelsMedia, AGIFAddressOffTheProvidersHostsIsLookedUpByItsKeyInstead) {
  imrowitems::Services s = items.services();
  QStringList asked;
  QUrl answer;
  // Answers before it returns and reads the answer by reference, so the loop can change what the
  // next look-up finds without installing the services again.
  s.gifForID = [&](const QString& id, std::function<void(const std::optional<imrowitems::GiphyGIF>&)> done) {
    asked << id;
    done(imrowitems::GiphyGIF{answer, 200, 100});
  };
  IMViewController::setRowItemServices(s);
  // Each address breaks the rule in its own way: a foreign host, plain http on the right host, the
  // right host's name used only as a user name before another host, a local file, and no address.
  for (const char* address : {"https://tracker.example/pixel.gif", "http://media.giphy.com/a.gif",
                              "https://media.giphy.com@evil.example/a.gif", "file:///home/me/.ssh/id_rsa", ""}) {
    asked.clear();
    // The look-up answers with an address that fails the rule too: the row stays empty.
    answer = QUrl(QStringLiteral("https://cdn.example/found.gif"));
    ChatPtr chat = stored(7, {{"gif_url", address}, {"gif_key", "k1"}}, 1700000800);
    IMMessageUIModelPtr row = vc->createGIFUIModel(chat, false);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->gifUrl.isEmpty()) << address;
    // The refused address leads to exactly one look-up, by the payload's key.
    EXPECT_EQ(asked, QStringList{"k1"}) << address;
    // The row is checked again after pending work has run, since a look-up's result may reach it
    // after the call returns.
    testsupport::drain();
    EXPECT_TRUE(row->gifUrl.isEmpty()) << address;
    // A refused answer is not saved either: the record keeps the address it came with.
    EXPECT_EQ(storedPayload(chat).value("gif_url").toString(), QString::fromLatin1(address));
  }
  // A good answer fills the row.
  answer = QUrl(QStringLiteral("https://i.giphy.com/found.gif"));
  IMMessageUIModelPtr row =
      vc->createGIFUIModel(stored(7, {{"gif_url", "https://x.example/a.gif"}, {"gif_key", "k2"}}, 1700000900), false);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !row->gifUrl.isEmpty(); }));
  EXPECT_EQ(row->gifUrl, answer);
}

TEST_F(RowModelsMedia, AGIFLookUpFillsTheRowAndTheRecordKeepsOnlyTheFourGIFKeys) {
  imrowitems::Services s = items.services();
  QStringList asked;
  bool fail = false;
  s.gifForID = [&](const QString& id, std::function<void(const std::optional<imrowitems::GiphyGIF>&)> done) {
    asked << id;
    // Read here and captured by value, so the background job does not touch a variable that the
    // test changes later.
    const bool failing = fail;
    // Answered on a background queue, as the service's session does.
    platform::DispatchQueue::global()->async([done, failing] {
      if (failing) {
        done(std::nullopt);
      } else {
        done(imrowitems::GiphyGIF{QUrl(QStringLiteral("https://media.giphy.com/found.gif")), 200, 112.5});
      }
    });
  };
  IMViewController::setRowItemServices(s);

  // Mixes a usable key, an address that will be refused, and keys that have nothing to do with
  // GIFs, to show which of them a repair may touch.
  const QJsonObject payload{{"gif_key", "xyz"},
                            {"quote", QJsonObject{{"qoute_global_id", 77}}},
                            {"forward_from", "peer"},
                            {"zip_password", "p"},
                            {"gif_url", "https://tracker.example/pixel.gif"}};
  ChatPtr chat = stored(7, payload, 1700000500);
  IMMessageUIModelPtr row = vc->createGIFUIModel(chat, true);
  ASSERT_TRUE(row);
  // The look-up is asked for while the row is being built; only its answer comes later.
  EXPECT_EQ(asked, QStringList{"xyz"});
  EXPECT_EQ(row->getGIFDisplaySize(), QSizeF(100, 100));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !row->gifUrl.isEmpty(); }));
  EXPECT_EQ(row->gifUrl, QUrl(QStringLiteral("https://media.giphy.com/found.gif")));
  EXPECT_EQ(row->gifSize, QSizeF(200, 112.5));
  // A received row: scrolls only when the table was at the bottom.
  EXPECT_EQ(scrolls, QList<bool>{true});
  // The found GIF's keys replace the announced ones; the quote and the other keys stay.
  QJsonObject expected = payload;
  expected.insert("gif_url", "https://media.giphy.com/found.gif");
  expected.insert("gif_width", 200);
  expected.insert("gif_height", 112.5);
  EXPECT_EQ(*chat->txtDict(), expected);
  ASSERT_TRUE(testsupport::spinUntil([&] { return storedPayload(chat) == expected; }));
  // The group and broadcast rows repair the same payload to the same text.
  std::optional<QString> shared;
  // Uses a bare row with no record behind it, and takes the repaired text through the callback
  // instead of saving it.
  imrowitems::applyGif(std::make_shared<IMMessageUIModel>(QString(), QString(), std::nullopt), payload,
                       [&](const QString& repaired) { shared = repaired; });
  ASSERT_TRUE(testsupport::spinUntil([&] { return shared.has_value(); }));
  // Compared as text, not as objects, so the order and format of the keys must match too.
  EXPECT_EQ(*shared, chat->text());

  // A failed look-up changes nothing and is asked again when the row is built again.
  fail = true;
  scrolls.clear();
  asked.clear();
  ChatPtr other = stored(7, {{"gif_key", "nope"}}, 1700000600);
  IMMessageUIModelPtr unfound = vc->createGIFUIModel(other, false);
  // Lets the failing answer arrive before the checks that nothing has changed.
  testsupport::drain();
  EXPECT_TRUE(unfound->gifUrl.isEmpty());
  EXPECT_TRUE(scrolls.isEmpty());
  EXPECT_EQ(storedPayload(other), (QJsonObject{{"gif_key", "nope"}}));
  vc->createGIFUIModel(other, false);
  // One look-up for each build: the failure is not remembered.
  EXPECT_EQ(asked, (QStringList{"nope", "nope"}));

  // The view gone before the answer: its record is not rewritten.
  fail = false;
  ChatPtr late = stored(7, {{"gif_key", "late"}}, 1700000700);
  vc->createGIFUIModel(late, false);
  view.reset();
  scrolls.clear();
  testsupport::drain();
  // Shows that the look-up was asked for, so the untouched record is due to the missing view and
  // not to a look-up that never started.
  EXPECT_EQ(asked.last(), QStringLiteral("late"));
  EXPECT_TRUE(scrolls.isEmpty());
  // Neither the record in hand nor the stored one may gain the found address.
  EXPECT_EQ(late->text(), json({{"gif_key", "late"}}));
  EXPECT_EQ(storedPayload(late), (QJsonObject{{"gif_key", "late"}}));
}

}  // namespace
