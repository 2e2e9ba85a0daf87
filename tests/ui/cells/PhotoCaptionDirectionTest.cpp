// Photo captions follow their text's direction: a Hebrew or Arabic caption under a wide picture
// sits against the bubble's right edge, a Latin one against its left, in both directions of row.
#include <QTextLayout>

#include "MediaRowStrip.h"
#include "PhotoItemFixture.h"
#include "ui/cells/IMMessagePhotoItem.h"
#include "ui/cells/IMMessagePhotoItemView.h"

using namespace phototest;
using cells::CellKind;

namespace {

// The empty subclass gives the suite its own name while keeping PhotoTest's set-up: cleared
// picture caches and recorded fetches.
class PhotoCaptionDirectionTest : public PhotoTest {};

TEST_F(PhotoCaptionDirectionTest, CaptionsAreAlignedByTheirTextsDirection) {
  struct Case {
    QString caption;
    bool rightToLeft;
  };
  // The Japanese caption is there to show that a script outside Latin is not taken for
  // right-to-left.
  const Case cases[] = {
      {QStringLiteral("שלום מהים"), true},
      {QStringLiteral("صورة من البحر"), true},
      {QStringLiteral("Harbour at dusk"), false},
      {QStringLiteral("東京の港"), false},
  };
  const QImage land = picture(QSize(900, 600), QColor(0x2A, 0x9D, 0x8F));
  for (const bool outgoing : {false, true}) {
    // Each direction collects its four rows in a strip of its own, saved as one picture after the
    // inner loop.
    mediarows::RowStrip strip;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.caption.toStdString());
      const QString sender = outgoing ? celltest::kLogin : QStringLiteral("ann.lee");
      auto m = celltest::model(celltest::record<GroupChat>(2, sender), QStringLiteral("Ann Lee"));
      auto photo = std::make_shared<IMMessagePhotoItem>();
      photo->setAppliesMediaViewMaskAsOutgoing(outgoing);
      photo->setImage(land);
      photo->caption = c.caption;
      m->item = photo;
      strip.add(host, delegate, outgoing ? CellKind::CustomOutgoing : CellKind::CustomIncoming, m);
      // The colour is set after the row is added, because an item without a built view does not
      // keep a text colour.
      photo->setTextColor(outgoing ? QColor(Qt::white) : StyleUtil::colorWithHex(QStringLiteral("03071A")));
      ASSERT_TRUE(photo->builtView() && photo->builtView()->caption);
      const auto& label = *photo->builtView()->caption;
      ASSERT_TRUE(label.laidOut && label.laidOut->lineCount() == 1);
      const QRectF line = label.laidOut->lineAt(0).naturalTextRect();
      // At least 40 units must stay free beside the text. A line that filled the label would touch
      // both edges and pass either check below; with this gap and a tolerance of 1.5 it can pass
      // only one.
      ASSERT_LT(line.width(), label.frame.width() - 40) << "a short caption under a wide picture";
      if (c.rightToLeft) {
        EXPECT_NEAR(line.right(), label.frame.width(), 1.5);
      } else {
        EXPECT_NEAR(line.left(), 0, 1.5);
      }
    }
    EXPECT_FALSE(strip
                     .save(outgoing ? QStringLiteral("Photo_caption_directions_outgoing")
                                    : QStringLiteral("Photo_caption_directions_incoming"))
                     .isNull());
  }
}

}  // namespace
