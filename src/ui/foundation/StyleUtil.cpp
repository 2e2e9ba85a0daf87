/*
 * Turns hex texts into colours, styles labels and buttons, measures wrapped text, and writes
 * numbers and sizes as texts. A hex text becomes a colour through parseHex, after checkConvertHex
 * has applied the edition's substitutions, except where the caller gives its own alpha. Text
 * wrapped at a width is measured by layoutUsedRect, and both number styles are settings of
 * groupedNumber. No function keeps state between calls, but colours depend on the running edition
 * and number texts on the system locale.
 */
#include "ui/foundation/StyleUtil.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/foundation/AvatarColors.h"
#include "core/foundation/MiscUtil.h"
#include "core/shell/FeatureControl.h"
#include "platform/Format.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StackedLines.h"

namespace {

constexpr const auto& kBubbleColors = palette::kBubbleHexes;
// A reference does not decay to a pointer, so sizeof measures the whole table and the count
// follows its length.
constexpr int kBubbleColorCount = sizeof(kBubbleColors) / sizeof(kBubbleColors[0]);

// Reads "RRGGBB" or "AARRGGBB"; false for any other length or a non-hex digit.
bool parseHex(const QString& hex, int& a, int& r, int& g, int& b) {
  QString digits = hex;
  // Six digits mean opaque: "1A2B3C" becomes "FF1A2B3C", so one loop reads both forms, alpha
  // first.
  if (digits.size() == 6) digits.prepend(QStringLiteral("FF"));
  if (digits.size() != 8) return false;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = digits.mid(i * 2, 2).toInt(&ok, 16);
    // toInt accepts a sign or blank; only two plain hex digits count.
    const QChar c0 = digits.at(i * 2), c1 = digits.at(i * 2 + 1);
    if (!ok || !isxdigit(c0.toLatin1()) || !isxdigit(c1.toLatin1())) return false;
  }
  a = values[0];
  r = values[1];
  g = values[2];
  b = values[3];
  return true;
}

// Alpha is written from 0 to 255 like the other channels, not from 0 to 1 as in web CSS.
QString rgbaCss(const QColor& color) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

// Lays the text out at the width with no padding at the line ends; answers the used rectangle.
QRectF layoutUsedRect(const QString& text, const QFont& font, qreal width) {
  // An empty text measures zero; the layout would otherwise give it the height of one blank line.
  if (text.isEmpty()) return QRectF();
  QTextLayout layout(stackedlines::withLineSeparators(text), font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  const stackedlines::Extent extent = stackedlines::stack(layout, width, true);
  return QRectF(0, 0, std::min<qreal>(extent.usedWidth, width), extent.height);
}

// Digits grouped by groupSize with the locale's separators; fraction between minFraction and
// maxFraction digits; the decimal separator written even without fraction when asked.
QString groupedNumber(double value, int groupSize, int minFraction, int maxFraction, bool alwaysDecimal,
                      const QLocale& locale) {
  if (!std::isfinite(value)) return locale.toString(value);
  // Rounds the absolute value, so that grouping below counts digits only; the sign is put back
  // last.
  QString plain = QString::number(std::fabs(value), 'f', maxFraction);
  // The minus stays only if a nonzero digit survives rounding: -0.001 at two digits is "0.00" and
  // loses it.
  const bool negative = value < 0 && plain.contains(QRegularExpression(QStringLiteral("[1-9]")));
  QString whole = plain;
  // Loses its trailing zeros down to minFraction: with a minimum of 0, "50" becomes "5" and "00"
  // becomes empty.
  QString fraction;
  const qsizetype dot = plain.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    whole = plain.left(dot);
    fraction = plain.mid(dot + 1);
  }
  while (fraction.size() > minFraction && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);

  const QString zero = locale.zeroDigit();
  auto localDigits = [&zero](const QString& ascii) {
    if (zero == QLatin1String("0")) return ascii;
    QString out;
    for (QChar c : ascii) {
      // Shifts each ASCII digit by its distance from the locale's zero. A zero that takes more
      // than one UTF-16 unit cannot be shifted this way, so those digits stay ASCII.
      if (c.isDigit() && zero.size() == 1)
        out += QChar(zero.at(0).unicode() + (c.unicode() - '0'));
      else
        out += c;
    }
    return out;
  };

  QString grouped;
  if (groupSize > 0) {
    const QString separator = locale.groupSeparator();
    for (qsizetype i = 0; i < whole.size(); ++i) {
      // Counts the digits still to come, so groups are formed from the right: 1234567 in threes
      // gets separators before the 2 (6 left) and the 5 (3 left).
      if (i > 0 && (whole.size() - i) % groupSize == 0) grouped += separator;
      grouped += whole.at(i);
    }
  } else {
    grouped = whole;
  }
  QString result = localDigits(grouped);
  if (!fraction.isEmpty() || alwaysDecimal) result += locale.decimalPoint() + localDigits(fraction);
  if (negative) result.prepend(locale.negativeSign());
  return result;
}

}  // namespace

// ---- Colours ----------------------------------------------------------------------------------

QString StyleUtil::checkConvertHex(const QString& hex) {
  if (!isTessalorneApp()) return hex;
  QString result = hex;
  // The match is exact, letter case included.
  if (result == QLatin1String(DNMR_HEX_ACCENT) || result == QLatin1String(DNMR_HEX_OLD_ACCENT) ||
      result == QLatin1String(DNMR_HEX_SEND_HOVER_1)) {
    result = QStringLiteral(DNMR_HEX_GRADIENT_BRANDED_END);
  }
  if (result == QLatin1String(DNMR_HEX_ACCENT_TEXT)) result = QStringLiteral(DNMR_HEX_BRANDED_ACCENT_TEXT);
  if (result == QLatin1String(DNMR_HEX_KANBAN_LIST_NAME) || result == QLatin1String(DNMR_HEX_DEEP_GREEN_TEXT))
    result = QStringLiteral(DNMR_HEX_BRANDED_DEEP_TEXT);
  return result;
}

QColor StyleUtil::colorWithHex(const QString& hex) {
  int a = 0, r = 0, g = 0, b = 0;
  if (!parseHex(checkConvertHex(hex), a, r, g, b)) return QColor();
  return QColor(r, g, b, a);
}

QColor StyleUtil::colorWithHex(const QString& hex, double alpha) {
  int a = 0, r = 0, g = 0, b = 0;
  if (!parseHex(hex, a, r, g, b)) return QColor();
  QColor color(r, g, b);
  color.setAlphaF(std::clamp(alpha, 0.0, 1.0));
  return color;
}

QColor StyleUtil::getAvatarBGColorByAccountName(const QString& accountName) {
  return colorWithHex(foundation::personAvatarColorHex(accountName));
}

quint32 StyleUtil::getTxtNum(const QString& text) {
  return foundation::avatarTextNumber(text);
}

QColor StyleUtil::getAvatarBGColor(qint64 n) {
  return colorWithHex(foundation::avatarColorHex(n));
}

QColor StyleUtil::getBubbleColorByNumber(const QVariant& number) {
  if (!number.isValid() || number.isNull()) return QColor();
  bool ok = false;
  const double value = number.toDouble(&ok);
  // The whole-number test also turns away NaN, which is unequal to itself, and the range test
  // turns away infinities, so the cast and the index below stay within the table.
  if (!ok || value != std::floor(value) || value < 1 || value > kBubbleColorCount) return QColor();
  return colorWithHex(QString::fromLatin1(kBubbleColors[static_cast<int>(value) - 1]));
}

QStringList StyleUtil::getKanbanTagColorArray() {
  QStringList colors{QStringLiteral(DNMR_HEX_KANBAN_TAG_NONE)};
  // The no-tag colour takes index 0 and the last bubble colour is left out, so the list is as long
  // as the bubble table and index 1 holds the text of bubble 1. These are raw texts: substitution
  // waits until colorWithHex reads them.
  for (int i = 0; i < kBubbleColorCount - 1; ++i) colors << QString::fromLatin1(kBubbleColors[i]);
  return colors;
}

QList<QColor> StyleUtil::getGradientColorArray() {
  if (isTessalorneApp()) return {palette::gradientBrandedStart(), palette::gradientBrandedEnd()};
  return {palette::gradientStart(), palette::gradientEnd()};
}

QList<QColor> StyleUtil::getGradientHoverColorArray() {
  if (isTessalorneApp()) return {palette::gradientBrandedHoverStart(), palette::gradientBrandedHoverEnd()};
  return {palette::gradientHoverStart(), palette::gradientHoverEnd()};
}

// ---- Edition and buttons ----------------------------------------------------------------------

bool StyleUtil::isTessalorneApp() {
  return FeatureControl::isTessalorne();
}

void StyleUtil::styleLabel(QLabel* label, int pixelSize, const QString& hex, bool bold) {
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  setLabelTextColor(label, hex);
}

void StyleUtil::setLabelTextColor(QLabel* label, const QString& hex) {
  // Changes one role in a copy of the label's palette, so its other colours stay as they were.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colorWithHex(hex));
  label->setPalette(palette);
}

void StyleUtil::setButtonTitle(const QString& title, const QColor& textColor, const QColor& bgColor, const QFont& font,
                               QPushButton* button) {
  if (!button) return;
  button->setText(title);
  button->setFont(font);
  button->setAutoFillBackground(false);
  // Replaces any style sheet set on the button itself before.
  button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background-color: %2; border: none; "
                                       "border-radius: 8px; text-align: center; }")
                            .arg(rgbaCss(textColor), rgbaCss(bgColor)));
}

// ---- Fonts and text measuring -----------------------------------------------------------------

qreal StyleUtil::fontLineHeight(const QFont& font) {
  const QFontMetricsF metrics(font);
  const float ascent = static_cast<float>(metrics.ascent());
  // The absolute value makes a descent of either sign add to the height. The ceiling is taken
  // once, on the sum: 11.2 + 3.1 + 0 gives 15.
  const float descent = static_cast<float>(std::fabs(metrics.descent()));
  const float leading = static_cast<float>(metrics.leading());
  return std::ceil(ascent + descent + leading);
}

QRectF StyleUtil::rectForStringDrawing(const QString& text, const QFont& font, qreal width) {
  return layoutUsedRect(text, font, width);
}

qreal StyleUtil::heightForStringDrawing(const QString& text, const QFont& font, qreal width) {
  return rectForStringDrawing(text, font, width).height();
}

qreal StyleUtil::heightStringWithEmojis(const QString& text, const QFont& font, qreal width) {
  // Only family and size matter here, as with the system's framesetter.
  QFont plain(font.family());
  // pixelSize is -1 for a font set in points, so the size is copied in whichever unit the font
  // uses. Weight, slant and spacing are dropped.
  if (font.pixelSize() > 0)
    plain.setPixelSize(font.pixelSize());
  else
    plain.setPointSizeF(font.pointSizeF());
  return layoutUsedRect(text, plain, width).height();
}

int StyleUtil::convertFontSizeFromPixel(int pixels) {
  // Counts 96 pixels to 72 points and cuts the fraction: 15 gives 11.25, so 11.
  return static_cast<int>(pixels / 96.0 * 72.0);
}

double StyleUtil::pixelToPoints(double pixels) {
  // Counts 160 pixels to 72 points, so the two conversions are not interchangeable: 96 pixels give
  // 43.2 here and 72 above.
  return pixels * 72.0 / 160.0;
}

// ---- Sizes and numbers ------------------------------------------------------------------------

QSizeF StyleUtil::caculateDisplayNeedSize(const QSizeF& size) {
  qreal w = size.width();
  qreal h = size.height();
  // With both sides zero, the enlarging factor below would be infinite and the result NaN.
  if (w == 0 && h == 0) return QSizeF(0, 0);
  // The longer side picks one limit that then holds for both sides; a square takes the height's.
  const qreal maxSide = w > h ? getMaxThumbImageWidth() : getMaxThumbImageHeight();
  const qreal minW = getMinThumbImageWidth();
  const qreal minH = getMinThumbImageHeight();
  if (w > maxSide || h > maxSide) {
    if (w > maxSide) {
      h = h * maxSide / w;
      w = maxSide;
    }
    // A tall image can need both steps: 300 x 600 has the limit 250, becomes 250 x 500, then 125 x
    // 250.
    if (h > maxSide) {
      w = w * maxSide / h;
      h = maxSide;
    }
    // The minimum wins over the proportions for very long images: 3500 x 100 shrinks to 350 x 10
    // and comes back as 350 x 50.
    w = std::max(w, minW);
    h = std::max(h, minH);
    return QSizeF(w, h);
  }
  if (w < minW && h < minH) {
    // The smaller factor keeps the proportions and stops when the first side reaches its minimum:
    // 20 x 40 grows by 1.25 to 25 x 50.
    const qreal factor = std::min(minW / w, minH / h);
    return QSizeF(w * factor, h * factor);
  }
  return size;
}

QSizeF StyleUtil::caculateThumbImageNeedSize(const QImage& image) {
  if (image.isNull()) return QSizeF(0, 0);
  // Takes the pixel ratio into account: 800 x 400 pixels at ratio 2 count as 400 x 200.
  return caculateDisplayNeedSize(image.deviceIndependentSize());
}

QString StyleUtil::getfileSizeString(qint64 bytes) {
  return MiscUtil::fileLenghtToSizeString(static_cast<double>(bytes));
}

QString StyleUtil::getCurrencyStyleString(double value) {
  return groupedNumber(value, 3, 2, 2, true, QLocale::system());
}

QString StyleUtil::getGroupingStyleStringWithValue(double value, int groupingSize) {
  // Unlike the currency style, it drops trailing zeros and a bare separator: 2.00 is written "2".
  return groupedNumber(value, groupingSize, 0, 2, false, QLocale::system());
}
