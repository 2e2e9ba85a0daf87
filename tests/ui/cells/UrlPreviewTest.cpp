// The link preview card: its sizes (one title line with a description, up to three without; the
// picture's room), its click, and renderings of the shapes a preview takes.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include "TestSupport.h"
#include "ui/cells/UrlPreviewBlock.h"
#include "ui/foundation/DefaultStyle.h"

namespace {

// Checks the link preview card from three sides: its static size functions against Qt's font
// metrics, its clicks through a delegate that records them, and its painting through a host widget
// saved as an image. The records come from info, and the picture is drawn in memory, so nothing is
// loaded. The card does not place itself: whoever hosts it sets the frame first, and clicks are
// judged against that frame.
QImage picture() {
  QImage image(144, 96, QImage::Format_ARGB32);
  image.fill(QColor(0x34, 0xB7, 0xFF));
  QPainter p(&image);
  p.fillRect(QRect(0, 60, 144, 36), QColor(0x2E, 0x8B, 0x57));
  p.setBrush(QColor(0xFF, 0xD7, 0x00));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPoint(104, 28), 14, 14);
  return image;
}

// Leaves imageExpected alone, so a test that wants the picture's room without a picture has to set
// the flag itself.
std::shared_ptr<LinkPreviewInfo> info(const QString& title, const QString& desc, bool withPicture = false) {
  auto i = std::make_shared<LinkPreviewInfo>();
  i->title = title;
  i->webDescription = desc;
  if (withPicture) i->image = picture();
  return i;
}

// Paints a card on a bubble as wide as the card asks, the way a text bubble hosts it.
class CardHost : public QWidget {
 public:
  explicit CardHost(const LinkPreviewInfoPtr& preview, double maxWidth = 340) {
    card.setInfo(preview);
    const double w = IMURLPreviewView::previewViewNeedWidth(preview.get(), maxWidth);
    const double h = IMURLPreviewView::previewViewNeedHeight();
    // The card sits 8 in from the top left and the widget is 16 larger than the card, so the
    // border is even. Rounding up keeps a fractional card whole: a width of 118.4 gives a widget
    // of 119 + 16 = 135, and the card ends at 126.4.
    card.frame = QRectF(8, 8, w, h);
    resize(int(std::ceil(w)) + 16, int(std::ceil(h)) + 16);
  }
  IMURLPreviewView card;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The page and the grey bubble are painted first because the card is drawn over them.
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xF2, 0xF3, 0xF5));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(card.frame, 8, 8);
    card.paint(p);
  }
};

struct Recorder : IMURLPreviewViewDelegate {
  void urlPreviewView(IMURLPreviewView* view, const LinkPreviewInfoPtr& info) override { taps.append({view, info}); }
  QList<std::pair<IMURLPreviewView*, LinkPreviewInfoPtr>> taps;
};

TEST(UrlPreviewTest, HeightsComeFromTheSampleTextsAndWidthsFromTheWidestText) {
  const double title = IMURLPreviewView::titleLabelRequiredHeight();
  const double desc = IMURLPreviewView::descLabelRequiredHeight();
  EXPECT_GT(title, 14);
  EXPECT_GT(desc, 24);  // two lines of 12 points
  // The function takes no record, so a card with only a title is as high as one with both texts.
  // With labels of 17 and 30 it would be 17 + 22 + 30 = 69.
  EXPECT_DOUBLE_EQ(IMURLPreviewView::previewViewNeedHeight(), title + 22 + desc);

  const QFontMetricsF titleMetrics(DefaultStyle::bodyFont14(QFont::Normal, false));
  const QFontMetricsF descMetrics(DefaultStyle::subFont12(QFont::Normal, false));
  auto shortTitle = info(QStringLiteral("Lake"), QStringLiteral("https://example.com/a-longer-address"));
  const double descWidth = descMetrics.horizontalAdvance(shortTitle->webDescription);
  // The description is wider than "Lake" and so decides the width; 18 is the margins. The
  // tolerance of 1 leaves room for rounding.
  EXPECT_NEAR(IMURLPreviewView::previewViewNeedWidth(shortTitle.get(), 400), descWidth + 18, 1.0);
  shortTitle->image = picture();
  // A picture adds a fixed 56, whatever its own size.
  EXPECT_NEAR(IMURLPreviewView::previewViewNeedWidth(shortTitle.get(), 400), descWidth + 18 + 56, 1.0);
  // A page that named a picture keeps its room even when the picture never came.
  auto promised = info(QStringLiteral("Lake"), QString());
  promised->imageExpected = true;
  EXPECT_NEAR(IMURLPreviewView::previewViewNeedWidth(promised.get(), 400),
              titleMetrics.horizontalAdvance(QStringLiteral("Lake")) + 18 + 56, 1.0);
  // No title, no description: just the margins; a long text stops at the maximum.
  EXPECT_DOUBLE_EQ(IMURLPreviewView::previewViewNeedWidth(info(QString(), QString()).get(), 400), 18);
  // The text may use the maximum less the picture's room, 300 - 56 = 244. Margins and picture then
  // come on top, so the card can reach 318, which is more than the maximum passed in.
  EXPECT_LE(IMURLPreviewView::previewViewNeedWidth(info(QString(300, QLatin1Char('w')), QString(), true).get(), 300),
            300 - 56 + 18 + 56 + 0.5);
}

TEST(UrlPreviewTest, AClickHandsTheRecordToTheDelegateOnlyWithBoth) {
  // Declared before the card, which is given its address, so that it outlives the card.
  Recorder delegate;
  const auto preview = info(QStringLiteral("A page"), QStringLiteral("https://example.com"));
  IMURLPreviewView card;
  card.frame = QRectF(10, 100, 200, 70);
  EXPECT_TRUE(card.click(QPointF(50, 120)));  // on the card, but nothing to hand over
  card.delegate = &delegate;
  // The return value tells only whether the point hit the card. With a delegate but no record the
  // click still counts as a hit, yet nothing is reported.
  EXPECT_TRUE(card.click(QPointF(50, 120)));
  EXPECT_TRUE(delegate.taps.isEmpty());
  card.setInfo(preview);
  EXPECT_FALSE(card.click(QPointF(5, 120)));  // beside it
  // The frame spans x 10 to 210 and y 100 to 170, so this point lies just inside the far corner.
  EXPECT_TRUE(card.click(QPointF(205, 165)));
  ASSERT_EQ(delegate.taps.size(), 1);
  EXPECT_EQ(delegate.taps[0].first, &card);
  // Shared pointers compare by address: the delegate must get the very record that was set, not an
  // equal copy.
  EXPECT_EQ(delegate.taps[0].second, preview);
}

TEST(UrlPreviewTest, RenderingsOfTheCardsShapes) {
  struct Shape {
    // Becomes part of the snapshot's name, so it has to differ from shape to shape. It is read as
    // Latin-1, unlike the titles, which may hold any script.
    const char* name;
    LinkPreviewInfoPtr preview;
  };
  const QString address = QStringLiteral("https://example.com/articles/2024/summer");
  const Shape shapes[] = {
      {"title only", info(QStringLiteral("Summer at the lake"), QString())},
      {"title and address", info(QStringLiteral("Summer at the lake"), address)},
      {"with picture", info(QStringLiteral("Summer at the lake: ten places to swim"), address, true)},
      {"long", info(QStringLiteral("An unusually long page title that goes on well past the width of one card line "
                                   "and on again, to see where it stops"),
                    QStringLiteral("https://example.com/a/very/long/address/that/does/not/fit/on/two/lines/of/the/card/"
                                   "at/all/even/when/wrapped/anywhere?with=query&and=more"),
                    true)},
      {"long title only", info(QStringLiteral("Three lines at most when there is no second line: this title keeps "
                                              "going so that the card must wrap it and then cut it off neatly"),
                               QString())},
      {"right to left",
       info(QString::fromUtf8("مرحبا بكم في دليل البحيرة الصيفي"), QStringLiteral("https://example.com/ar"), true)},
      {"hebrew title only", info(QString::fromUtf8("שלום, זהו מדריך האגם לקיץ"), QString())},
      {"mixed script and emoji", info(QString::fromUtf8("湖畔の夏 🏊 Summer 서울 ☀️"), address)},
  };
  for (const Shape& shape : shapes) {
    CardHost host(shape.preview);
    EXPECT_FALSE(testsupport::saveSnapshot(&host, QStringLiteral("url-preview-%1").arg(QString::fromLatin1(shape.name)))
                     .isEmpty())
        << shape.name;
  }
}

}  // namespace
