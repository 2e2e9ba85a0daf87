// Labels, quotes and link previews keep their texts laid out, their colour emoji standing in: they
// paint as QPainter::drawText paints the same text in the same rectangle, and painting them again
// lays nothing out.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <functional>
#include <optional>

#include "EmojiSamples.h"
#include "ui/cells/DrawnText.h"
#include "ui/cells/EmojiPictureCache.h"
#include "ui/cells/IMMessageBoardAnnounceItem.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/UrlPreviewBlock.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/StackedLines.h"

namespace {

using namespace emojisamples;
using Draw = std::function<void(QPainter&, const QRectF&)>;

// Renders into an image 12 wider and 10 higher than the rectangle, so paint that strays past its
// edge can show up as a difference. The size is rounded before it is scaled: 60 x 12 at a ratio of
// 2 becomes 72 x 22 and then 144 x 44 pixels.
QImage renderIn(const QSizeF& size, double dpr, const QFont& font, const Draw& draw) {
  QImage image((size + QSizeF(12, 10)).toSize() * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  // A new QImage has undefined content. Without the fill two renderings could differ where nothing
  // was painted.
  image.fill(Qt::white);
  QPainter painter(&image);
  // drawText takes its font from the painter, while DrawnText is handed the font as an argument.
  // Callers must pass the same font in both places for the renderings to be comparable.
  painter.setFont(font);
  painter.setPen(kText);
  draw(painter, QRectF(kOrigin, size));
  return image;
}

// The renderings side by side, the painter's above the kept one, for a look at the emoji.
class Sheet {
 public:
  void add(const QImage& direct, const QImage& kept) { pairs_.append({direct, kept}); }
  void save(const QString& name) const {
    // The first pass finds the widest image and the total height, with a gap of 4 after each pair;
    // the second pass below repeats the same steps to place them.
    int width = 0;
    int height = 0;
    for (const auto& [a, b] : pairs_) {
      width = std::max(width, a.width());
      height += a.height() + b.height() + 4;
    }
    // At least 1 x 1, so a sheet without pairs is still a valid image that can be painted on.
    QImage sheet(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xC9, 0xD4, 0xE2));
    QPainter painter(&sheet);
    int y = 0;
    for (const auto& [a, b] : pairs_) {
      // The copy's ratio is set to 1 so that one image pixel covers one sheet pixel. At a ratio of
      // 2 it would be drawn at half its size and no longer match the heights added up in pixels.
      QImage one = a;
      one.setDevicePixelRatio(1);
      QImage two = b;
      two.setDevicePixelRatio(1);
      painter.drawImage(0, y, one);
      painter.drawImage(0, y + a.height(), two);
      y += a.height() + b.height() + 4;
    }
    painter.end();
    QDir().mkpath(QStringLiteral(DNMR_SNAPSHOT_DIR));
    sheet.save(QStringLiteral(DNMR_SNAPSHOT_DIR "/") + name + QStringLiteral(".png"));
  }

 private:
  QList<std::pair<QImage, QImage>> pairs_;
};

// A way holds either an option or flags: when the option is set the flags are ignored, because the
// test tries the option first.
struct Way {
  const char* name;
  std::optional<QTextOption> option;  // drawText(rect, text, option); else the flags
  int flags = 0;
};

QTextOption option(Qt::Alignment alignment, QTextOption::WrapMode wrap, Qt::LayoutDirection direction) {
  QTextOption o(alignment);
  o.setWrapMode(wrap);
  o.setTextDirection(direction);
  return o;
}

// Compares a direct drawText with DrawnText::draw for every text, way, size and pixel ratio below,
// and accepts no differing pixel. drawText itself is the reference, so no stored pictures are
// needed and the machine's fonts do not matter.
TEST(DrawnTextTest, PaintsAsDrawTextPaintsTheSameText) {
  QList<Sample> texts = samples();
  texts.append({
      {"name with trailing spaces", QStringLiteral("Anna \U0001F338  ")},
      {"long name", QStringLiteral("Dr. Jonathan \U0001F468\u200D\U0001F4BB Appleseed-Smith \U0001F680\U0001F680 III")},
      {"carriage return", QStringLiteral("one\r\ntwo \U0001F600")},
      {"tab", QStringLiteral("a\tb \U0001F600")},
      {"Chinese", QStringLiteral("\u4ECA\u5929\u5F88\u597D \U0001F600 \u6211\u4EEC\u8D70\u5427 \U0001F44D")},
  });
  const QList<Way> ways = {
      {"label", option(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute, QTextOption::NoWrap, Qt::LeftToRight)},
      {"label, right",
       option(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute, QTextOption::NoWrap, Qt::LeftToRight)},
      {"wrapped, centred",
       option(Qt::AlignHCenter | Qt::AlignVCenter, QTextOption::WrapAtWordBoundaryOrAnywhere, Qt::LayoutDirectionAuto)},
      {"trailing", option(Qt::AlignTrailing | Qt::AlignBottom, QTextOption::WordWrap, Qt::RightToLeft)},
      {"quote", std::nullopt, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap},
      {"quote bar", std::nullopt, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine},
      {"preview line", std::nullopt, Qt::AlignRight | Qt::AlignTop},
  };
  Sheet sheet;
  for (const QFont& font : {DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(15)), textFont(12)}) {
    const QFontMetricsF metrics(font);
    for (const Sample& s : texts) {
      // Line breaks become spaces, so the width is that of the whole text on one line. If that
      // width is 200, the rectangles below are 204, 101 and 81 wide; the last is 60 x 12 for any
      // text.
      const double natural = metrics.horizontalAdvance(QString(s.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
      // Room to spare, wrapping into lines, lines beyond the rectangle, a short rectangle.
      const QList<QSizeF> sizes = {{natural + 4, metrics.height() * 4 + 4},
                                   {natural * 0.5 + 1, metrics.height() * 3},
                                   {natural * 0.4 + 1, metrics.height() + 1},
                                   {60, 12}};
      for (const Way& way : ways) {
        for (const QSizeF& size : sizes) {
          // Seven ways, four sizes and two ratios make 56 comparisons for each text in each font.
          for (const double dpr : {1.0, 2.0}) {
            const QImage direct = renderIn(size, dpr, font, [&](QPainter& p, const QRectF& r) {
              if (way.option)
                p.drawText(r, s.text, *way.option);
              else
                p.drawText(r, way.flags, s.text);
            });
            const QImage kept = renderIn(size, dpr, font, [&](QPainter& p, const QRectF& r) {
              if (way.option)
                DrawnText::draw(p, r, s.text, font, *way.option);
              else
                DrawnText::draw(p, r, way.flags, s.text, font);
            });
            const PixelDifference d = compare(direct, kept);
            EXPECT_EQ(d.pixels, 0) << s.name << ", " << way.name << " in " << font.key().toStdString() << ", "
                                   << size.width() << " x " << size.height() << " at dpr " << dpr
                                   << ", largest difference " << d.largest;
            // A failing comparison is reported above in any case. The sheet takes just the wrapped
            // size at the double ratio in the 12-pixel font, which keeps it small enough to look
            // through.
            if (dpr == 2 && size == sizes[1] && font.pixelSize() == 12) sheet.add(direct, kept);
          }
        }
      }
    }
  }
  sheet.save(QStringLiteral("DrawnText_emoji"));
}

TEST(DrawnTextTest, AKeptTextIsPaintedAgainWithoutLayingAnythingOut) {
  // A size no other test paints at, so its emoji are new to the picture cache.
  QFont font = DefaultStyle::withEmojiFallback(DefaultStyle::systemFont(15));
  font.setPixelSize(23);
  // Three emoji code points but two emoji: the last one is a skin tone that joins the thumb before
  // it. This is why the picture counter is expected to rise by 2.
  const QString name = QStringLiteral("Lunch crew \U0001F35C\U0001F44D\U0001F3FD");
  const QRectF frame(3.5, 2, 180, 30);
  const QTextOption centred = option(Qt::AlignLeft | Qt::AlignVCenter, QTextOption::NoWrap, Qt::LeftToRight);
  // Both counters belong to the whole process and may already have been raised by other tests, so
  // the checks use the difference from these values.
  const int pictures = EmojiPictureCache::instance().made();
  const int texts = DrawnText::made();
  QImage first(220, 40, QImage::Format_ARGB32_Premultiplied);
  first.fill(Qt::white);
  QImage again = first;
  {
    QPainter p(&first);
    DrawnText::draw(p, frame, name, font, centred);
  }
  EXPECT_EQ(DrawnText::made(), texts + 1);
  EXPECT_EQ(EmojiPictureCache::instance().made(), pictures + 2) << "both emoji stand in";
  {
    QPainter p(&again);
    DrawnText::draw(p, frame, name, font, centred);
  }
  // The same text, font, frame and option a second time: neither counter moves, so both the layout
  // and the pictures were found again.
  EXPECT_EQ(DrawnText::made(), texts + 1);
  EXPECT_EQ(EmojiPictureCache::instance().made(), pictures + 2);
  EXPECT_EQ(compare(first, again).pixels, 0);
  // Another width is another layout; the pictures are shared.
  {
    QPainter p(&again);
    // Narrows the frame from 180 to 140. The text is left-aligned and not wrapped, yet the new
    // width still counts as a new layout. This paints over the earlier image, which has already
    // been compared.
    DrawnText::draw(p, frame.adjusted(0, 0, -40, 0), name, font, centred);
  }
  EXPECT_EQ(DrawnText::made(), texts + 2);
  EXPECT_EQ(EmojiPictureCache::instance().made(), pictures + 2);
}

TEST(DrawnTextTest, CellLabelsAndPreviewCardsLayTheirTextsOutOnce) {
  cells::CellLabel label;
  label.setText(QStringLiteral("Mia \U0001F31F\U0001F31F the very long display name \U0001F680 that is cut"));
  label.font = DefaultStyle::systemFont(13);
  label.frame = QRectF(10, 4, 150, 20);
  auto preview = std::make_shared<LinkPreviewInfo>();
  preview->title = QStringLiteral("Weekend trip \U0001F3D4\uFE0F\U0001F6B5 photos and the whole route, day by day");
  preview->webDescription = QStringLiteral(
      "Two days \U0001F304 in the hills \U0001F332\U0001F332 with friends, "
      "ending at the lake \U0001F30A where we camped");
  IMURLPreviewView card;
  card.setInfo(preview);
  card.frame = QRectF(0, 30, 260, IMURLPreviewView::previewViewNeedHeight());
  QImage image(280, 120, QImage::Format_ARGB32_Premultiplied);
  // Each paint starts from a white image with a new painter, so the two results can be compared,
  // and what is kept cannot depend on a particular painter.
  auto paint = [&] {
    image.fill(Qt::white);
    QPainter p(&image);
    cells::paintLabel(p, label);
    card.paint(p);
  };
  paint();
  const QImage first = image;
  // Read after the first paint, which lays the texts out. The test thus fixes no number of
  // layouts, only that the second paint adds none.
  const int texts = DrawnText::made();
  paint();
  EXPECT_EQ(DrawnText::made(), texts) << "the label and the card's lines are kept";
  EXPECT_EQ(compare(first, image).pixels, 0);
  // Shows that the frame of 150 was too narrow for the name, so the kept text is the shortened one
  // ending in an ellipsis and the test covers cutting as well.
  EXPECT_TRUE(label.elided.shown.endsWith(QChar(0x2026))) << "the name is cut";
}

// The notice box keeps its centred lines; their emoji stand where the layout that shapes them
// puts them.
TEST(DrawnTextTest, NoticeBoxesPaintTheirEmojiAsTheShapedLayout) {
  // One short title and one that is long and has a line break of its own, so both automatic and
  // given line ends are covered.
  for (const QString& title :
       {QStringLiteral("Anna \U0001F338 joined the group \U0001F389"),
        QStringLiteral("\U0001F4CC Pinned: the plan for the whole weekend trip, with "
                       "the \U0001F697 car and the \U0001F3D5\uFE0F campsite\n12:30 \U0001F552")}) {
    IMMessageBoardAnnounceItem item;
    item.title = title;
    MessageItemView* view = item.mediaView();
    ASSERT_TRUE(view);
    const QSizeF size = item.mediaViewDisplaySize();
    const IMMessageBoardAnnounceItem::TopLabel& label = item.topLabel();
    for (const double dpr : {1.0, 2.0}) {
      const QImage kept = renderIn(size, dpr, label.font,
                                   [&](QPainter& p, const QRectF& r) { view->paint(p, QRectF(r.topLeft(), size)); });
      const QImage again = renderIn(size, dpr, label.font,
                                    [&](QPainter& p, const QRectF& r) { view->paint(p, QRectF(r.topLeft(), size)); });
      // The second painting, which can use what the first one kept, must give the same pixels.
      EXPECT_EQ(compare(kept, again).pixels, 0);
      // The box as it was painted before it kept its lines: laid out at each paint, emoji shaped.
      const QImage shaped = renderIn(size, dpr, label.font, [&](QPainter& p, const QRectF& r) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(r.topLeft(), size);
        // QTextLayout does not start a new line at a newline character; it needs the Unicode line
        // separator. Without the replacement the break before 12:30 would be lost here.
        QTextLayout layout(stackedlines::withLineSeparators(label.text), label.font);
        QTextOption o(Qt::AlignHCenter);
        o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(o);
        stackedlines::stack(layout, label.frame.width(), false);
        p.setPen(label.color);
        p.setClipRect(box);
        // The label's frame is relative to the box, so it is moved by the corner of the rectangle
        // that renderIn passes. Without this the text would sit at the image's corner and differ
        // everywhere.
        layout.draw(&p, label.frame.translated(r.topLeft()).topLeft());
        p.restore();
      });
      // The shaped layout is the reference here, so an emoji picture set even one pixel away from
      // where shaping puts the glyph makes the test fail.
      const PixelDifference d = compare(shaped, kept);
      EXPECT_EQ(d.pixels, 0) << title.toStdString() << " at dpr " << dpr << ", largest difference " << d.largest;
    }
  }
}

}  // namespace
