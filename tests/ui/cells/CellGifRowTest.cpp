// The GIF row: only the GIF provider's media hosts are fetched, the picture comes from the shared
// cache when it is there, a late picture shows only while the cell still shows its address, and
// a shown GIF asks for frames; with renderings.
#include "CellTestSupport.h"
#include "MediaRowStrip.h"
#include "TestPictures.h"
#include "ui/cells/GifAddress.h"
#include "ui/cells/RowPictures.h"

using namespace celltest;
using cells::CellKind;

namespace {

// Holds the fetches the cells make until the test answers them.
struct FetchLog {
  // Each entry pairs an address with the callback waiting for its bytes, so a test decides when a
  // fetch ends and in which order several of them end.
  struct Pending {
    QUrl url;
    cells::rowpictures::BytesDone done;
  };
  QList<Pending> pending;
  QStringList urls() const {
    QStringList out;
    for (const Pending& p : pending) out << p.url.toString();
    return out;
  }
  // The entry is copied before its callback runs, because a callback that starts another fetch
  // appends to the list and could move the entries. Answering removes nothing: indexes stay fixed,
  // and the list size counts the fetches made so far rather than those still open.
  void answer(int index, const QByteArray& bytes) {
    Pending p = pending.at(index);
    p.done(bytes);
  }
};

// The test GIFs are asked for with one colour per frame, so the middle pixel tells which GIF or
// frame is shown without depending on scaled edges.
QColor centre(const QImage& image) {
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

class CellGifRowTest : public CellTest {
 protected:
  // The cache is shared by the whole process, so a picture left by an earlier test could answer a
  // binding here and no fetch would be logged. It is emptied before the hook starts recording.
  void SetUp() override {
    CellTest::SetUp();
    cells::AnimatedPictureCache::shared().clear();
    cells::rowpictures::setRemoteFetchForTesting([this](const QUrl& url, cells::rowpictures::BytesDone done) {
      fetches.pending.append({url, std::move(done)});
    });
  }
  // The hook's lambda holds a pointer to this fixture, so it must be replaced before the fixture
  // is destroyed. Clearing the cache afterwards keeps these pictures out of later tests.
  void TearDown() override {
    cells::rowpictures::setRemoteFetchForTesting({});
    cells::AnimatedPictureCache::shared().clear();
    CellTest::TearDown();
  }
  // The row is a type 7 record, and its direction comes from the sender: kLogin makes it outgoing,
  // another name incoming. An empty address is passed on unchanged, which gives the row without an
  // address.
  IMMessageUIModelPtr gifRow(const QString& sender, const QUrl& url, QSizeF size = QSizeF(200, 150)) {
    auto m = model(record<Chat>(7, sender), QStringLiteral("Ann"));
    m->gifUrl = url;
    m->gifSize = size;
    m->isOutgoing = sender == kLogin;
    return m;
  }
  // Two frames of 20 by 15 in the given order. Passing the same colour twice gives a GIF whose
  // centre does not depend on which frame is showing, which suits the tests that tell two GIFs
  // apart.
  static QByteArray gif(const QColor& first, const QColor& second) {
    return testpictures::makeGif(20, 15, {first, second}, 10);
  }
  FetchLog fetches;
};

TEST_F(CellGifRowTest, OnlyTheProvidersMediaHostsOverHttpsPass) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://media.giphy.com/media/abc/200.gif", true},
      {"https://i.giphy.com/abc.gif", true},
      {"https://media0.giphy.com/media/abc/200.gif", true},
      {"https://media4.giphy.com/media/abc/200.gif", true},
      {"https://MEDIA2.GIPHY.COM/media/abc/200.gif", true},
      {"https://media.giphy.com:443/a.gif", true},
      {"https://media5.giphy.com/a.gif", false},
      {"http://media.giphy.com/a.gif", false},
      {"https://giphy.com/a.gif", false},
      {"https://media.giphy.com.example.net/a.gif", false},
      {"https://evil.example/media.giphy.com/a.gif", false},
      {"https://media.giphy.com@evil.example/a.gif", false},
      {"https://user:pw@media.giphy.com/a.gif", false},
      {"https://media.giphy.com:8443/a.gif", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cells::isAllowedGifAddress(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST_F(CellGifRowTest, LoadsOnceThenServesFromTheCacheAndAsksForFrames) {
  const QUrl url(QStringLiteral("https://media1.giphy.com/media/x/200.gif"));
  auto cell = makeCell(CellKind::ImageIncoming);
  cell->setData(gifRow(QStringLiteral("ann"), url), 1, {});
  EXPECT_EQ(cell->gifReloadKey, url.toString());
  // This is an assertion rather than an expectation because answer(0) below needs the entry to
  // exist.
  ASSERT_EQ(fetches.urls(), QStringList{url.toString()});
  // Until the bytes come the cell is bound and knows its address, but holds no animation.
  EXPECT_FALSE(cell->thumbImageView->animation);
  // The count is taken after binding, so the rise checked below belongs to the arrival of the GIF
  // and not to the binding.
  const int framesBefore = host.frameRequests;
  fetches.answer(0, gif(Qt::red, Qt::blue));
  // Draining between the answer and the checks leaves the cell free to take the picture in a later
  // event instead of inside the callback.
  testsupport::drain();
  ASSERT_TRUE(cell->thumbImageView->animation);
  EXPECT_TRUE(cell->thumbImageView->animates);
  // Red is the first frame, so a newly arrived GIF starts at its beginning.
  EXPECT_EQ(centre(cell->thumbImageView->image), QColor(Qt::red));
  EXPECT_TRUE(cell->needsFrames());
  EXPECT_GT(host.frameRequests, framesBefore);
  EXPECT_EQ(cells::AnimatedPictureCache::shared().count(), 1);

  // Scrolled back (a new binding, another cell): no second read.
  auto other = makeCell(CellKind::ImageOutgoing);
  other->setData(gifRow(kLogin, url), 2, {});
  // The answered fetch is still in the log, so a size of 1 means that the second cell asked for
  // nothing.
  EXPECT_EQ(fetches.pending.size(), 1);
  EXPECT_EQ(other->thumbImageView->animation, cell->thumbImageView->animation);

  // Reuse forgets the GIF: nothing moves any more.
  cell->prepareForReuse();
  EXPECT_TRUE(cell->gifReloadKey.isEmpty());
  EXPECT_FALSE(cell->thumbImageView->animation);
  EXPECT_FALSE(cell->needsFrames());
}

TEST_F(CellGifRowTest, ARowReboundBeforeItsGifArrivedShowsOnlyTheSecond) {
  const QUrl first(QStringLiteral("https://media.giphy.com/first.gif"));
  const QUrl second(QStringLiteral("https://media.giphy.com/second.gif"));
  auto cell = makeCell(CellKind::ImageIncoming);
  cell->setData(gifRow(QStringLiteral("ann"), first), 1, {});
  cell->prepareForReuse();
  cell->setData(gifRow(QStringLiteral("ann"), second), 1, {});
  // Reuse does not withdraw the first fetch. Both callbacks stay alive, which makes the reversed
  // order of arrival below possible.
  ASSERT_EQ(fetches.pending.size(), 2);
  // The second arrives first, then the late first one.
  fetches.answer(1, gif(Qt::green, Qt::green));
  testsupport::drain();
  // The red bytes are a valid GIF for an address the cell has left. If the callback did not
  // compare addresses, the centre would turn from green to red here.
  fetches.answer(0, gif(Qt::red, Qt::red));
  testsupport::drain();
  ASSERT_TRUE(cell->thumbImageView->animation);
  EXPECT_EQ(centre(cell->thumbImageView->image), QColor(Qt::green));
  // The stale one is not kept either.
  EXPECT_TRUE(cells::AnimatedPictureCache::shared().objectForKey(second.toString()));
  EXPECT_FALSE(cells::AnimatedPictureCache::shared().objectForKey(first.toString()));
}

// The first four cases stop before a fetch, the last one after it. In each of them the picture
// view stays in place and the failure shows as an absent picture.
TEST_F(CellGifRowTest, RefusedMissingAndBrokenAddressesLeaveAnEmptyVisiblePicture) {
  struct Case {
    const char* what;
    QUrl url;
    QSizeF size;
  };
  const Case cases[] = {
      {"no address", QUrl(), QSizeF(100, 100)},
      {"another host", QUrl(QStringLiteral("https://tracker.example/pixel.gif")), QSizeF(200, 150)},
      {"plain http", QUrl(QStringLiteral("http://media.giphy.com/a.gif")), QSizeF(200, 150)},
      {"a local file", QUrl::fromLocalFile(QStringLiteral("/etc/hostname")), QSizeF(200, 150)},
  };
  for (const Case& c : cases) {
    auto cell = makeCell(CellKind::ImageIncoming);
    auto m = gifRow(QStringLiteral("ann"), c.url);
    cell->setData(m, 1, {});
    testsupport::drain();
    // The log is shared by the whole loop, so an empty list also says that the earlier cases
    // fetched nothing.
    EXPECT_TRUE(fetches.pending.isEmpty()) << c.what;
    EXPECT_FALSE(cell->thumbImageView->hidden) << c.what;
    EXPECT_TRUE(cell->thumbImageView->image.isNull()) << c.what;
    EXPECT_TRUE(cell->imageHolderProgress->hidden) << c.what;
    EXPECT_TRUE(cell->thumbMaskView->hidden) << c.what;
    // The picture area takes its size from the model, not from loaded bytes, so a refused address
    // still reserves the same room in the row.
    EXPECT_EQ(QSizeF(*cell->thumbImageViewWidthConstraint, *cell->thumbImageViewHeightConstraint),
              m->getGIFDisplaySize())
        << c.what;
  }
  // Bytes that make no picture leave it empty too.
  auto cell = makeCell(CellKind::ImageIncoming);
  // This host passes the address check, so the request does go out and the failure comes from
  // decoding the answer.
  cell->setData(gifRow(QStringLiteral("ann"), QUrl(QStringLiteral("https://i.giphy.com/broken.gif"))), 1, {});
  ASSERT_EQ(fetches.pending.size(), 1);
  fetches.answer(0, QByteArray("<html>not a gif</html>"));
  testsupport::drain();
  EXPECT_FALSE(cell->thumbImageView->animation);
  // A failed decode leaves no entry behind, so the address is not remembered as a picture.
  EXPECT_EQ(cells::AnimatedPictureCache::shared().count(), 0);
}

TEST_F(CellGifRowTest, TheCacheStaysWithinItsBudget) {
  cells::AnimatedPictureCache& cache = cells::AnimatedPictureCache::shared();
  auto picture = foundation::AnimatedPicture::fromData(gif(Qt::red, Qt::blue));
  ASSERT_TRUE(picture);
  // At a quarter of the budget each, four entries fit at most. The cost is passed in by hand, so a
  // tiny GIF can stand for a large one.
  const qint64 big = cells::AnimatedPictureCache::kMaxCost / 4;
  for (int i = 0; i < 10; ++i) cache.setObject(picture, QStringLiteral("k%1").arg(i), big);
  // totalCost() counts in units of 1024 while kMaxCost is in single units, hence the
  // multiplication before comparing.
  EXPECT_LE(cache.totalCost() * 1024, cells::AnimatedPictureCache::kMaxCost);
  // Ten entries go in, k0 to k9. The check is an upper bound and not exactly four, so rounding of
  // the costs cannot fail it.
  EXPECT_LE(cache.count(), 4);
  // The most recent ones stay.
  EXPECT_TRUE(cache.objectForKey(QStringLiteral("k9")));
  EXPECT_FALSE(cache.objectForKey(QStringLiteral("k0")));
}

// Each direction gets three rows: one whose GIF arrives, one whose fetch is left unanswered, and
// one without an address.
TEST_F(CellGifRowTest, RendersGifRows) {
  mediarows::RowStrip strip;
  const QUrl loaded(QStringLiteral("https://media.giphy.com/media/loaded/200.gif"));
  const CellRoomInfo peer = roomWith(contact(3, QStringLiteral("ann"), QStringLiteral("Ann Lee")));
  for (bool own : {false, true}) {
    const QString sender = own ? kLogin : QStringLiteral("ann");
    const CellKind kind = own ? CellKind::ImageOutgoing : CellKind::ImageIncoming;
    const CellRoomInfo room = own ? CellRoomInfo{} : peer;
    strip.add(host, delegate, kind, gifRow(sender, loaded, QSizeF(240, 160)), room);
    strip.add(host, delegate, kind,
              gifRow(sender, QUrl(QStringLiteral("https://media.giphy.com/media/loading/200.gif"))), room);
    strip.add(host, delegate, kind, gifRow(sender, QUrl()), room);
  }
  // Both directions ask for the same address, so every pending entry with that address is
  // answered, whether there are one or two. The loop uses an index and reads the size again each
  // turn, so it stays valid if an answer adds an entry.
  for (int i = 0; i < fetches.pending.size(); ++i)
    if (fetches.pending[i].url == loaded)
      fetches.answer(i, testpictures::makeGif(48, 32, {QColor(0x7B, 0x4D, 0xFF), QColor(0xFF, 0xB3, 0x00)}, 10));
  testsupport::drain();
  // The check is that an image was produced. Its pixels are not compared with a stored one.
  EXPECT_FALSE(strip.save(QStringLiteral("GifRows_states")).isNull());
}

}  // namespace
