// The Me rows' pictures: stored thumbnails asked through the thumbnail lookup with the record's
// key, id and the signed-in account; an unsent scheduled photo fetched from the emulator's store
// and unpacked with its password, a refused one turning the row into a text row; a sticker the
// row knows only by its ids shown from its stored picture.
#include <gtest/gtest.h>
#include <zip.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include "EngineTestSupport.h"
#include "NetworkDrain.h"
#include "TestSupport.h"
#include "core/api/DomainConfig.h"
#include "core/api/DomainController.h"
#include "core/session/LoginManager.h"
#include "core/stickers/Sticker.h"
#include "support/filestore/FileStoreTestSupport.h"
#include "ui/me/rows/ReminderMessageTableView.h"
#include "ui/me/rows/ReminderRowPictures.h"

namespace {

using filestoretest::jpeg;
using filestoretest::sealedArchive;
using merows::RowObject;

// RGB32 carries no alpha, so the picture is opaque. The sticker test passes 40 by 40 to tell its
// picture from the 64 by 48 default by size.
QImage solid(const QColor& colour, QSize size = QSize(64, 48)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// One recorded request. done is kept uncalled, so the test decides when the fetch ends and with
// which picture.
struct Asked {
  QString key;
  qint64 id = 0;
  QString account;
  std::function<void(const QImage&)> done;
};

// The lookup is set on the class, not on one ReminderRowPictures, and its lambda holds this
// object's address. The destructor therefore has to clear it, or a later test would write into a
// destroyed vector.
struct Lookup {
  std::vector<Asked> asked;
  Lookup() {
    ReminderRowPictures::setMessageThumbnailLookup(
        [this](const QString& key, qint64 id, const QString& account, std::function<void(const QImage&)> done) {
          asked.push_back({key, id, account, std::move(done)});
        });
  }
  ~Lookup() { ReminderRowPictures::setMessageThumbnailLookup({}); }
};

TEST(MeRowPictures, StoredThumbnailsComeThroughTheLookupOnce) {
  Lookup lookup;
  ReminderRowPictures pictures;
  int changes = 0;
  pictures.changed = [&] { ++changes; };
  const QVariantMap record{{"Text", "look"}, {"ImageKey", "thumb/9.jpg"}, {"MessageID", 4242}};
  // The first call starts the request and returns an empty picture. The second comes while that
  // request is open and must not add another.
  EXPECT_TRUE(pictures.pictureFor(RowObject(record)).image.isNull());
  EXPECT_TRUE(pictures.pictureFor(RowObject(record)).image.isNull());
  ASSERT_EQ(lookup.asked.size(), 1u) << "a row being fetched is not asked again";
  EXPECT_EQ(lookup.asked[0].key, "thumb/9.jpg");
  EXPECT_EQ(lookup.asked[0].id, 4242);
  EXPECT_EQ(lookup.asked[0].account, LoginManager::instance().loginAccountName());
  // The answer may take effect later through the event loop, so pictureFor is polled instead of
  // being read right after done.
  lookup.asked[0].done(solid(Qt::red));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !pictures.pictureFor(RowObject(record)).image.isNull(); }));
  EXPECT_GE(changes, 1);

  // A sent scheduled photo: its thumbnail key and global id; none comes back: the lost mark.
  auto sent = std::make_shared<BVMeDetailMessageUIModel>();
  // This record has a globalId, so its key goes to the lookup. The records of unsent() below leave
  // globalId alone and are fetched from the store.
  sent->msgType = 604;
  sent->uuid = "sent-1";
  sent->topImageKey = "thumb_path_1.jpg";
  sent->globalId = 77;
  EXPECT_FALSE(pictures.pictureFor(RowObject(sent)).placeholder);
  ASSERT_EQ(lookup.asked.size(), 2u);
  EXPECT_EQ(lookup.asked[1].key, "thumb_path_1.jpg");
  EXPECT_EQ(lookup.asked[1].id, 77);
  // An empty image is the failed answer: placeholder was false while the request was open and
  // turns true now.
  lookup.asked[1].done(QImage());
  ASSERT_TRUE(testsupport::spinUntil([&] { return pictures.pictureFor(RowObject(sent)).placeholder; }));
}

TEST(MeRowPictures, WithoutTheLookupASentPhotoShowsTheLostMark) {
  // Cleared explicitly, so the result doesn't hang on what an earlier test installed.
  ReminderRowPictures::setMessageThumbnailLookup({});
  ReminderRowPictures pictures;
  auto sent = std::make_shared<BVMeDetailMessageUIModel>();
  sent->msgType = 604;
  sent->uuid = "sent-2";
  sent->topImageKey = "thumb_path_2.jpg";
  sent->globalId = 78;
  // With nobody to ask, the mark is there on the first call, without any waiting.
  EXPECT_TRUE(pictures.pictureFor(RowObject(sent)).placeholder);
  const QVariantMap record{{"Text", "look"}, {"ImageKey", "thumb/1.jpg"}, {"MessageID", 1}};
  const merows::RowPicture none = pictures.pictureFor(RowObject(record));
  EXPECT_TRUE(none.image.isNull());
  EXPECT_FALSE(none.placeholder) << "a reminder without its thumbnail stays empty";
}

class MeRowPicturesFetch : public filestoretest::FileStoreTest {
 protected:
  // Each record carries the password pw-5, so the password an archive was sealed with decides
  // whether it can be unpacked.
  static BVMeDetailMessageUIModel::Ptr unsent(const QString& id, const QString& key) {
    auto r = std::make_shared<BVMeDetailMessageUIModel>();
    r->msgType = 604;
    r->uuid = id;
    r->topString = "photo_message";
    r->topImageKey = key;
    r->zipPassword = "pw-5";
    return r;
  }
};

TEST_F(MeRowPicturesFetch, UnsentPhotoIsFetchedAndARefusedOneBecomesATextRow) {
  // Both archives hold the same green picture. p1 is sealed with the record's pw-5 and p2 with
  // another password, which makes the password the one difference that matters.
  serve("schedule/p1.jpg", sealedArchive("p1.jpg", jpeg(Qt::green), "pw-5"));
  serve("schedule/p2.jpg", sealedArchive("p2.jpg", jpeg(Qt::green), "other"));
  ReminderRowPictures pictures;
  const auto good = unsent("u-good", "schedule/p1.jpg");
  pictures.pictureFor(RowObject(good));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !pictures.pictureFor(RowObject(good)).image.isNull(); }, 20000));
  EXPECT_EQ(pictures.pictureFor(RowObject(good)).image.size(), QSize(64, 48));
  // The polling above called pictureFor again and again, yet the store saw a single request.
  EXPECT_EQ(emulator->requests("/schedule/p1.jpg").size(), 1);

  const auto bad = unsent("u-bad", "schedule/p2.jpg");
  EXPECT_EQ(ReminderMessageTableView::cellKindFor(RowObject(bad), merows::kScheduleMode),
            ReminderMessageTableView::CellKind::Photo);
  pictures.pictureFor(RowObject(bad));
  // The refusal is written into the shared record itself: its image key is emptied, and
  // cellKindFor then picks Text where it picked Photo a moment ago.
  ASSERT_TRUE(testsupport::spinUntil([&] { return bad->topImageKey.isEmpty(); }, 20000));
  EXPECT_EQ(ReminderMessageTableView::cellKindFor(RowObject(bad), merows::kScheduleMode),
            ReminderMessageTableView::CellKind::Text);
}

TEST_F(MeRowPicturesFetch, StickerKnownOnlyByItsIdsShowsItsStoredPicture) {
  // Built here just to learn where the picture of product 12, sticker st_me_88 is stored. The
  // record below names the same two ids and no path.
  const Sticker sticker(QStringLiteral("temp"), 12, QStringLiteral("st_me_88"));
  ASSERT_FALSE(sticker.filePath().isEmpty());
  // QImage::save doesn't create folders, so the path must exist first.
  QDir().mkpath(QFileInfo(sticker.filePath()).absolutePath());
  ASSERT_TRUE(solid(Qt::blue, QSize(40, 40)).save(sticker.filePath(), "PNG"));
  ReminderRowPictures pictures;
  auto record = std::make_shared<BVMeDetailMessageUIModel>();
  record->msgType = 33;
  record->uuid = "u-sticker";
  record->msgInfo = "{\"productId\":12,\"stickerId\":\"st_me_88\"}";
  pictures.pictureFor(RowObject(record));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !pictures.pictureFor(RowObject(record)).image.isNull(); }, 20000));
  // 40 by 40 is the size saved above, so the picture did come from that stored file.
  EXPECT_EQ(pictures.pictureFor(RowObject(record)).image.size(), QSize(40, 40));
}

}  // namespace
