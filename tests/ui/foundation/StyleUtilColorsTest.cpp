// Colours, the branded edition's substitutions, numbers, text measuring and buttons.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPushButton>

#include "TestSupport.h"
#include "platform/Bundle.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

// Readable failure output for texts.

namespace {

QColor rgb(const char* hex) {
  const uint value = QString::fromLatin1(hex).toUInt(nullptr, 16);
  return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

// Runs the test in the branded edition through a bundle configuration of its own.
class StyleUtilBrandedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile compiled(QStringLiteral(":/config/bundle.json"));
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
    QJsonObject config = QJsonDocument::fromJson(compiled.readAll()).object();
    config.insert(QStringLiteral("LANGUAGE_SET"), QStringLiteral("Tessalorne"));
    config.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.dunmar.tessalorne"));
    path = testsupport::freshDir(QStringLiteral("bundle")) + QStringLiteral("/bundle.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(config).toJson());
    file.close();
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(path));
    ASSERT_TRUE(StyleUtil::isTessalorneApp());
  }
  void TearDown() override { platform::Bundle::overrideConfigurationFile(QString()); }
  QString path;
};

TEST(StyleUtilColorsTest, HexTexts) {
  EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("80FF0000")), QColor(255, 0, 0, 128));
  EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("ff0000")), QColor(255, 0, 0, 255));
  EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("4286F5")), rgb("4286F5"));
  EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("00ffffff")), QColor(255, 255, 255, 0));
  // Lengths other than 6 and 8, and non-hex digits, give no colour.
  for (const char* bad : {"", "FFF", "12345", "1234567", "123456789", "GG0000", "#12345", "+12345"}) {
    EXPECT_FALSE(StyleUtil::colorWithHex(QString::fromLatin1(bad)).isValid()) << bad;
  }

  // The explicit alpha wins over the alpha digits.
  const QColor half = StyleUtil::colorWithHex(QStringLiteral("10FF0000"), 0.5);
  EXPECT_EQ(half.red(), 255);
  EXPECT_EQ(half.green(), 0);
  EXPECT_NEAR(half.alphaF(), 0.5, 0.01);
  EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("0AB87F"), 1.0), rgb("0AB87F"));
}

TEST(StyleUtilColorsTest, StandardEditionKeepsColours) {
  ASSERT_FALSE(StyleUtil::isTessalorneApp());
  EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("0AB87F")), rgb("0AB87F"));
  EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("00D790")), rgb("00D790"));
  EXPECT_EQ(StyleUtil::getGradientColorArray(), (QList<QColor>{rgb("34B7FF"), rgb("00D780")}));
  EXPECT_EQ(StyleUtil::getGradientHoverColorArray(), (QList<QColor>{rgb("25AAF4"), rgb("14B876")}));
}

TEST_F(StyleUtilBrandedTest, EachReplacedConfigurationChangesTheEditionAtOnce) {
  // The edition is kept between colours; a replaced configuration must still be seen by the next.
  for (const bool branded : {false, true, false, true}) {
    ASSERT_TRUE(platform::Bundle::overrideConfigurationFile(branded ? path : QString()));
    EXPECT_EQ(StyleUtil::isTessalorneApp(), branded);
    EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("0AB87F")), rgb(branded ? "FF1633" : "0AB87F"));
  }
}

TEST_F(StyleUtilBrandedTest, SubstitutesColours) {
  const struct {
    const char* given;
    const char* used;
  } cases[] = {
      {"00D790", "F93534"},
      {"5bc957", "F93534"},
      {"7de379", "F93534"},
      {"0AB87F", "FF1633"},
      {"286350", "851e2f"},
      {"1E8574", "851e2f"},
      // Comparisons are exact: other cases of the same digits stay.
      {"0ab87f", "0ab87f"},
      {"00d790", "00d790"},
      {"5BC957", "5BC957"},
      {"4286F5", "4286F5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StyleUtil::checkConvertHex(QString::fromLatin1(c.given)), QString::fromLatin1(c.used)) << c.given;
    EXPECT_EQ(StyleUtil::colorWithHex(QString::fromLatin1(c.given)), rgb(c.used)) << c.given;
  }
  // The form with an alpha does not substitute.
  EXPECT_EQ(StyleUtil::colorWithHex(QStringLiteral("0AB87F"), 1.0), rgb("0AB87F"));
  EXPECT_EQ(StyleUtil::getGradientColorArray(), (QList<QColor>{rgb("FE8E7D"), rgb("F93534")}));
  EXPECT_EQ(StyleUtil::getGradientHoverColorArray(), (QList<QColor>{rgb("F85F47"), rgb("AF2820")}));
}

// The substitution compares texts case by case: a role written in another case than the one it
// matches would keep the standard green in the branded edition.
TEST_F(StyleUtilBrandedTest, PaletteRolesKeepTheSubstitution) {
  EXPECT_EQ(palette::accent(), rgb("F93534"));
  EXPECT_EQ(palette::accentText(), rgb("FF1633"));
  EXPECT_EQ(palette::sendHover1(), rgb("F93534"));
  EXPECT_EQ(palette::captureSelected(), rgb("F93534"));
  // As before the roles, the alpha form and DefaultStyle's green are not substituted.
  EXPECT_EQ(palette::accent(1.0), rgb("00D790"));
  EXPECT_EQ(DefaultStyle::greenTextColor(), rgb("0AB87F"));
  EXPECT_EQ(palette::mainText(), rgb("03071A"));
}

TEST(StyleUtilColorsTest, AvatarColours) {
  for (qint64 n : {0, 7, -3, -7, 14}) EXPECT_EQ(StyleUtil::getAvatarBGColor(n), rgb("4286F5")) << n;
  EXPECT_EQ(StyleUtil::getAvatarBGColor(8), rgb("E95376"));
  EXPECT_EQ(StyleUtil::getAvatarBGColor(6), rgb("5CCB15"));
  EXPECT_EQ(StyleUtil::getAvatarBGColor(2), rgb("FFC400"));
  // 2^31 + 1 wraps to a negative 32-bit value, which takes colour 0 (unwrapped it would be 2).
  EXPECT_EQ(StyleUtil::getAvatarBGColor(2147483649LL), rgb("4286F5"));

  EXPECT_EQ(StyleUtil::getTxtNum(QStringLiteral("ab")), 195u);
  EXPECT_EQ(StyleUtil::getTxtNum(QString()), 0u);
  // A character outside the BMP counts as its two UTF-16 units.
  EXPECT_EQ(StyleUtil::getTxtNum(QString::fromUtf8("\xF0\x9F\x98\x80")), 0xD83Du + 0xDE00u);
  // "a" = 97, 97 mod 7 = 6.
  EXPECT_EQ(StyleUtil::getAvatarBGColorByAccountName(QStringLiteral("a")), rgb("5CCB15"));
  EXPECT_EQ(StyleUtil::getAvatarBGColorByAccountName(QString()), rgb("4286F5"));
}

TEST(StyleUtilColorsTest, BubbleAndKanbanColours) {
  EXPECT_EQ(StyleUtil::getBubbleColorByNumber(1), rgb("FF99B4"));
  EXPECT_EQ(StyleUtil::getBubbleColorByNumber(10), rgb("A8F2C6"));
  EXPECT_EQ(StyleUtil::getBubbleColorByNumber(19), rgb("D0D0D0"));
  EXPECT_EQ(StyleUtil::getBubbleColorByNumber(qint64(18)), rgb("EFCEA9"));
  for (const QVariant& none : {QVariant(), QVariant(0), QVariant(20), QVariant(-1), QVariant(2.5)}) {
    EXPECT_FALSE(StyleUtil::getBubbleColorByNumber(none).isValid()) << none.toString().toStdString();
  }

  const QStringList tags = StyleUtil::getKanbanTagColorArray();
  ASSERT_EQ(tags.size(), 19);
  EXPECT_EQ(tags.first(), QStringLiteral("D0D0D0"));
  EXPECT_EQ(tags.at(1), QStringLiteral("FF99B4"));
  EXPECT_EQ(tags.last(), QStringLiteral("EFCEA9"));
}

TEST(StyleUtilColorsTest, FileSizeTexts) {
  const struct {
    qint64 bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},         {1, "1 byte"},
      {15, "15 bytes"},       {1024, "1024 bytes"},
      {1025, "1.00 KB"},      {1536 * 1024, "1.50 MB"},
      {5LL << 30, "5.00 GB"}, {(1LL << 40) * 3 / 2, "1.50 TB"},
      {1LL << 62, "4.00 EB"},
  };
  for (const auto& c : cases) EXPECT_EQ(StyleUtil::getfileSizeString(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(StyleUtilColorsTest, NumberTexts) {
  EXPECT_EQ(StyleUtil::convertFontSizeFromPixel(96), 72);
  EXPECT_EQ(StyleUtil::convertFontSizeFromPixel(13), 9);  // 9.75 truncated
  EXPECT_DOUBLE_EQ(StyleUtil::pixelToPoints(160), 72.0);
  EXPECT_DOUBLE_EQ(StyleUtil::pixelToPoints(20), 9.0);

  const QLocale locale = QLocale::system();
  const QString g = locale.groupSeparator();
  const QString d = locale.decimalPoint();
  EXPECT_EQ(StyleUtil::getCurrencyStyleString(1234567.5), "1" + g + "234" + g + "567" + d + "50");
  EXPECT_EQ(StyleUtil::getCurrencyStyleString(0), "0" + d + "00");
  EXPECT_EQ(StyleUtil::getCurrencyStyleString(-1234.567), locale.negativeSign() + "1" + g + "234" + d + "57");

  EXPECT_EQ(StyleUtil::getGroupingStyleStringWithValue(1234567.126, 4), "123" + g + "4567" + d + "13");
  EXPECT_EQ(StyleUtil::getGroupingStyleStringWithValue(1234567, 3), "1" + g + "234" + g + "567");
  EXPECT_EQ(StyleUtil::getGroupingStyleStringWithValue(12.5, 3), "12" + d + "5");
  EXPECT_EQ(StyleUtil::getGroupingStyleStringWithValue(999.999, 3), "1" + g + "000");
}

TEST(StyleUtilColorsTest, TextMeasuring) {
  QFont font;
  font.setPixelSize(20);
  const QFontMetricsF metrics(font);
  const qreal lineHeight = StyleUtil::fontLineHeight(font);
  EXPECT_EQ(lineHeight, std::ceil(lineHeight));
  EXPECT_GE(lineHeight, metrics.ascent() + metrics.descent());
  EXPECT_LT(lineHeight, metrics.ascent() + metrics.descent() + std::max<qreal>(metrics.leading(), 0) + 1);

  const qreal one = StyleUtil::heightForStringDrawing(QStringLiteral("Hello"), font, 400);
  EXPECT_GT(one, 0);
  const QRectF oneRect = StyleUtil::rectForStringDrawing(QStringLiteral("Hello"), font, 400);
  EXPECT_GT(oneRect.width(), 0);
  EXPECT_LT(oneRect.width(), 400);  // the used width, not the container's
  EXPECT_EQ(oneRect.topLeft(), QPointF(0, 0));

  // An explicit line break and wrapping both add lines.
  EXPECT_NEAR(StyleUtil::heightForStringDrawing(QStringLiteral("Hello\nWorld"), font, 400), 2 * one, 1.0);
  const QString longText = QStringLiteral("word ").repeated(40).trimmed();
  const QRectF wrapped = StyleUtil::rectForStringDrawing(longText, font, 120);
  EXPECT_LE(wrapped.width(), 120);
  EXPECT_GT(wrapped.height(), 5 * one);
  // A word longer than the width breaks inside the word.
  EXPECT_GT(StyleUtil::heightForStringDrawing(QStringLiteral("x").repeated(200), font, 100), 3 * one);
  EXPECT_EQ(StyleUtil::heightForStringDrawing(QString(), font, 100), 0);

  QFont bold = font;
  bold.setBold(true);
  const QString emoji = QString::fromUtf8("Hi \xF0\x9F\x98\x80 ") + longText;
  EXPECT_NEAR(StyleUtil::heightStringWithEmojis(emoji, bold, 120), StyleUtil::heightForStringDrawing(emoji, font, 120),
              one * 1.5);
  EXPECT_GT(StyleUtil::heightStringWithEmojis(emoji, font, 120), StyleUtil::heightStringWithEmojis(emoji, font, 600));
}

TEST(StyleUtilColorsTest, ButtonTitle) {
  // The button sits on a white parent so that its rounded corners show.
  QWidget parent;
  parent.resize(180, 60);
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, Qt::white);
  parent.setPalette(palette);
  auto* button = new QPushButton(&parent);
  button->setGeometry(10, 10, 160, 40);
  QFont font;
  font.setPixelSize(15);
  const QColor bg = StyleUtil::colorWithHex(QStringLiteral("0BAFEE"));
  StyleUtil::setButtonTitle(QStringLiteral("OK"), Qt::white, bg, font, button);
  EXPECT_EQ(button->text(), QStringLiteral("OK"));
  EXPECT_EQ(button->font().pixelSize(), 15);

  const QImage shot = StyleUtil::getScreenshot(&parent);
  ASSERT_EQ(shot.size(), QSize(180, 60));
  EXPECT_EQ(shot.pixelColor(30, 30).rgb(), bg.rgb());
  EXPECT_EQ(shot.pixelColor(90, 13).rgb(), bg.rgb());
  // Rounded corners: the very corner shows the parent.
  EXPECT_EQ(shot.pixelColor(10, 10).rgb(), QColor(Qt::white).rgb());
  EXPECT_EQ(shot.pixelColor(169, 49).rgb(), QColor(Qt::white).rgb());
  // White title pixels in the middle of the button.
  int white = 0;
  for (int y = 20; y < 40; ++y)
    for (int x = 70; x < 110; ++x)
      if (qGray(shot.pixel(x, y)) > 230) ++white;
  EXPECT_GT(white, 5);
  testsupport::saveSnapshot(&parent, QStringLiteral("StyleUtil-buttonTitle"));

  StyleUtil::setButtonTitle(QStringLiteral("x"), Qt::white, bg, font, nullptr);  // no button: nothing to do
}

}  // namespace
