// Colour emoji stand in for themselves in a message's text layout: painted, measured, hit-tested,
// selected and copied as the layout that shapes them itself does.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "EmojiSamples.h"
#include "core/foundation/TextCut.h"
#include "ui/cells/ElidedLine.h"
#include "ui/cells/EmojiPictureCache.h"
#include "ui/cells/PlainTextLayout.h"
#include "ui/cells/RichTextLayout.h"
#include "ui/foundation/DefaultStyle.h"

namespace {

using namespace emojisamples;

QImage render(const LaidOutText& layout, double dpr, int selectionStart = 0, int selectionEnd = 0) {
  const QSize size(int(layout.size().width()) + 12, int(layout.size().height()) + 8);
  QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  layout.paint(painter, kOrigin, selectionStart, selectionEnd);
  return image;
}

QList<int> graphemeBoundaries(const QString& text) {
  QList<int> out{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype b = finder.toNextBoundary(); b > 0; b = finder.toNextBoundary()) out.append(int(b));
  return out;
}

// The points where two layouts hit-test apart: every quarter point across, a few heights a line.
QStringList hitTestDifferences(const LaidOutText& a, const LaidOutText& b) {
  QStringList differing;
  for (double y = -2; y < a.size().height() + 2; y += 2.5) {
    for (double x = -3; x < a.size().width() + 3; x += 0.25) {
      const QPointF at(x, y);
      if (a.positionAt(at) != b.positionAt(at) || a.characterAt(at) != b.characterAt(at)) {
        differing << QStringLiteral("(%1, %2): position %3/%4, character %5/%6")
                         .arg(x)
                         .arg(y)
                         .arg(a.positionAt(at))
                         .arg(b.positionAt(at))
                         .arg(a.characterAt(at))
                         .arg(b.characterAt(at));
      }
    }
  }
  return differing;
}

PlainTextLayout direct(const QString& text, const QFont& font, double width) {
  return PlainTextLayout(text, font, width, kText, {}, {}, false);
}

PlainTextLayout standingIn(const QString& text, const QFont& font, double width) {
  return PlainTextLayout(text, font, width, kText);
}

TEST(EmojiStandInTest, PaintsAndMeasuresAsTheDirectLayout) {
  for (const int pixels : {12, 14, 17, 20}) {
    const QFont font = textFont(pixels);
    for (const double width : {0.0, 420.0, 70.0}) {
      for (const Sample& s : samples()) {
        const PlainTextLayout a = direct(s.text, font, width);
        const PlainTextLayout b = standingIn(s.text, font, width);
        const std::string where =
            std::string(s.name) + " at " + std::to_string(pixels) + " px, width " + std::to_string(int(width));
        EXPECT_EQ(a.usedSize(), b.usedSize()) << where;
        EXPECT_EQ(a.lineCount(), b.lineCount()) << where;
        for (const double dpr : {1.0, 2.0}) {
          const PixelDifference d = compare(render(a, dpr), render(b, dpr));
          EXPECT_EQ(d.pixels, 0) << where << " at dpr " << dpr << ", largest difference " << d.largest;
        }
      }
    }
  }
}

TEST(EmojiStandInTest, HitTestingAndCopiedTextAreTheDirectLayouts) {
  const QFont font = textFont(14);
  for (const double width : {420.0, 70.0}) {
    for (const Sample& s : samples()) {
      // Where the direct layout hit-tests beside what it paints (below), it is no reference.
      const bool wrappedRightToLeft = width < 100 && s.text.isRightToLeft();
      if (wrappedRightToLeft || s.text.contains(QChar(0x2764))) continue;
      const PlainTextLayout a = direct(s.text, font, width);
      const PlainTextLayout b = standingIn(s.text, font, width);
      const std::string where = std::string(s.name) + ", width " + std::to_string(int(width));
      const QStringList differing = hitTestDifferences(a, b);
      EXPECT_TRUE(differing.isEmpty()) << where << ": " << differing.size() << " points, "
                                       << differing.mid(0, 6).join(QStringLiteral("; ")).toStdString();
      const QList<int> bounds = graphemeBoundaries(s.text);
      for (const int from : bounds) {
        EXPECT_EQ(a.wordAt(from), b.wordAt(from)) << where << " at " << from;
        for (const int to : bounds) EXPECT_EQ(a.textBetween(from, to), b.textBetween(from, to)) << where;
      }
      EXPECT_EQ(b.textBetween(0, b.length()), s.text) << where;
    }
  }
}

// A styled text around the sample: a bold run, the sample, an underlined run and a link, each
// with an emoji (those of the last two stay in the layout, under their lines).
RichText styled(const QString& sample) {
  RichText text;
  RichTextRun bold;
  bold.text = QStringLiteral("Bold \U0001F680 ");
  bold.bold = true;
  RichTextRun plain;
  plain.text = sample;
  RichTextRun underlined;
  underlined.text = QStringLiteral(" under \U0001F44D");
  underlined.underline = true;
  RichTextRun link;
  link.text = QStringLiteral(" link \U0001F389");
  link.link = QStringLiteral("https://example.com/");
  text.runs = {bold, plain, underlined, link};
  return text;
}

TEST(EmojiStandInTest, StyledTextsPaintAndHitTestAsTheDirectLayout) {
  const QFont font = textFont(14);
  for (const double width : {0.0, 420.0, 90.0}) {
    for (const Sample& s : samples()) {
      const RichText text = styled(s.text);
      const RichTextLayout a(text, font, kText, width, false);
      const RichTextLayout b(text, font, kText, width);
      const std::string where = std::string(s.name) + ", width " + std::to_string(int(width));
      EXPECT_EQ(a.usedSize(), b.usedSize()) << where;
      for (const double dpr : {1.0, 2.0}) {
        const PixelDifference d = compare(render(a, dpr), render(b, dpr));
        EXPECT_EQ(d.pixels, 0) << where << " at dpr " << dpr << ", largest difference " << d.largest;
      }
      EXPECT_EQ(b.textBetween(0, b.length()), a.textBetween(0, a.length())) << where;
      if (width != 0 || s.text.isRightToLeft() || s.text.contains(QChar(0x2764))) continue;
      const QStringList differing = hitTestDifferences(a, b);
      EXPECT_TRUE(differing.isEmpty()) << where << ": " << differing.size() << " points, "
                                       << differing.mid(0, 6).join(QStringLiteral("; ")).toStdString();
    }
  }
}

TEST(EmojiStandInTest, PointsOverAnEmojiAreOnItWhereTheDirectLayoutMissesIt) {
  const QFont font = textFont(14);
  // Shaped directly, the space after a heart with its presentation selector (a glyph of no width
  // from another font) hit-tests as the end of the text.
  {
    const QString text = QStringLiteral("love \u2764\uFE0F ok");
    const PlainTextLayout a = direct(text, font, 0);
    const PlainTextLayout b = standingIn(text, font, 0);
    const double heartLeft = PlainTextLayout(QStringLiteral("love "), font, 0).usedSize().width();
    const double spaceLeft = PlainTextLayout(QStringLiteral("love \u2764\uFE0F"), font, 0).usedSize().width();
    const double heart = spaceLeft - heartLeft;
    EXPECT_EQ(a.positionAt({spaceLeft + 0.5, 5}), text.size());  // the direct layout's fault
    EXPECT_EQ(b.positionAt({spaceLeft + 0.5, 5}), 7);
    EXPECT_EQ(b.characterAt({spaceLeft + 0.5, 5}), 7);
    EXPECT_EQ(b.positionAt({heartLeft + 1, 5}), 5);
    EXPECT_EQ(b.positionAt({heartLeft + heart - 1, 5}), 7);
    EXPECT_EQ(b.characterAt({heartLeft + heart / 2, 5}), 5);
  }
  // At the end of a wrapped right-to-left line the direct layout answers a trailing space, folded
  // to no width, over the emoji's left part. The stand-in answers what is painted there: the
  // emoji, its right half before it and its left half after it.
  {
    const QString text = QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \U0001F600 \u0628\u0643\u0645");
    const PlainTextLayout b = standingIn(text, font, 70);
    ASSERT_EQ(b.lineCount(), 2);
    const double emoji = PlainTextLayout(QStringLiteral("\U0001F600"), font, 0).usedSize().width();
    EXPECT_EQ(b.characterAt({1, 5}), 6);
    EXPECT_EQ(b.characterAt({emoji - 1, 5}), 6);
    EXPECT_EQ(b.positionAt({1, 5}), 8);
    EXPECT_EQ(b.positionAt({emoji - 1, 5}), 6);
  }
}

TEST(EmojiStandInTest, SelectionsPaintAsTheDirectLayoutsButAtEmojiEdges) {
  // The direct layout paints an emoji twice, clipped outside and inside the selection; the
  // stand-in's is painted once, whole, so where a selection's edge meets an emoji the column of
  // pixels on that edge may differ (at most a line's height of pixels).
  const QFont font = textFont(14);
  int worstPixels = 0;
  for (const Sample& s : samples()) {
    const PlainTextLayout a = direct(s.text, font, 70);
    const PlainTextLayout b = standingIn(s.text, font, 70);
    const QList<int> bounds = graphemeBoundaries(s.text);
    for (int i = 0; i < bounds.size(); ++i) {
      for (int j = i + 1; j < bounds.size(); j += 3) {
        const PixelDifference d = compare(render(a, 1, bounds[i], bounds[j]), render(b, 1, bounds[i], bounds[j]));
        worstPixels = std::max(worstPixels, d.pixels);
        EXPECT_LE(d.pixels, 20) << s.name << " selected " << bounds[i] << "-" << bounds[j] << " largest " << d.largest;
      }
    }
  }
  RecordProperty("worst_pixels", worstPixels);
}

TEST(EmojiStandInTest, ColourEmojiStandInAndTheRestIsLaidOutAsItIs) {
  const QFont font = textFont(14);
  EmojiPictureCache cache;
  for (const char* colour : {"\U0001F600", "\U0001F44D\U0001F3FD", "\U0001F1FA\U0001F1F8", "\u2764\uFE0F",
                             "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"}) {
    const auto picture = cache.picture(QString::fromUtf8(colour), font);
    ASSERT_TRUE(picture) << colour;
    EXPECT_GT(picture->advance, 0) << colour;
    EXPECT_FALSE(picture->runs.isEmpty()) << colour;
  }
  // A keycap's digit and a copyright sign come from the text font, in the text's colour.
  for (const char* text : {"1\uFE0F\u20E3", "\u00A9\uFE0F", "a"})
    EXPECT_FALSE(cache.picture(QString::fromUtf8(text), font)) << text;

  const QString text = QStringLiteral("ok \U0001F600 1\uFE0F\u20E3 \U0001F389, \u4F60\u597D");
  const auto found = emojistandin::find(text, font);
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(text.mid(found[0].start, found[0].length), QStringLiteral("\U0001F600"));
  EXPECT_EQ(text.mid(found[1].start, found[1].length), QStringLiteral("\U0001F389"));
  // A link's emoji keeps the link's underline, drawn by the layout.
  const auto linked = emojistandin::find(text, font, {{0, 5}});
  ASSERT_EQ(linked.size(), 1);
  EXPECT_EQ(linked[0].start, found[1].start);
  EXPECT_TRUE(emojistandin::find(QStringLiteral("plain text, \u4F60\u597D"), font).isEmpty());
}

TEST(EmojiStandInTest, PicturesAreKeptPerFontUpToTheBoundLeastRecentlyUsedFirst) {
  const QFont font = textFont(14);
  EmojiPictureCache cache(3);
  const QString grin = QStringLiteral("\U0001F600");
  const QString party = QStringLiteral("\U0001F389");
  const QString thumbs = QStringLiteral("\U0001F44D");
  const QString rocket = QStringLiteral("\U0001F680");
  const auto first = cache.picture(grin, font);
  cache.picture(party, font);
  cache.picture(thumbs, font);
  EXPECT_EQ(cache.made(), 3);
  EXPECT_EQ(cache.picture(grin, font), first);  // kept, and now the most recent
  EXPECT_EQ(cache.made(), 3);
  cache.picture(rocket, font);  // the party popper, least recently used, leaves
  EXPECT_EQ(cache.count(), 3);
  cache.picture(grin, font);
  cache.picture(thumbs, font);
  EXPECT_EQ(cache.made(), 4);
  cache.picture(party, font);
  EXPECT_EQ(cache.made(), 5);
  EXPECT_EQ(cache.count(), 3);

  // Another size is another picture, drawn at that size.
  const auto larger = cache.picture(grin, textFont(20));
  ASSERT_TRUE(larger);
  EXPECT_EQ(cache.made(), 6);
  EXPECT_GT(larger->advance, first->advance);
  const QFont big = textFont(20);
  const PixelDifference d = compare(render(direct(grin, big, 0), 1), render(standingIn(grin, big, 0), 1));
  EXPECT_EQ(d.pixels, 0);
}

TEST(EmojiStandInTest, ALayoutKeepsItsPicturesWhenTheCacheLetsThemGo) {
  EmojiPictureCache& shared = EmojiPictureCache::instance();
  const int capacity = shared.capacity();
  shared.setCapacity(1);
  const QFont font = textFont(15);
  const QString text = QStringLiteral("\U0001F680 \U0001F6F8 \U0001F30D \U0001F319");
  const PlainTextLayout b = standingIn(text, font, 0);
  EXPECT_EQ(shared.count(), 1);
  const PixelDifference d = compare(render(direct(text, font, 0), 1), render(b, 1));
  shared.setCapacity(capacity);
  EXPECT_EQ(d.pixels, 0);
}

// A cut line as rows drew it before they kept their lines: cut by elidedText, laid out with its
// emoji shaped, at the middle of the box.
void drawDirectLine(QPainter& painter, const QString& text, const QFont& font,
                    const QList<ElidedLine::ColouredRange>& ranges, const QRectF& box) {
  const QString line = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
  QList<QTextLayout::FormatRange> formats;
  for (const ElidedLine::ColouredRange& range : ranges) {
    const int end = std::min<int>(range.start + range.length, int(line.size()));
    if (range.start >= end) continue;
    QTextLayout::FormatRange format;
    format.start = range.start;
    format.length = end - range.start;
    format.format.setForeground(range.color);
    formats.append(format);
  }
  QTextLayout layout(line, font);
  layout.setFormats(formats);
  layout.beginLayout();
  QTextLine textLine = layout.createLine();
  textLine.setLineWidth(box.width());
  layout.endLayout();
  layout.draw(&painter, QPointF(box.left(), box.top() + (box.height() - textLine.height()) / 2));
}

template <typename Draw>
QImage renderLine(double width, double dpr, Draw draw) {
  QImage image(QSize(int(width) + 12, 28) * dpr, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(kText);
  draw(painter, QRectF(kOrigin, QSizeF(width, 20)));
  return image;
}

TEST(EmojiStandInTest, ACutLineIsCutAndPaintedAsTheDirectLayout) {
  QList<Sample> lines = samples();
  lines.append({
      {"emoji at the cut",
       QStringLiteral("Meet at \U0001F3E0 then \U0001F355\U0001F355\U0001F355 and \U0001F3AC later")},
      {"trailing spaces", QStringLiteral("party \U0001F389   ")},
      {"line separator", QStringLiteral("first \U0001F600\u2028second \U0001F389")},
      {"length variants", QStringLiteral("long \U0001F600 variant\u009Cshort")},
      {"Chinese", QStringLiteral("\u4ECA\u5929\u5F88\u597D \U0001F600 \u6211\u4EEC\u8D70\u5427 \U0001F44D")},
  });
  const QColor highlight(0xE0, 0x30, 0x30);
  const QList<QList<ElidedLine::ColouredRange>> rangeSets = {{}, {{0, 5, highlight}}, {{3, 40, highlight}}};
  for (const QFont& font : {DefaultStyle::systemFont(15), DefaultStyle::systemFont(15, true), textFont(12)}) {
    for (const Sample& s : lines) {
      const QString text = QString(s.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
      const double natural = QFontMetricsF(font).horizontalAdvance(text);
      // Around the width where the cut starts, and well inside the text.
      for (const double width : {natural + 3, natural + 0.5, natural, natural - 0.5, natural * 0.7, 31.0, 6.0}) {
        for (const auto& ranges : rangeSets) {
          const std::string where = std::string(s.name) + " in " + font.key().toStdString() + ", width " +
                                    std::to_string(width) + ", range from " +
                                    std::to_string(ranges.isEmpty() ? -1 : ranges[0].start);
          const ElidedLine& line = ElidedLine::cached(text, font, width, ranges);
          EXPECT_EQ(line.text(), QFontMetricsF(font).elidedText(text, Qt::ElideRight, width)) << where;
          for (const double dpr : {1.0, 2.0}) {
            const QImage a = renderLine(
                width, dpr, [&](QPainter& p, const QRectF& box) { drawDirectLine(p, text, font, ranges, box); });
            const QImage b = renderLine(width, dpr, [&](QPainter& p, const QRectF& box) { line.paint(p, box); });
            const PixelDifference d = compare(a, b);
            EXPECT_EQ(d.pixels, 0) << where << " at dpr " << dpr << ", largest difference " << d.largest;
          }
        }
      }
    }
  }
}

TEST(EmojiStandInTest, AKeptLineIsPaintedAgainWithoutLayingAnythingOut) {
  const QFont font = DefaultStyle::systemFont(15);
  const QString text = QStringLiteral("Lunch \U0001F35C at noon? \U0001F44D\U0001F3FD see you \U0001F600");
  const double width = 120;
  const QList<ElidedLine::ColouredRange> ranges = {{0, 5, QColor(0xE0, 0x30, 0x30)}};
  const QImage first = renderLine(
      width, 1, [&](QPainter& p, const QRectF& box) { ElidedLine::cached(text, font, width, ranges).paint(p, box); });
  const int lines = ElidedLine::made();
  const int pictures = EmojiPictureCache::instance().made();
  const QImage again = renderLine(
      width, 1, [&](QPainter& p, const QRectF& box) { ElidedLine::cached(text, font, width, ranges).paint(p, box); });
  EXPECT_EQ(ElidedLine::made(), lines);
  EXPECT_EQ(EmojiPictureCache::instance().made(), pictures);
  EXPECT_EQ(compare(first, again).pixels, 0);
  // Another colour of the same range is another line.
  const QList<ElidedLine::ColouredRange> other = {{0, 5, QColor(0x30, 0x30, 0xE0)}};
  const QImage recoloured = renderLine(
      width, 1, [&](QPainter& p, const QRectF& box) { ElidedLine::cached(text, font, width, other).paint(p, box); });
  EXPECT_EQ(ElidedLine::made(), lines + 1);
  EXPECT_GT(compare(first, recoloured).pixels, 0);
}

}  // namespace

TEST(EmojiStandInTest, EachFontKeepsItsOwnKeyWhileSeveralTakeTurns) {
  // A row's labels take turns between fonts: each must come back with its own key, a font that
  // differs only in its families included, and one pushed out by newer ones written out again.
  std::vector<QFont> fonts;
  for (const int size : {11, 12, 13, 14, 15, 16}) fonts.push_back(textFont(size));
  QFont otherFamilies = fonts[0];
  otherFamilies.setFamilies({QStringLiteral("DejaVu Sans")});
  fonts.push_back(otherFamilies);
  const auto written = [](const QFont& f) { return f.key() + f.families().join(QLatin1Char(',')); };
  for (const std::vector<size_t>& turns :
       {std::vector<size_t>{0, 6, 0, 6, 1, 0}, {0, 1, 2, 3, 0, 1, 2, 3}, {0, 1, 2, 3, 4, 5, 0, 6, 5}}) {
    for (const size_t f : turns) EXPECT_EQ(emojistandin::fontKey(fonts[f]), written(fonts[f])) << "font " << f;
  }
  EXPECT_NE(written(fonts[0]), written(fonts[6]));
}

// One line of a received text of any length lays out only its start: what can show on a line.
TEST(EmojiStandInTest, AHugeTextIsLaidOutAsItsStart) {
  const QFont font = DefaultStyle::systemFont(15);
  const QString emoji = QStringLiteral("\U0001F600");
  for (const QString& huge : {QString(1 << 20, QLatin1Char('a')), QStringLiteral("x") + emoji.repeated(1 << 19),
                              QString(1 << 20, QChar(0x200B))}) {
    for (const double width : {200.0, 1e7}) {
      const ElidedLine& line = ElidedLine::cached(huge, font, width, {});
      SCOPED_TRACE(width);
      EXPECT_LE(line.text().size(), foundation::kPreviewTextLimit + 1);
      EXPECT_TRUE(line.text().endsWith(QChar(0x2026))) << "the cut shows";
      EXPECT_TRUE(huge.startsWith(line.text().chopped(1)));
    }
  }
}
