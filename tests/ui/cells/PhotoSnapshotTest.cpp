// Renderings of photo rows in the real custom cells, both directions: no picture yet, pictures of
// every shape, a GIF frame, captions (short, long, right-to-left, emoji), the forwarded band and
// the three expired states.
#include "MediaRowStrip.h"
#include "PhotoItemFixture.h"
#include "TestPictures.h"
#include "ui/cells/IMMessagePhotoItem.h"

using namespace phototest;
using cells::CellKind;

namespace {

// Renders photo rows in the real cells and saves each test's rows as two strips, one for each
// direction. A test lists its rows as plain values; add() turns a value into a photo item, puts it
// in a model and binds that to a cell in the strip. The tests themselves check only that the GIF
// could be made and that save() returned a result, so a wrong layout does not fail an expectation
// written here.
class PhotoSnapshotTest : public PhotoTest {
 protected:
  struct Row {
    QImage image;
    // Size given to the item apart from any picture. Rows that bring their own picture leave it
    // empty, so setImageSize() then receives an invalid QSizeF.
    QSizeF announced;
    QString caption;
    QString forwardedFrom;
    // 0 for an ordinary photo; the expired rows use 1, 2 and 3.
    int maskType = 0;
    foundation::AnimatedPicturePtr gif;
  };

  void add(mediarows::RowStrip& strip, bool outgoing, const Row& r) {
    const QString sender = outgoing ? celltest::kLogin : QStringLiteral("ann.lee");
    auto m = celltest::model(celltest::record<GroupChat>(2, sender), QStringLiteral("Ann Lee"));
    auto photo = std::make_shared<IMMessagePhotoItem>();
    // The direction is given twice, here to the item and below as the cell kind. The two must
    // agree, or the bubble's mask and its cell would face different ways.
    photo->setAppliesMediaViewMaskAsOutgoing(outgoing);
    photo->setImageSize(r.announced);
    // A null image is not passed on, so such a row has just its announced size to go by.
    if (!r.image.isNull()) photo->setImage(r.image);
    if (r.gif) photo->setGifImage(r.gif);
    photo->caption = r.caption;
    if (!r.forwardedFrom.isEmpty()) {
      RichText line;
      RichTextRun run;
      run.text = r.forwardedFrom;
      line.runs.append(run);
      photo->forwardDisplayString = line;
    }
    photo->maskType = r.maskType;
    // The model shares ownership of the item, so the text colour set after strip.add() still
    // reaches the item that the row shows.
    m->item = photo;
    strip.add(host, delegate, outgoing ? CellKind::CustomOutgoing : CellKind::CustomIncoming, m);
    // The chat view colours the caption after binding.
    photo->setTextColor(outgoing ? QColor(Qt::white) : StyleUtil::colorWithHex(QStringLiteral("03071A")));
  }
};

TEST_F(PhotoSnapshotTest, PicturesOfEveryShapeBothDirections) {
  auto gif = foundation::AnimatedPicture::fromData(
      testpictures::makeGif(160, 120, {QColor(0xE9, 0x4F, 0x37), QColor(0x39, 0x3E, 0x41)}, 10));
  // Without this stop a null GIF would be skipped by add(), and the last row would quietly become
  // another row without a picture.
  ASSERT_TRUE(gif);
  const Row rows[] = {
      {QImage(), QSizeF(1000, 600), {}, {}, 0, nullptr},
      {picture(QSize(1200, 800), QColor(0x4E, 0x9F, 0x3D)), {}, {}, {}, 0, nullptr},
      {picture(QSize(600, 1000), QColor(0x1E, 0x56, 0xA0)), {}, {}, {}, 0, nullptr},
      {picture(QSize(20, 10), QColor(0xF2, 0x9E, 0x4C)), {}, {}, {}, 0, nullptr},
      {picture(QSize(3000, 100), QColor(0x8E, 0x44, 0xAD)), {}, {}, {}, 0, nullptr},
      {QImage(), QSizeF(160, 120), {}, {}, 0, gif},
  };
  for (bool outgoing : {false, true}) {
    mediarows::RowStrip strip;
    for (const Row& r : rows) add(strip, outgoing, r);
    EXPECT_FALSE(
        strip.save(outgoing ? QStringLiteral("Photo_pictures_outgoing") : QStringLiteral("Photo_pictures_incoming"))
            .isNull());
  }
}

TEST_F(PhotoSnapshotTest, CaptionsAndForwardedBandBothDirections) {
  const QImage land = picture(QSize(900, 600), QColor(0x2A, 0x9D, 0x8F));
  const QImage narrow = picture(QSize(300, 600), QColor(0xE7, 0x6F, 0x51));
  const Row rows[] = {
      {land, {}, QStringLiteral("Harbour at dusk"), {}, 0, nullptr},
      {narrow,
       {},
       QStringLiteral("A long caption under a narrow picture: it widens the bubble up to its limit and then wraps "
                      "onto more lines, so the picture sits centred on its light backdrop above the text."),
       {},
       0,
       nullptr},
      {land, {}, QStringLiteral("صورة من الرحلة إلى البحر مع العائلة 🌊"), {}, 0, nullptr},
      {narrow, {}, QStringLiteral("🎉🥳🎂"), {}, 0, nullptr},
      {land, {}, {}, QStringLiteral("Forwarded from Maximilian Alexander von Hohenberg"), 0, nullptr},
      {land, {}, QStringLiteral("Tokyo 東京 with ราตรี and שלום"), QStringLiteral("Forwarded from 李小龍"), 0, nullptr},
  };
  for (bool outgoing : {false, true}) {
    mediarows::RowStrip strip;
    for (const Row& r : rows) add(strip, outgoing, r);
    EXPECT_FALSE(
        strip.save(outgoing ? QStringLiteral("Photo_captions_outgoing") : QStringLiteral("Photo_captions_incoming"))
            .isNull());
  }
}

TEST_F(PhotoSnapshotTest, ExpiredStatesBothDirections) {
  const QImage art = StyleUtil::getImageByName(QStringLiteral("image_expired_alert_message"));
  // One row for each expired state, with the picture source varied too: the stock artwork, a
  // picture of the photo's own, and no picture but an announced size.
  const Row rows[] = {
      {art, {}, QStringLiteral("caption not shown"), {}, 1, nullptr},
      {picture(QSize(800, 600), Qt::darkCyan), {}, {}, QStringLiteral("Forwarded from Ann"), 2, nullptr},
      {QImage(), QSizeF(800, 500), QStringLiteral("caption not shown"), QStringLiteral("Forwarded from Ann Lee"), 3,
       nullptr},
  };
  for (bool outgoing : {false, true}) {
    mediarows::RowStrip strip;
    for (const Row& r : rows) add(strip, outgoing, r);
    EXPECT_FALSE(
        strip.save(outgoing ? QStringLiteral("Photo_expired_outgoing") : QStringLiteral("Photo_expired_incoming"))
            .isNull());
  }
}

}  // namespace
