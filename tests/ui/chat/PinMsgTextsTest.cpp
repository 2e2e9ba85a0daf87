// The texts of the pinned-message bar as drawn: one line cut at the tail when folded, at most
// two when expanded, emoji, right-to-left and mixed scripts, and the two-coloured sender line.
// Renders the three forms with those texts to PNGs.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

#include "PinMsgTestSupport.h"
#include "TestSupport.h"

using pintest::kBarWidth;

namespace {

// A single UTF-16 unit, so chop(1) further down takes the whole mark off a cut line.
const QChar kEllipsis(0x2026);

// The columns of the label that hold ink (anything not white) in the host's rendering.
struct Ink {
  // Both columns count from the label's own left edge, and `right` is the last inked column
  // itself. They stay -1 together when the label is blank.
  int left = -1;
  int right = -1;
  bool any() const { return left >= 0; }
};

// The host is grabbed rather than the label, so whatever else is drawn inside the label's
// rectangle counts as ink too. Pixels are read one to one with widget coordinates, which needs a
// device pixel ratio of 1.
Ink inkOf(QWidget& host, QWidget* label) {
  const QImage image = host.grab().toImage();
  const QRect area(label->mapTo(&host, QPoint(0, 0)), label->size());
  Ink ink;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const QColor c = image.pixelColor(x, y);
      // One channel under 235 is enough: the green 00D790 (0, 215, 144) counts, a faint edge of
      // 240, 240, 240 does not. The first such column fixes `left`, each later one moves `right`,
      // and the break only ends the walk down that column.
      if (c.red() < 235 || c.green() < 235 || c.blue() < 235) {
        if (ink.left < 0) ink.left = x - area.left();
        ink.right = x - area.left();
        break;
      }
    }
  return ink;
}

// Black or grey text has saturation 0 however dark it is, so only real colour passes; the second
// bound leaves out pixels too dark for their hue to mean much.
bool hasColouredPixel(QWidget& host, QWidget* label) {
  const QImage image = host.grab().toImage();
  const QRect area(label->mapTo(&host, QPoint(0, 0)), label->size());
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (image.pixelColor(x, y).hsvSaturation() > 120 && image.pixelColor(x, y).value() > 120) return true;
  return false;
}

}  // namespace

TEST(PinMsgTextsTest, TitlesAreCutAtTheTailToTheLinesOfTheirForm) {
  const struct {
    const char* name;
    int type;
    QString title;
    int lines;
    // Whether the last visible line must end in the ellipsis. A short title can be cut as well:
    // "first\nsecond" loses its second line when folded.
    bool cut;
  } cases[] = {
      {"folded short", PinMsgView::kTypeFolded, pintest::kShort, 1, false},
      {"folded long", PinMsgView::kTypeFolded, pintest::kLong, 1, true},
      {"folded line break", PinMsgView::kTypeFolded, QStringLiteral("first\nsecond"), 1, true},
      {"folded emoji", PinMsgView::kTypeFolded, pintest::kEmoji, 1, false},
      {"folded right-to-left long", PinMsgView::kTypeFolded, pintest::kArabic, 1, true},
      {"expanded short", PinMsgView::kTypeExpanded, pintest::kShort, 1, false},
      {"expanded beyond two lines", PinMsgView::kTypeExpanded, pintest::kLong, 2, true},
      {"expanded mixed scripts", PinMsgView::kTypeExpanded, pintest::kMixed, 1, false},
      {"tip", PinMsgView::kTypeTip, QStringLiteral("Don't show again"), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pintest::PinList list;
    PinMsgView* bar = list.add(c.type, c.title);
    list.show();
    const QStringList lines = bar->titleLabel()->visibleLines();
    // Stops the test here on a wrong count, since lines.last() below needs at least one line.
    ASSERT_EQ(lines.size(), c.lines) << lines.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(lines.last().endsWith(kEllipsis), c.cut) << lines.last().toStdString();
    const QFontMetricsF metrics(bar->titleLabel()->font());
    for (const QString& line : lines)
      EXPECT_LE(metrics.horizontalAdvance(line), bar->titleLabel()->width()) << line.toStdString();
    // What is shown is the text's own beginning, in order.
    QString shown = lines.join(QStringLiteral(" "));
    // The ellipsis is not part of the title, so it goes before the comparison: "first…" becomes
    // "first", a beginning of "first second".
    if (c.cut) shown.chop(1);
    QString simplified = c.title;
    simplified.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // simplified() on both sides evens out the blanks, as joining wrapped lines with a space may
    // double the one at the wrapping point.
    EXPECT_TRUE(simplified.simplified().startsWith(shown.simplified())) << shown.toStdString();
    // A beginning alone would also accept a title that lost its tail without an ellipsis, so an
    // uncut one has to match in full.
    if (!c.cut) {
      EXPECT_EQ(shown.simplified(), simplified.simplified());
    }
    // The lines above come from the label's own account of its text; this checks that something
    // was really painted.
    EXPECT_TRUE(inkOf(list.widget, bar->titleLabel()).any());
  }
}

// Both titles are far shorter than the label, so the side they rest on shows. With a 420 bar the
// label is 320 wide: the Hebrew ink must reach column 316 and start after 106, the English must
// start by 3 and end before 160.
TEST(PinMsgTextsTest, RightToLeftTitlesHugTheRightEdge) {
  for (const QString& title : {pintest::kHebrew, pintest::kShort}) {
    SCOPED_TRACE(title.toStdString());
    pintest::PinList list;
    PinMsgView* bar = list.add(PinMsgView::kTypeFolded, title);
    list.show();
    const Ink ink = inkOf(list.widget, bar->titleLabel());
    ASSERT_TRUE(ink.any());
    const int w = bar->titleLabel()->width();
    if (title.isRightToLeft()) {
      EXPECT_GE(ink.right, w - 4);
      EXPECT_GT(ink.left, w / 3);
    } else {
      EXPECT_LE(ink.left, 3);
      EXPECT_LT(ink.right, w / 2);
    }
  }
}

TEST(PinMsgTextsTest, EmojiAreDrawnInColour) {
  pintest::PinList list;
  PinMsgView* bar = list.add(PinMsgView::kTypeFolded, pintest::kEmoji);
  list.show();
  // The title's own colour is a translucent black, so emoji drawn as plain glyphs in it would fail
  // here.
  EXPECT_TRUE(hasColouredPixel(list.widget, bar->titleLabel()));
}

TEST(PinMsgTextsTest, TheSenderLineKeepsItsTwoColoursAndIsCutAtTheTail) {
  pintest::PinList list;
  PinMsgView* bar = list.add(PinMsgView::kTypeExpanded, pintest::kShort, QStringLiteral("2"),
                             pintest::senderLine(QStringLiteral("Alice"), QStringLiteral("2024/05/17 09:30")));
  PinMsgView* longName =
      list.add(PinMsgView::kTypeExpanded, pintest::kShort, QStringLiteral("2"),
               pintest::senderLine(QString(60, QLatin1Char('W')), QStringLiteral("2024/05/17 09:30")));
  list.show();

  EXPECT_EQ(bar->subTitleLabel()->visibleLines(), QStringList{QStringLiteral("Alice  2024/05/17 09:30")});
  // The name is green, the date grey: sample the darkest pixel under each part.
  const QImage image = list.widget.grab().toImage();
  const QFontMetricsF metrics(bar->subTitleLabel()->font());
  const QPoint origin = bar->subTitleLabel()->mapTo(&list.widget, QPoint(0, 0));
  // Takes columns `from` up to but not including `to`, counted from the label's left edge, and
  // compares by the strongest channel. A blank stretch gives back white.
  auto darkest = [&](int from, int to) {
    QColor best(Qt::white);
    for (int x = origin.x() + from; x < origin.x() + to; ++x)
      for (int y = origin.y(); y < origin.y() + bar->subTitleLabel()->height(); ++y)
        if (image.pixelColor(x, y).value() < best.value()) best = image.pixelColor(x, y);
    return best;
  };
  const int nameEnd = int(metrics.horizontalAdvance(QStringLiteral("Alice")));
  const QColor name = darkest(0, nameEnd);
  // Starts past the two blanks and one pixel further, to make up for widths rounded down, so that
  // the name's green edge stays out of the date's sample.
  const QColor date = darkest(nameEnd + int(metrics.horizontalAdvance(QStringLiteral("  "))) + 1,
                              int(metrics.horizontalAdvance(QStringLiteral("Alice  2024/05/17 09:30"))));
  EXPECT_GT(name.green(), name.red() + 80);
  EXPECT_LT(std::abs(date.red() - date.green()), 12);
  // White would pass the grey check above, its channels being equal, so this proves the date was
  // drawn. Its colour has alpha 0x42 (66), which over white gives 255 - 66 = 189.
  EXPECT_LT(date.value(), 220);

  // Sixty wide letters outgrow the label by themselves, so the cut falls inside the name and the
  // date is not shown.
  const QStringList cut = longName->subTitleLabel()->visibleLines();
  ASSERT_EQ(cut.size(), 1);
  EXPECT_TRUE(cut.first().endsWith(kEllipsis));
  EXPECT_TRUE(cut.first().startsWith(QStringLiteral("WWWW")));
}

// The pictures are compared with nothing; the test fails only if a snapshot comes back null.
TEST(PinMsgTextsTest, SnapshotsOfTheThreeForms) {
  // `counts` and `senders` below are read by the same index, so a title added here needs an entry
  // in both.
  const QList<QString> titles{pintest::kShort, pintest::kLong, pintest::kEmoji, pintest::kArabic, pintest::kMixed};
  {
    pintest::PinList folded;
    const QStringList counts{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("5"),
                             QStringLiteral("99")};
    for (int i = 0; i < titles.size(); ++i) folded.add(PinMsgView::kTypeFolded, titles[i], counts[i]);
    folded.show();
    EXPECT_FALSE(testsupport::saveSnapshot(&folded.widget, QStringLiteral("PinMsgView-folded")).isNull());
  }
  {
    pintest::PinList expanded;
    const QList<RichText> senders{
        pintest::senderLine(QStringLiteral("Alice Chen"), QStringLiteral("2024/05/17 09:30")),
        pintest::senderLine(QStringLiteral("Bartholomew Alexander Richardson-Montgomery III"),
                            QStringLiteral("2024/05/16 18:05")),
        pintest::senderLine(QStringLiteral("🐱 Mimi"), QStringLiteral("2024/05/15 07:00")),
        pintest::senderLine(QStringLiteral("ليلى"), QStringLiteral("2024/05/14 21:45")),
        pintest::senderLine(QStringLiteral("山田 太郎"), QStringLiteral("2024/05/13 12:00")),
    };
    for (int i = 0; i < titles.size(); ++i)
      expanded.add(PinMsgView::kTypeExpanded, titles[i], QStringLiteral("5"), senders[i]);
    expanded.add(PinMsgView::kTypeTip, QStringLiteral("Don't show again"));
    expanded.show();
    EXPECT_FALSE(testsupport::saveSnapshot(&expanded.widget, QStringLiteral("PinMsgView-expanded")).isNull());
  }
  {
    pintest::PinList tip;
    tip.add(PinMsgView::kTypeTip, QStringLiteral("Don't show again"));
    tip.add(PinMsgView::kTypeTip, QStringLiteral("لا تظهر مرة أخرى"));
    // Far longer than the row, to show how the thin form treats a text that does not fit.
    tip.add(PinMsgView::kTypeTip, QStringLiteral("ဤပင်တွဲထားသော မက်ဆေ့ချ်ကို ရှာမတွေ့ပါ။ နောက်ထပ် မပြပါနှင့် ") + pintest::kLong);
    tip.show();
    EXPECT_FALSE(testsupport::saveSnapshot(&tip.widget, QStringLiteral("PinMsgView-tip")).isNull());
  }
}
