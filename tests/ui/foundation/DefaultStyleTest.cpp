/*
 * Pins the shared style values: duration presets, named colours, the card palette with its index
 * table, quick reactions, the font ladder and hex colour parsing. Most tests compare the style
 * functions with tables written out here, so a deliberate change of a value has to be made in both
 * places. Font sizes also depend on a stored user default, which the fixture sets and clears
 * around its tests. The snapshot tests reuse the same tables to draw pictures, and the last two
 * tests check that emoji get colour glyphs without changing the font of plain text.
 */
#include "ui/foundation/DefaultStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/UserDefaults.h"
#include "ui/foundation/ColorHex.h"

using foundation::colorFromHex;

namespace {

// Cuts the "#" from Qt's "#rrggbb" form and puts it in upper case to match the tables. Alpha is
// lost here, so callers have to check it on their own.
QString hexOf(const QColor& c) {
  return c.name(QColor::HexRgb).mid(1).toUpper();
}

using FontFn = std::function<QFont(QFont::Weight, bool)>;
// `base` is the pixel size with the flag off; `offset` is added to the stored app size with the
// flag on. Each row keeps base = 17 + offset, for example 24 = 17 + 7, because 17 is the default
// app size.
struct Rung {
  const char* name;
  FontFn font;
  int base;
  int offset;
};

// The rows hold the functions and not finished fonts, so every call to one sees the app size
// stored at that moment.
const std::vector<Rung>& ladder() {
  static const std::vector<Rung> rungs{
      {"navTitleFont24", DefaultStyle::navTitleFont24, 24, 7},
      {"balanceTitleFont36", DefaultStyle::balanceTitleFont36, 36, 19},
      {"navSubTitleFont20", DefaultStyle::navSubTitleFont20, 20, 3},
      {"font18", DefaultStyle::font18, 18, 1},
      {"titleFont17", DefaultStyle::titleFont17, 17, 0},
      {"titleFont16", DefaultStyle::titleFont16, 16, -1},
      {"font16", DefaultStyle::font16, 16, -1},
      {"bodyFont15", DefaultStyle::bodyFont15, 15, -2},
      {"bodyFont14", DefaultStyle::bodyFont14, 14, -3},
      {"subFont13", DefaultStyle::subFont13, 13, -4},
      {"subFont12", DefaultStyle::subFont12, 12, -5},
      {"detailFont10", DefaultStyle::detailFont10, 10, -7},
      {"detailFont11", DefaultStyle::detailFont11, 10, -7},
  };
  return rungs;
}

// `hex` has to be upper case without "#", the form hexOf returns, because the two are compared as
// text.
struct Named {
  const char* name;
  std::function<QColor()> color;
  const char* hex;
};

const std::vector<Named>& namedColors() {
  static const std::vector<Named> colors{
      {"mainColor", DefaultStyle::mainColor, "03071A"},
      {"subColor", DefaultStyle::subColor, "8D92A6"},
      {"greenTextColor", DefaultStyle::greenTextColor, "0AB87F"},
      {"brightYellowColor", DefaultStyle::brightYellowColor, "FFE538"},
      {"paleGrayColor", DefaultStyle::paleGrayColor, "FAFAFA"},
      {"silverGrayColor", DefaultStyle::silverGrayColor, "EBEBEB"},
      {"paleBlueGrayColor", DefaultStyle::paleBlueGrayColor, "E6E9F2"},
  };
  return colors;
}

// Palette positions 1..19.
const QStringList kPaletteHex{"FFA1A1", "FEC194", "FF5898", "FFB1CF", "FF9900", "FFDE33", "FFC700",
                              "C9FF33", "9EFF00", "9FFF80", "00D780", "34B7FF", "63DFFE", "BFC9FF",
                              "B4CDFF", "D6CCFF", "9A80FF", "FF8934", "ECEFFF"};

class DefaultStyleTest : public ::testing::Test {
 protected:
  // The defaults store is shared by the whole process, so a size left behind would change the
  // fonts that later tests see.
  void TearDown() override { platform::UserDefaults::standard().removeObjectForKey("kAppFontSizeValue"); }
  // An invalid QVariant stands for "no size chosen"; the font tests then expect the default of 17.
  static void setAppFontSize(const QVariant& value) {
    platform::UserDefaults::standard().setObject(value, "kAppFontSizeValue");
  }
};

TEST_F(DefaultStyleTest, DurationPresets) {
  // Presets are counted in seconds. "Forever" is a finite length of 40 years of 365 days,
  // 1261440000 seconds, so it can be compared like any other preset.
  EXPECT_EQ(DefaultStyle::INTERVAL_FOREVER, 40LL * 365 * 86400);
  EXPECT_EQ(DefaultStyle::INTERVAL_DEFAULT, DefaultStyle::INTERVAL_FOREVER);
  EXPECT_EQ(DefaultStyle::INTERVAL_1_WEEK, DefaultStyle::INTERVAL_7_DAY);
  // A negative value cannot be mistaken for a real length, as the shortest preset is 0.
  EXPECT_EQ(DefaultStyle::INTERVAL_CUSTOM, -1);
  const std::vector<std::pair<qint64, qint64>> table{
      {DefaultStyle::INTERVAL_ZERO, 0},
      {DefaultStyle::INTERVAL_3_SEC, 3},
      {DefaultStyle::INTERVAL_5_SEC, 5},
      {DefaultStyle::INTERVAL_10_SEC, 10},
      {DefaultStyle::INTERVAL_30_SEC, 30},
      {DefaultStyle::INTERVAL_1_MIN, 60},
      {DefaultStyle::INTERVAL_5_MIN, 300},
      {DefaultStyle::INTERVAL_10_MIN, 600},
      {DefaultStyle::INTERVAL_15_MIN, 900},
      {DefaultStyle::INTERVAL_30_MIN, 1800},
      {DefaultStyle::INTERVAL_1_HR, 3600},
      {DefaultStyle::INTERVAL_2_HR, 7200},
      {DefaultStyle::INTERVAL_3_HR, 10800},
      {DefaultStyle::INTERVAL_6_HR, 21600},
      {DefaultStyle::INTERVAL_12_HR, 43200},
      {DefaultStyle::INTERVAL_1_DAY, 86400},
      {DefaultStyle::INTERVAL_2_DAY, 172800},
      {DefaultStyle::INTERVAL_3_DAY, 259200},
      {DefaultStyle::INTERVAL_5_DAY, 432000},
      {DefaultStyle::INTERVAL_7_DAY, 604800},
      {DefaultStyle::INTERVAL_15_DAY, 1296000},
      {DefaultStyle::INTERVAL_30_DAY, 2592000},
      {DefaultStyle::INTERVAL_FOREVER, 1261440000},
  };
  for (const auto& [value, seconds] : table) {
    EXPECT_EQ(value, seconds);
  }
}

TEST_F(DefaultStyleTest, NamedColoursAreOpaqueAndExact) {
  for (const Named& n : namedColors()) {
    EXPECT_EQ(hexOf(n.color()), n.hex) << n.name;
    EXPECT_EQ(n.color().alpha(), 255) << n.name;
  }
}

TEST_F(DefaultStyleTest, PaletteInPositionOrder) {
  const QList<QColor> palette = DefaultStyle::getKanbanCardColorArray();
  // An assertion and not an expectation: the loop and the lookups below index the list and must
  // not run on one that is too short.
  ASSERT_EQ(palette.size(), 19);
  for (int i = 0; i < 19; ++i) {
    EXPECT_EQ(hexOf(palette[i]), kPaletteHex[i]) << "position " << i + 1;
    EXPECT_EQ(palette[i].alpha(), 255);
  }
  EXPECT_EQ(palette.first(), DefaultStyle::bubbleColorRed1());
  // List indexes start at 0 and positions at 1, so index 10 is position 11, "00D780" in the table
  // above.
  EXPECT_EQ(palette[10], DefaultStyle::bubbleColorGreen4());
  EXPECT_EQ(palette[17], DefaultStyle::bubbleColorBrown());
  EXPECT_EQ(palette.last(), DefaultStyle::coverColor19());
}

TEST_F(DefaultStyleTest, KanbanColourIndexTable) {
  // Entry i is the one-based palette position for colour index i: index 0 gives 19, index 16 gives
  // 1. The order follows no formula, so the table has to be spelled out.
  const std::vector<int> expected{19, 14, 15, 13, 12, 16, 17, 11, 10, 9, 8, 6, 7, 5, 18, 2, 1, 4, 3};
  std::vector<int> positions;
  for (int index = 0; index <= 18; ++index) {
    positions.push_back(DefaultStyle::getKanbanCardColorIndex(index));
  }
  EXPECT_EQ(positions, expected);
  // Every palette position is reachable exactly once.
  std::vector<int> sorted = positions;
  // Nineteen sorted results that equal 1 to 19 leave no room for a duplicate or a gap.
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 19; ++i) EXPECT_EQ(sorted[i], i + 1);

  const QList<QColor> palette = DefaultStyle::getKanbanCardColorArray();
  // The position needs the - 1 before it can index the list: colour index 0 gives position 19,
  // which is palette[18].
  EXPECT_EQ(palette[DefaultStyle::getKanbanCardColorIndex(0) - 1], DefaultStyle::coverColor19());
  EXPECT_EQ(palette[DefaultStyle::getKanbanCardColorIndex(16) - 1], DefaultStyle::bubbleColorRed1());
  // Out of range stays a valid position, so palette lookups cannot run off the end.
  for (const int bad : {-1, 19, 1000}) {
    // Only the range is pinned for bad input; which position comes back is left open.
    const int position = DefaultStyle::getKanbanCardColorIndex(bad);
    EXPECT_GE(position, 1);
    EXPECT_LE(position, 19);
  }
}

TEST_F(DefaultStyleTest, QuickReactionLists) {
  // The ids are not consecutive, since 4 is left out. Code has to walk this list and not count
  // from 1 to its size.
  EXPECT_EQ(DefaultStyle::emojiTable(), (QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
  const QStringList names{"emoji_ok_hand",
                          "emoji_downcast_face_with_sweat",
                          "emoji_cyanheart",
                          "emoji_face_with_tears_of_joy",
                          "emoji_smiling_face_with_heart_eyes",
                          "emoji_face_with_symbols_on_mouth",
                          "emoji_partying_face",
                          "emoji_face_screaming_in_fear",
                          "emoji_loudly_crying_face",
                          "emoji_smiling_face_with_sunglasses"};
  EXPECT_EQ(DefaultStyle::emojiListArr(), names);
  const auto& dict = DefaultStyle::emojiListDict();
  EXPECT_EQ(dict.size(), 10);
  EXPECT_FALSE(dict.contains("4"));
  for (int i = 0; i < DefaultStyle::emojiTable().size(); ++i) {
    // The id list and the name list run in parallel, and the dictionary is keyed by the id as
    // text. Id 5 sits at index 3, so "5" must lead to "emoji_face_with_tears_of_joy".
    EXPECT_EQ(dict.value(QString::number(DefaultStyle::emojiTable()[i])), names[i]);
  }
}

TEST_F(DefaultStyleTest, FontLadderFollowsInAppFontSize) {
  // Flag off: the base size whatever is stored; flag on: stored size + offset.
  for (const QVariant& stored :
       {QVariant(), QVariant(15), QVariant(17), QVariant(19), QVariant(23), QVariant(QStringLiteral("20"))}) {
    setAppFontSize(stored);
    // The text "20" counts as a stored size as well, so toInt turns it into the same 20 that the
    // fonts must use.
    const int appSize = stored.isValid() ? stored.toInt() : 17;
    for (const Rung& r : ladder()) {
      for (const QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::Bold}) {
        const QFont off = r.font(weight, false);
        const QFont on = r.font(weight, true);
        EXPECT_EQ(off.pixelSize(), r.base) << r.name;
        // With 23 stored, navTitleFont24 must come out at 23 + 7 = 30 and detailFont10 at 23 - 7 =
        // 16, while both keep 24 and 10 with the flag off.
        EXPECT_EQ(on.pixelSize(), appSize + r.offset) << r.name << " at " << appSize;
        EXPECT_EQ(off.weight(), weight) << r.name;
        EXPECT_EQ(on.weight(), weight) << r.name;
      }
    }
  }
  // At the default size both forms agree.
  setAppFontSize(QVariant());
  for (const Rung& r : ladder()) {
    // Compares whole fonts, so a family or weight that differs between the two forms fails here
    // even when the sizes agree.
    EXPECT_EQ(r.font(QFont::Normal, true), r.font(QFont::Normal, false)) << r.name;
  }
  // detailFont11 is the 10-point rung: 13 points at an in-app size of 20.
  setAppFontSize(20);
  EXPECT_EQ(DefaultStyle::detailFont11(QFont::Normal, true).pixelSize(), 13);
  // 20 - 2 = 18.
  EXPECT_EQ(DefaultStyle::bodyFont15(QFont::Normal, true).pixelSize(), 18);
  // A size far below the offered ones still gives a usable font.
  setAppFontSize(3);
  // The plain sum would be 3 - 7 = -4, and QFont does not accept a pixel size of zero or less, so
  // the result must be held at 1 or more.
  EXPECT_GE(DefaultStyle::detailFont10(QFont::Normal, true).pixelSize(), 1);
}

TEST(ColorFromHex, Table) {
  // `alpha` is what the caller asks for and `expectAlpha` what the colour ends up with. They
  // differ for text of the wrong length, which gives opaque red and drops the requested alpha.
  struct Case {
    QString text;
    double alpha;
    QString hex;
    double expectAlpha;
  };
  // Outer white space and one "#" are removed first, and exactly six characters must remain.
  // "##0AB87F" still has seven and turns red. "12GG34" has six, but only 12 is read, which lands
  // in the lowest byte as blue: 000012.
  const QList<Case> cases{
      {"0AB87F", 1.0, "0AB87F", 1.0},     {" #0ab87f\n", 1.0, "0AB87F", 1.0},
      {"\t0ab87f  ", 0.5, "0AB87F", 0.5}, {"#FFFFFF", 0.25, "FFFFFF", 0.25},
      {"000000", 1.0, "000000", 1.0},     {"abc", 0.5, "FF0000", 1.0},       // short form is not accepted
      {"#abc", 0.5, "FF0000", 1.0},       {"0AB87FCC", 0.5, "FF0000", 1.0},  // no eight-digit form
      {"", 0.3, "FF0000", 1.0},           {"##0AB87F", 1.0, "FF0000", 1.0},  // only one "#" is dropped
      {"GHIJKL", 0.4, "000000", 0.4},                                        // six non-hex characters read as 0
      {"12GG34", 1.0, "000012", 1.0},                                        // reading stops at the first non-digit
  };
  for (const Case& c : cases) {
    const QColor color = colorFromHex(c.text, c.alpha);
    EXPECT_EQ(hexOf(color), c.hex) << c.text.toStdString();
    // The margin of one 8-bit step allows for QColor storing alpha as an integer, not as the exact
    // fraction.
    EXPECT_NEAR(color.alphaF(), c.expectAlpha, 1.0 / 255) << c.text.toStdString();
  }
  // Leaving out the alpha argument must give an opaque colour, as QColor equality compares alpha
  // too.
  EXPECT_EQ(colorFromHex("8D92A6"), QColor(0x8D, 0x92, 0xA6));
}

TEST_F(DefaultStyleTest, CachedColoursFromManyThreads) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each one writes its own element and the vector never
  // reallocates under them; no lock is needed.
  std::vector<QRgb> seen(8);
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop goes on counting while the threads run.
    threads.emplace_back([t, &seen] {
      // XOR folds two colours into one number to compare. Both are opaque, so the alpha bytes
      // cancel: FFDE33 with E6E9F2 gives 1937C1.
      seen[t] = DefaultStyle::getKanbanCardColorArray()[5].rgba() ^ DefaultStyle::paleBlueGrayColor().rgba();
      (void)DefaultStyle::emojiListArr();
    });
  }
  // All threads must be joined before `seen` is read, and before the vector goes, since destroying
  // a running std::thread ends the program.
  for (auto& th : threads) th.join();
  for (const QRgb v : seen) EXPECT_EQ(v, seen.front());
  EXPECT_EQ(seen.front(), colorFromHex("FFDE33").rgba() ^ colorFromHex("e6e9f2").rgba());
}

TEST_F(DefaultStyleTest, QuickReactionImagesExistAndRender) {
  QWidget panel;
  panel.setStyleSheet("QWidget { background: white; }");
  auto* row = new QHBoxLayout(&panel);
  for (const QString& name : DefaultStyle::emojiListArr()) {
    QSvgRenderer renderer(QStringLiteral(":/images/%1.svg").arg(name));
    ASSERT_TRUE(renderer.isValid()) << name.toStdString();
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without the fill, the alpha check below could pass on
    // leftover memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter has to let go of the image before its pixels are read and copied into a pixmap.
    painter.end();
    // A file can parse and still draw nothing, so the centre pixel must have been painted.
    EXPECT_GT(image.pixelColor(16, 16).alpha(), 0) << name.toStdString();
    auto* label = new QLabel(&panel);
    label->setPixmap(QPixmap::fromImage(image));
    row->addWidget(label);
  }
  panel.adjustSize();
  EXPECT_FALSE(testsupport::saveSnapshot(&panel, "DefaultStyle-quickReactions").isNull());
}

TEST_F(DefaultStyleTest, SnapshotFontLadder) {
  setAppFontSize(QVariant());
  QWidget panel;
  panel.setStyleSheet("background: white;");
  auto* layout = new QVBoxLayout(&panel);
  for (const Rung& r : ladder()) {
    // Each label spells out its own name and base size, such as "navTitleFont24 24", so the
    // picture can be read without this table.
    auto* label = new QLabel(QStringLiteral("%1 %2").arg(QString::fromLatin1(r.name)).arg(r.base), &panel);
    label->setFont(r.font(QFont::Medium, false));
    QPalette pal = label->palette();
    // QLabel takes its text colour from the WindowText role.
    pal.setColor(QPalette::WindowText, DefaultStyle::mainColor());
    label->setPalette(pal);
    layout->addWidget(label);
  }
  panel.adjustSize();
  EXPECT_FALSE(testsupport::saveSnapshot(&panel, "DefaultStyle-fontLadder").isNull());
}

TEST_F(DefaultStyleTest, SnapshotColourSwatches) {
  QWidget panel;
  panel.setStyleSheet("QWidget { background: white; }");
  auto* grid = new QGridLayout(&panel);
  QList<QPair<QString, QColor>> swatches;
  for (const Named& n : namedColors()) swatches.append({QString::fromLatin1(n.name), n.color()});
  const QList<QColor> palette = DefaultStyle::getKanbanCardColorArray();
  // Captions are one-based to match the palette positions. With the seven named colours in front,
  // 26 swatches are drawn.
  for (int i = 0; i < palette.size(); ++i) swatches.append({QString::number(i + 1), palette[i]});
  int i = 0;
  for (const auto& [name, color] : swatches) {
    auto* swatch = new QLabel(&panel);
    swatch->setFixedSize(48, 32);
    swatch->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #ccc;").arg(color.name()));
    auto* caption = new QLabel(name, &panel);
    caption->setFont(DefaultStyle::subFont12(QFont::Normal, false));
    // Seven swatches to a line, and each line takes two grid rows, one for the colour and one for
    // its caption. Item 9 goes to row 2, column 2, with its caption in row 3.
    grid->addWidget(swatch, (i / 7) * 2, i % 7);
    grid->addWidget(caption, (i / 7) * 2 + 1, i % 7);
    ++i;
  }
  panel.adjustSize();
  EXPECT_FALSE(testsupport::saveSnapshot(&panel, "DefaultStyle-colours").isNull());
}

}  // namespace

namespace {

// Pixels whose channels differ clearly: coloured, not a shade of grey.
int colouredPixels(const QImage& image) {
  // The gap between the strongest and the weakest channel measures colour: (200, 150, 120) has a
  // gap of 80 and counts, while black, white and the greys between them have none.
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > 128 && qMax(qMax(c.red(), c.green()), c.blue()) - qMin(qMin(c.red(), c.green()), c.blue()) > 60)
        ++count;
    }
  }
  return count;
}

}  // namespace

// An emoji in a label with a ladder font, and in one with the application font, is drawn in colour.
TEST(DefaultStyleEmoji, EmojiInLabelsAreDrawnInColour) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9F\x8D\x8E");  // grinning face, red apple
  const QFont ladder = DefaultStyle::bodyFont14(QFont::Normal, false);
  EXPECT_TRUE(ladder.families().contains(QStringLiteral("Noto Color Emoji")));
  int index = 0;
  // The ladder font has to bring the emoji family by itself; the plain application font gets it
  // through withEmojiFallback.
  for (const QFont& font : {ladder, DefaultStyle::withEmojiFallback(QFont())}) {
    SCOPED_TRACE(font.families().join(QLatin1Char(',')).toStdString());
    // Numbers the snapshots, so the second font does not reuse the first one's name.
    ++index;
    QLabel label(emoji);
    label.setFont(font);
    // Black on white adds no colour of its own, so the coloured pixels counted below have to come
    // from the glyphs.
    label.setStyleSheet(QStringLiteral("background: white; color: black"));
    label.adjustSize();
    const QImage image = label.grab().toImage();
    testsupport::saveSnapshot(&label, QStringLiteral("emoji-label-%1").arg(index));
    EXPECT_GT(colouredPixels(image), 20);
  }
}

// The emoji font only fills in what the text font lacks: letters, digits and spaces keep the text
// font (a colour emoji font has digits and a space of its own, far wider).
TEST(DefaultStyleEmoji, PlainTextKeepsItsOwnFont) {
  // Mixes digits, spaces and letters, since digits and the space are what an emoji font could take
  // over.
  const QString text = QStringLiteral("13:29 hello alice, bob here");
  for (const QFont& base : {QFont(), QApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont)}) {
    SCOPED_TRACE(base.families().join(QLatin1Char(',')).toStdString());
    const QFont withEmoji = DefaultStyle::withEmojiFallback(base);
    EXPECT_NE(QFontInfo(withEmoji).family(), QStringLiteral("Noto Color Emoji"));
    EXPECT_EQ(QFontInfo(withEmoji).family(), QFontInfo(base).family());
    // QFontInfo describes only the font's main match. Comparing widths also catches a single digit
    // or space that was drawn from another family.
    EXPECT_DOUBLE_EQ(QFontMetricsF(withEmoji).horizontalAdvance(text), QFontMetricsF(base).horizontalAdvance(text));
  }
}
