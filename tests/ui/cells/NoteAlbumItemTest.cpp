// The album post notice: the event's fields and checked cover ids, sizes, one cover request per
// item whose late answer is applied only while the item lives, clicks handed to the chat view,
// and renderings.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QThread>
#include <thread>

#include "KanbanItemsTestSupport.h"
#include "TestSupport.h"
#include "ui/cells/IMMessageNoteAlbumAddItem.h"
#include "ui/cells/NoteMessageFields.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StyleUtil.h"

using namespace kanbantest;
using cells::NoteMessageFields;

namespace {

// Decrypts "enc:<json>" payloads, as the posts work would its own.
struct Decrypter {
  // The decrypter is a static registration, so it must be in place before a payload is read. A
  // payload without the "enc:" prefix gives nullopt, which the size test uses for an unreadable
  // name; the second argument is ignored.
  Decrypter() {
    NoteMessageFields::setPayloadDecrypter([](const QString& payload, const QString&) -> std::optional<QJsonObject> {
      if (!payload.startsWith(QStringLiteral("enc:"))) return std::nullopt;
      // mid(4) drops the four characters of "enc:". If the rest is not JSON, the result is an
      // empty object, not nullopt.
      return QJsonDocument::fromJson(payload.mid(4).toUtf8()).object();
    });
  }
  // An empty function takes the registration back, so that later tests do not decrypt with this
  // one.
  ~Decrypter() { NoteMessageFields::setPayloadDecrypter({}); }
};

QString encrypted(const QString& name, const QString& zip = QStringLiteral("pw")) {
  return QStringLiteral("enc:") +
         celltest::json({{QStringLiteral("msg"), name}, {QStringLiteral("zip_password"), zip}});
}

// The file object carries no password, so one found in a cover request must have come from the
// payload. The creator id is a QJsonValue so that tests can pass text, fractions, negatives or
// null.
QJsonObject albumEvent(const QString& name, const QJsonValue& creatorId = 42,
                       const QString& objectId = QStringLiteral("cover_01-A")) {
  return {{QStringLiteral("noteId"), 9001},
          {QStringLiteral("roomId"), QStringLiteral("room1")},
          {QStringLiteral("payload"), encrypted(name)},
          {QStringLiteral("file"), QJsonObject{{QStringLiteral("objectId"), objectId},
                                               {QStringLiteral("creatorId"), creatorId},
                                               {QStringLiteral("filename"), QStringLiteral("a.jpg")},
                                               {QStringLiteral("size"), 1234}}}};
}

QByteArray pngBytes(QColor top, QColor bottom, QSize size = QSize(320, 200)) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, size.height());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(image.rect(), g);
  p.setPen(QPen(Qt::white, 6));
  p.drawEllipse(QPoint(size.width() * 3 / 4, size.height() / 3), 24, 24);
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The cover download of the items: records requests and answers them when told, from another
// thread, as the servicer does.
struct Downloads {
  // Keeps the callback unanswered, so a test can look at the loading state, answer late, or answer
  // after the item is gone.
  struct Request {
    NoteMessageFields::CoverRequest request;
    IMMessageNoteAlbumAddItem::CoverDone done;
  };
  // The registered function captures its own reference to this log and not the address of the
  // Downloads object, so the log stays valid for as long as either holds it.
  std::shared_ptr<std::vector<Request>> requests = std::make_shared<std::vector<Request>>();
  Downloads() {
    auto log = requests;
    IMMessageNoteAlbumAddItem::setCoverDownload(
        [log](const NoteMessageFields::CoverRequest& r, IMMessageNoteAlbumAddItem::CoverDone done) {
          log->push_back({r, std::move(done)});
        });
  }
  ~Downloads() { IMMessageNoteAlbumAddItem::setCoverDownload({}); }
  // Joins the thread, so the callback has returned when this does. What the item does with the
  // data may still wait in the event loop, which is why callers spin or drain afterwards. An empty
  // optional stands for a failed download, and at() throws for an index with no request.
  void answer(size_t i, const std::optional<QByteArray>& data) {
    auto done = requests->at(i).done;
    std::thread([done, data] { done(data); }).join();
  }
};

// Only sets the item up: the cover is asked for by mediaView(), so a test can still change the
// event's fields between the two.
std::shared_ptr<IMMessageNoteAlbumAddItem> albumItem(const QJsonObject& event, bool outgoing,
                                                     const QString& heading = celltest::tr("Post an album")) {
  auto item = std::make_shared<IMMessageNoteAlbumAddItem>();
  item->setNoteMessageInfo(event);
  item->topText = heading;
  item->appliesMediaViewMaskAsOutgoing = outgoing;
  item->setTextColor(outgoing ? QColor(Qt::white) : StyleUtil::colorWithHex(QStringLiteral("03071A")));
  return item;
}

// Both members register on construction and clear on destruction, so each test of this fixture has
// a decrypter and starts with an empty request log.
class NoteAlbumItemTest : public celltest::CellTest {
 protected:
  Decrypter decrypter;
  Downloads downloads;
};

TEST_F(NoteAlbumItemTest, ReadsTheEventAndChecksTheCoverIds) {
  auto fields = NoteMessageFields::fromJSON(albumEvent(QStringLiteral("Summer")));
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->noteID, 9001);
  EXPECT_EQ(fields->getPayloadContent(), QStringLiteral("Summer"));
  ASSERT_TRUE(fields->file);
  EXPECT_EQ(fields->file->zipPassword, QStringLiteral("pw")) << "from the decrypted payload";
  auto request = fields->coverRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->creatorId, QStringLiteral("42"));
  EXPECT_EQ(request->objectId, QStringLiteral("cover_01-A"));
  EXPECT_EQ(request->zipPassword, QStringLiteral("pw"));

  // Only without "file" is "public_file" read, in its own key form with its own password.
  QJsonObject shared{
      {QStringLiteral("public_file"), QJsonObject{{QStringLiteral("object_id"), QStringLiteral("pub1")},
                                                  {QStringLiteral("creator_id"), QStringLiteral("77")},
                                                  {QStringLiteral("zip_password"), QStringLiteral("zz")}}}};
  auto publicRequest = NoteMessageFields::fromJSON(shared)->coverRequest();
  ASSERT_TRUE(publicRequest);
  EXPECT_EQ(publicRequest->creatorId, QStringLiteral("77"));
  EXPECT_EQ(publicRequest->zipPassword, QStringLiteral("zz"));
  QJsonObject both = albumEvent(QStringLiteral("x"));
  both.insert(QStringLiteral("public_file"), shared.value(QStringLiteral("public_file")));
  EXPECT_EQ(NoteMessageFields::fromJSON(both)->coverRequest()->objectId, QStringLiteral("cover_01-A"));

  struct Case {
    QJsonValue creator;
    QString object;
  };
  // One half of each pair is acceptable, so the other half must cause the refusal. The creator ids
  // have a letter, a path, a minus sign, a fraction or null; the object ids have slashes, a
  // question mark, non-ASCII letters or nothing. The fields are still read in each case, and just
  // the request is withheld.
  const QList<Case> refused = {{QStringLiteral("12a"), QStringLiteral("ok")},
                               {QStringLiteral("../1"), QStringLiteral("ok")},
                               {-5, QStringLiteral("ok")},
                               {1.5, QStringLiteral("ok")},
                               {QJsonValue(), QStringLiteral("ok")},
                               {42, QStringLiteral("../../etc/passwd")},
                               {42, QStringLiteral("a/b")},
                               {42, QStringLiteral("a?b=1")},
                               {42, QStringLiteral("")},
                               {42, QStringLiteral("ünï")}};
  for (const Case& c : refused) {
    EXPECT_FALSE(NoteMessageFields::fromJSON(albumEvent(QStringLiteral("x"), c.creator, c.object))->coverRequest())
        << c.creator.toVariant().toString().toStdString() << " " << c.object.toStdString();
  }
  EXPECT_FALSE(NoteMessageFields::fromJSON(QJsonObject()));
}

TEST_F(NoteAlbumItemTest, SizesFollowTheAlbumNameUpToTwoBoldLines) {
  QJsonObject unreadable = albumEvent(QStringLiteral("x"));
  // This text lacks the "enc:" prefix, so the decrypter gives nothing and the name is empty, which
  // leaves the item at its base height.
  unreadable.insert(QStringLiteral("payload"), QStringLiteral("garbage"));
  auto empty = albumItem(unreadable, false);
  EXPECT_EQ(empty->getPayloadContent(), QStringLiteral(""));
  EXPECT_EQ(empty->mediaViewDisplaySize(), QSizeF(240, 239));
  ASSERT_TRUE(empty->mediaView());
  // The cover starts at 16 + 17 + 8 + 8 = 49 and is 190 high, so it ends at 239, the height of an
  // item with an empty name. The height of a name is added to that, as the long one below shows.
  EXPECT_EQ(empty->parts()->coverImageView, QRectF(0, 16 + 17 + 8 + 8, 240, 190)) << "16 below the heading";

  const QFont bold = DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(14, true));
  const double line = StyleUtil::fontLineHeight(bold);
  auto one = albumItem(albumEvent(QStringLiteral("Summer")), false);
  auto longer =
      albumItem(albumEvent(QStringLiteral("Our long weekend trip to the mountains and the lakes ").repeated(5)), false);
  const double p1 = one->getPayloadContentRect().height();
  const double p2 = longer->getPayloadContentRect().height();
  EXPECT_GT(p1, 0);
  EXPECT_LE(p1, line);
  EXPECT_GT(p2, line);
  EXPECT_LE(p2, 2 * line) << "cut at two lines";
  EXPECT_NEAR(one->getPayloadContentRect().width(),
              std::ceil(QFontMetricsF(bold).horizontalAdvance(QStringLiteral("Summer"))), 1.0)
      << "measured in the bold font it is drawn in";
  EXPECT_EQ(longer->mediaViewDisplaySize(), QSizeF(240, p2 + 239));

  // The log may already hold requests from the item built above, so the check is that the count
  // does not grow.
  const size_t asked = downloads.requests->size();
  IMMessageNoteAlbumAddItem none;
  EXPECT_EQ(none.mediaView(), nullptr);
  EXPECT_EQ(none.mediaViewDisplaySize(), QSizeF(240, 239));
  EXPECT_EQ(downloads.requests->size(), asked) << "no event, no download";
}

TEST_F(NoteAlbumItemTest, OneCoverRequestPerItemAppliedOnlyWhileItLives) {
  auto item = albumItem(albumEvent(QStringLiteral("Summer")), false);
  int repaints = 0;
  // Connected before the view is built, so the count of one further down also shows that the build
  // itself asks for no repaint.
  QObject::connect(item.get(), &IMMessageItem::needsDisplay, [&] { ++repaints; });
  EXPECT_TRUE(downloads.requests->empty()) << "nothing is fetched before the bubble is built";
  MessageItemView* view = item->mediaView();
  ASSERT_TRUE(view);
  // Clearing the cached views neither replaces this item's view nor leads to a second request,
  // although the first is still unanswered.
  item->clearCachedMediaViews();
  EXPECT_EQ(item->mediaView(), view);
  item->mediaView();
  ASSERT_EQ(downloads.requests->size(), 1u) << "one request, whatever the number of builds asked";
  EXPECT_EQ(downloads.requests->at(0).request.objectId, QStringLiteral("cover_01-A"));
  EXPECT_TRUE(item->isLoadingCover());
  downloads.answer(0, pngBytes(Qt::darkCyan, Qt::darkBlue));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !item->coverImage().isNull(); }));
  EXPECT_EQ(repaints, 1);
  EXPECT_FALSE(item->isLoadingCover());
  EXPECT_EQ(downloads.requests->size(), 1u);

  // Failures and bytes that are not a picture leave the cover empty.
  for (const std::optional<QByteArray>& answer :
       {std::optional<QByteArray>(), std::optional<QByteArray>("not an image")}) {
    auto failed = albumItem(albumEvent(QStringLiteral("x")), true);
    failed->mediaView();
    downloads.answer(downloads.requests->size() - 1, answer);
    // A failure changes no picture that the test could wait for, so it lets the queued events run
    // before looking.
    ASSERT_TRUE(testsupport::drain());
    EXPECT_TRUE(failed->coverImage().isNull());
    EXPECT_FALSE(failed->isLoadingCover());
  }

  // The chat was closed before the answer came.
  auto gone = albumItem(albumEvent(QStringLiteral("x")), false);
  gone->mediaView();
  const size_t last = downloads.requests->size() - 1;
  // This drops the test's reference while the log still holds the callback, so the callback must
  // not rely on the item being alive. Work that the late answer queues gets its chance to run in
  // the drain.
  gone.reset();
  downloads.answer(last, pngBytes(Qt::red, Qt::yellow));
  EXPECT_TRUE(testsupport::drain());
}

TEST_F(NoteAlbumItemTest, AReadyCoverIsShownWithoutADownloadAndBadIdsFetchNothing) {
  auto item = albumItem(albumEvent(QStringLiteral("Summer")), false);
  QImage ready(10, 10, QImage::Format_RGB32);
  ready.fill(Qt::green);
  // Set before mediaView(), which is where the item decides whether to download.
  item->noteMessageInfo->coverImage = ready;
  item->mediaView();
  EXPECT_EQ(item->coverImage(), ready);
  auto bad = albumItem(albumEvent(QStringLiteral("Summer"), 42, QStringLiteral("../x")), false);
  bad->mediaView();
  // Covers both items: the first had its picture, and the object id "../x" of the second yields no
  // cover request, so that item does not stay loading either.
  EXPECT_TRUE(downloads.requests->empty());
  EXPECT_FALSE(bad->isLoadingCover());
}

TEST_F(NoteAlbumItemTest, ClicksGoToTheChatViewThroughTheCell) {
  RowStrip strip(host, delegate);
  auto item = albumItem(albumEvent(QStringLiteral("Summer")), false);
  IMTableCellView* cell = strip.add(710, item, false);
  ASSERT_TRUE(cell->customView);
  click(*cell, cell->customView->frame.center());
  EXPECT_EQ(delegate.calls.count(QStringLiteral("clickCustom")), 1)
      << delegate.calls.join(QLatin1Char(',')).toStdString();
}

TEST_F(NoteAlbumItemTest, RowsWithCoverLoadingWithoutCoverAndLongNames) {
  RowStrip strip(host, delegate);
  const QString added = celltest::tr("Add photo to album");
  for (bool outgoing : {false, true}) {
    auto withCover = albumItem(albumEvent(QStringLiteral("Summer 2024")), outgoing);
    strip.add(710, withCover, outgoing);
    // The row just added made the newest request, so it must be answered before another row is
    // added. The next row's request is left unanswered, which keeps that row loading in the
    // picture.
    downloads.answer(
        downloads.requests->size() - 1,
        pngBytes(outgoing ? QColor(0xF5, 0x9E, 0x0B) : QColor(0x38, 0xBD, 0xF8), QColor(0x1E, 0x3A, 0x8A)));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !withCover->coverImage().isNull(); }));
    strip.add(711, albumItem(albumEvent(QStringLiteral("Loading… 加载中")), outgoing, added), outgoing);
    QJsonObject noCover = albumEvent(QStringLiteral("رحلة الصيف 🏖️"));
    noCover.remove(QStringLiteral("file"));
    strip.add(711, albumItem(noCover, outgoing, added), outgoing);
    strip.add(710,
              albumItem(albumEvent(QStringLiteral("Family reunion at grandmother's farmhouse with all the cousins "
                                                  "and their very many dogs")),
                        outgoing),
              outgoing);
  }
  // The rows are painted here, after both directions are added, so the loop has to wait for each
  // cover before it goes on.
  EXPECT_FALSE(strip.save(QStringLiteral("note-album-rows")).isEmpty());
}

// Until the post work registers the cover download, no cover is asked for and none shows; the
// download through the post servicer is the application wiring's test.
TEST(NoteAlbumCoverDownloadTest, WithoutARegisteredDownloadTheCoverStaysEmpty) {
  // This test stands outside the fixture, so no Downloads object registers itself; the call clears
  // whatever is registered at this point.
  IMMessageNoteAlbumAddItem::setCoverDownload({});
  auto item = albumItem(albumEvent(QStringLiteral("x")), false);
  ASSERT_TRUE(item->mediaView());
  testsupport::drain();
  // The view is built all the same, and the item does not stay loading for an answer that cannot
  // come.
  EXPECT_FALSE(item->isLoadingCover());
  EXPECT_TRUE(item->coverImage().isNull());
}

}  // namespace
