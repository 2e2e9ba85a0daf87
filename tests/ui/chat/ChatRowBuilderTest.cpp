// The row-building steps every chat view shares: a page into sorted rows without the rows already
// there, one new row in place of its old one, the thumbnail and expiry mark of a photo, and the
// sticker a payload names.
#include <gtest/gtest.h>

#include <QImage>

#include "ChatRoomTestSupport.h"
#include "MessageRows.h"
#include "SpecialRowsTestSupport.h"
#include "core/transfer/DNMRMediaFileManager.h"
#include "ui/chat/BaseMessageViewController.h"
#include "ui/chat/ChatRowBuilder.h"

namespace {

using specialrowstest::StandInItem;

// Exercises the steps that turn stored records into chat rows. Small helpers make a record, wrap
// it in a row tagged with it, and read the ids back, so an expected order can be written as a list
// of ids. The page and insert tests work on such rows; the photo and sticker tests pass JSON
// payloads and look at the values that come out. The fixture supplies a signed-in account and a
// view made on demand, and takes back the sticker services, which are shared state, after each
// test.
constexpr double kDay = 24 * 60 * 60;
constexpr double kNow = 1700000000;

// Without an id the record's chatId() stays empty, which is how the tests make records that have
// not been given one.
ChatPtr record(std::optional<qint64> id, double time) {
  auto r = messagerows::chat(3).sender(QStringLiteral("peer")).time(time).text(QStringLiteral("hi")).build();
  if (id) r->setID(*id);
  return r;
}

IMMessageUIModelPtr rowOf(const ChatPtr& r) {
  auto row = std::make_shared<IMMessageUIModel>(r->sender, r->sender, r->time, r->text());
  row->tag = r;
  return row;
}

// A row without a tag and a row whose record has no id both read as nullopt.
QList<std::optional<qint64>> idsOf(const QList<IMMessageUIModelPtr>& rows) {
  QList<std::optional<qint64>> ids;
  for (const IMMessageUIModelPtr& row : rows) ids.append(row->tag ? row->tag->chatId() : std::nullopt);
  return ids;
}

class ChatRowBuilderTest : public roomtest::ChatRoomTest {
 protected:
  // The view base the rows take their text colours from, made once the account is signed in.
  BaseMessageViewController& view() {
    if (!vc) {
      vc = std::make_unique<BaseMessageViewController>();
      vc->senderId = accountName;
    }
    return *vc;
  }
  void TearDown() override {
    // The view is released while the account it was made for is still set up, and the services are
    // emptied because a test's lambdas capture its local variables.
    vc.reset();
    imrowitems::setServices({});
    roomtest::ChatRoomTest::TearDown();
  }

 private:
  std::unique_ptr<BaseMessageViewController> vc;
};

TEST_F(ChatRowBuilderTest, APageLeavesOutShownAndRepeatedRecordsAndSortsTheRest) {
  const QList<IMMessageUIModelPtr> shown{rowOf(record(1, kNow))};
  const ChatPtr later = record(3, kNow + 2 * kDay);
  const ChatPtr earlier = record(2, kNow + kDay);
  const ChatPtr noRow = record(4, kNow + 3 * kDay);
  // Out of time order on purpose, with a record already shown, a null entry, record 3 repeated as
  // a separate object with the same id, and one whose builder gives no row.
  const QList<ChatPtr> page{later, record(1, kNow), nullptr, earlier, record(3, kNow + 2 * kDay), noRow};

  QList<std::optional<qint64>> built;
  const QList<IMMessageUIModelPtr> rows =
      chatrowbuild::rowsOfRecords(view(), shown, page, [&](const ChatPtr& r) -> IMMessageUIModelPtr {
        // Noted before the null return, so record 4 counts as built although it yields no row.
        built.append(r->chatId());
        if (r == noRow) return nullptr;
        IMMessageUIModelPtr row = rowOf(r);
        row->item = std::make_shared<StandInItem>();
        return row;
      });

  // The order 3, 2, 4 is the page's own: rows are built first and sorted by time afterwards.
  EXPECT_EQ(built, (QList<std::optional<qint64>>{3, 2, 4})) << "shown and repeated records are never built";
  ASSERT_EQ(idsOf(rows), (QList<std::optional<qint64>>{2, 3}));
  EXPECT_TRUE(rows[1]->showDateLabel) << "a later day shows its date";
  // The item got no colour from the builder above, so this one was set by rowsOfRecords from the
  // view.
  EXPECT_EQ(rows[0]->item->textColor(), view().getTextColorByMessage(*earlier));
}

TEST_F(ChatRowBuilderTest, RecordsWithoutIdCountAsOneRecord) {
  auto build = [](const ChatPtr& r) { return rowOf(r); };
  const QList<ChatPtr> page{record(std::nullopt, kNow), record(std::nullopt, kNow + 1), record(5, kNow + 2)};

  // The two records without an id count as repeats of each other, so the first is kept and the
  // second dropped.
  EXPECT_EQ(idsOf(chatrowbuild::rowsOfRecords(view(), {}, page, build)),
            (QList<std::optional<qint64>>{std::nullopt, 5}));
  const QList<IMMessageUIModelPtr> shownWithoutId{rowOf(record(std::nullopt, kNow - 1))};
  // A shown row without an id already stands for them all, so record 5 alone is left.
  EXPECT_EQ(idsOf(chatrowbuild::rowsOfRecords(view(), shownWithoutId, page, build)), (QList<std::optional<qint64>>{5}));
}

TEST_F(ChatRowBuilderTest, ANewRowTakesThePlaceOfItsOldOneAtItsSortedIndex) {
  QList<IMMessageUIModelPtr> rows{rowOf(record(1, kNow)), rowOf(record(2, kNow + 10)), rowOf(record(3, kNow + 20))};
  const IMMessageUIModelPtr moved = rowOf(record(1, kNow + 30));

  // The old row 1 has to go before the index is worked out: the rows left are at +10 and +20, so
  // +30 lands at index 2. Counting the old row would give 3.
  EXPECT_EQ(chatrowbuild::insertRow(rows, moved), 2);
  EXPECT_EQ(idsOf(rows), (QList<std::optional<qint64>>{2, 3, 1}));
  EXPECT_EQ(rows[2], moved);

  const IMMessageUIModelPtr fresh = rowOf(record(9, kNow + 15));
  // No row has id 9, so nothing is removed; +15 falls between +10 and +20, at index 1.
  EXPECT_EQ(chatrowbuild::insertRow(rows, fresh), 1);
  EXPECT_EQ(idsOf(rows), (QList<std::optional<qint64>>{2, 9, 3, 1}));
}

TEST_F(ChatRowBuilderTest, APhotoThumbnailAndItsExpiryMark) {
  const QString cachedThumb = QStringLiteral("thumb-cached.jpg");
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  DNMRMediaFileManager::instance().storeImage(picture, cachedThumb);

  // Static, so the clock lambda below can count its calls without a capture.
  static int clockReads = 0;
  struct Case {
    const char* name;
    bool expired;
    bool cached;
    double ageDays;
    bool forwarded;
    int maskType;
    bool cleared;
  };
  // The age limit lies between the last two marked ages: at exactly 30 days the mark is cleared,
  // at 31 it stands and sets mask 2, or 3 for a forwarded photo. A cached thumbnail settles the
  // matter at any age.
  const Case cases[] = {
      {"no mark, no thumbnail", false, false, 100, false, 0, false},
      {"marked but the thumbnail is in memory", true, true, 100, false, 0, false},
      {"marked and old", true, false, 31, false, 2, false},
      {"marked, old and forwarded", true, false, 40, true, 3, false},
      {"marked too early", true, false, 30, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject payload{{"thumb_path", c.cached ? cachedThumb : QStringLiteral("thumb-missing.jpg")}};
    if (c.expired) payload.insert(QStringLiteral("expired"), 1);
    // The age becomes a send time before the fixed kNow; 31 days is 31 * 86400 seconds earlier.
    const ChatPtr photo = record(7, kNow - c.ageDays * kDay);
    chatrowbuild::ItemLook look;
    if (c.forwarded) {
      RichTextRun run;
      run.text = QStringLiteral("from carol");
      look.forwardLine = RichText();
      look.forwardLine->runs.append(run);
    }
    imrowitems::PhotoItemValues values = chatrowbuild::photoValues(photo, payload, look, {});
    clockReads = 0;
    // Fills the image and mask into values in place, and returns a payload only when the mark has
    // to be taken off.
    const std::optional<QJsonObject> cleared = chatrowbuild::findThumbnail(values, payload, [] {
      ++clockReads;
      return kNow;
    });

    EXPECT_EQ(values.maskType, c.maskType);
    EXPECT_EQ(values.image.isNull(), !c.cached);
    EXPECT_EQ(clockReads, c.expired && !c.cached ? 1 : 0) << "the clock is read only for a mark to judge";
    ASSERT_EQ(cleared.has_value(), c.cleared);
    if (cleared) {
      // The whole payload comes back with just expired set to 0, so the other keys must survive
      // the change.
      QJsonObject expected = payload;
      expected.insert(QStringLiteral("expired"), 0);
      EXPECT_EQ(*cleared, expected);
    }
  }
}

TEST_F(ChatRowBuilderTest, TheStickerAPayloadNames) {
  // Either id missing means no sticker at all, not one with a blank half.
  EXPECT_FALSE(chatrowbuild::stickerOf({{"productId", 5}}));
  EXPECT_FALSE(chatrowbuild::stickerOf({{"stickerId", "a"}}));

  // No sticker services: the ids only, under the placeholder name.
  std::optional<imrowitems::RowSticker> plain = chatrowbuild::stickerOf({{"productId", 5}, {"stickerId", 12}});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->name, QStringLiteral("temp"));
  EXPECT_EQ(plain->stickerSetID, 5);
  // The payload gave the number 12; the id is kept as text.
  EXPECT_EQ(plain->stickerID, QStringLiteral("12"));

  QStringList asked;
  imrowitems::Services s;
  // Owns set 5 alone, and logs each question so the test can see that set 8 was looked up too.
  s.getStickerByStickerSetID = [&](const QString& set, const QString& id) -> std::optional<imrowitems::RowSticker> {
    asked << set + QLatin1Char('/') + id;
    if (set != QStringLiteral("5")) return std::nullopt;
    return imrowitems::RowSticker{QStringLiteral("owned"), 5, id, QUrl(QStringLiteral("https://s/1")), {}};
  };
  // Its own URL tells a sticker made here from one that was found.
  s.newSticker = [](const QString& name, qint64 set, const QString& id) {
    return imrowitems::RowSticker{name, set, id, QUrl(QStringLiteral("https://s/new")), {}};
  };
  imrowitems::setServices(s);

  // The set id is text here and a number in the next call; both reach the look-up as text.
  const std::optional<imrowitems::RowSticker> owned = chatrowbuild::stickerOf({{"productId", "5"}, {"stickerId", "x"}});
  ASSERT_TRUE(owned);
  EXPECT_EQ(owned->name, QStringLiteral("owned"));
  const std::optional<imrowitems::RowSticker> lacking = chatrowbuild::stickerOf({{"productId", 8}, {"stickerId", "y"}});
  ASSERT_TRUE(lacking);
  EXPECT_EQ(lacking->name, QStringLiteral("temp"));
  EXPECT_EQ(lacking->URL, QUrl(QStringLiteral("https://s/new")));
  // "8/y" proves the look-up is tried first, and newSticker steps in after it finds nothing.
  EXPECT_EQ(asked, (QStringList{"5/x", "8/y"}));

  IMMessageUIModel row(QStringLiteral("peer"), QStringLiteral("peer"), kNow);
  chatrowbuild::takeSticker(row, *owned);
  EXPECT_EQ(row.stickerUrl, owned->URL);
}

}  // namespace
