// The inline calculator of the chat input: an "=" typed after a sum on the current line writes
// the sum's value behind it. The sum is read by our own arithmetic parser, never by anything
// that could run code.
#include <QLocale>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextCursor>
#include <QTextEdit>
#include <cmath>

#include "core/foundation/CalcExpression.h"
#include "core/foundation/StringUtil.h"
#include "ui/chat/ChatCalculator.h"

namespace {

constexpr QChar kEquals = u'=';
constexpr QChar kFullWidthEquals = u'\uFF1D';
constexpr QChar kLineBreak = u'\n';
constexpr qsizetype kMinimumExpression = 3;  // the final "=" included
constexpr int kMaxFractionDigits = 2;

// Currencies whose amounts the locale data writes without fraction digits.
const QSet<QString>& wholeUnitCurrencies() {
  static const QSet<QString> codes = {
      QStringLiteral("BIF"), QStringLiteral("CLP"), QStringLiteral("DJF"), QStringLiteral("GNF"), QStringLiteral("IQD"),
      QStringLiteral("IRR"), QStringLiteral("ISK"), QStringLiteral("JPY"), QStringLiteral("KMF"), QStringLiteral("KPW"),
      QStringLiteral("KRW"), QStringLiteral("LAK"), QStringLiteral("LBP"), QStringLiteral("MMK"), QStringLiteral("PYG"),
      QStringLiteral("RWF"), QStringLiteral("UGX"), QStringLiteral("VND"), QStringLiteral("VUV"), QStringLiteral("XAF"),
      QStringLiteral("XOF"), QStringLiteral("XPF")};
  return codes;
}

// A digit of any script, a bracket, an operator, a comma, a point or a space.
bool isExpressionChar(QChar c) {
  if (c.isDigit()) return true;
  switch (c.unicode()) {
    case u'(':
    case u')':
    case u'+':
    case u'*':
    case u'/':
    case u',':
    case u'.':
    case u'=':
    case u' ':
    case u'-':
      return true;
    default:
      return false;
  }
}

bool hasOperator(const QString& text) {
  return text.contains(u'+') || text.contains(u'-') || text.contains(u'*') || text.contains(u'/');
}

// The sum standing before the final "=" of `line` (already half-width), "=" included; empty
// when the line holds none.
QString expressionRun(const QString& line) {
  const qsizetype last = line.size() - 1;
  for (qsizetype i = last - 1; i >= 0; --i) {
    const QChar c = line.at(i);
    if (c == kEquals) return {};  // computed already
    if (isExpressionChar(c)) continue;
    // The sum must be set apart from the word before it by a space.
    if (i == last - 1 || line.at(i + 1) != u' ') return {};
    return line.mid(i + 1);
  }
  return line;
}

// Rounds a plain decimal text ("-12.345") to two fraction digits, ties to the even digit, as
// the decimal value reads rather than its binary neighbour.
QString roundedDecimal(const QString& decimal) {
  const bool negative = decimal.startsWith(u'-');
  const QString magnitude = negative ? decimal.mid(1) : decimal;
  const qsizetype point = magnitude.indexOf(u'.');
  QString whole = point < 0 ? magnitude : magnitude.left(point);
  QString fraction = point < 0 ? QString() : magnitude.mid(point + 1);
  if (fraction.size() <= kMaxFractionDigits) {
    fraction = fraction.leftJustified(kMaxFractionDigits, u'0');
  } else {
    const QString rest = fraction.mid(kMaxFractionDigits);
    fraction.truncate(kMaxFractionDigits);
    bool up = rest.at(0) > u'5';
    if (rest.at(0) == u'5') {
      const bool tie = QStringView(rest).mid(1).count(u'0') == rest.size() - 1;
      up = !tie || (fraction.back().digitValue() % 2 == 1);
    }
    if (up) {
      QString digits = whole + fraction;
      qsizetype i = digits.size() - 1;
      for (; i >= 0 && digits.at(i) == u'9'; --i) digits[i] = u'0';
      if (i < 0) {
        digits.prepend(u'1');
      } else {
        digits[i] = QChar(digits.at(i).unicode() + 1);
      }
      whole = digits.left(digits.size() - kMaxFractionDigits);
      fraction = digits.right(kMaxFractionDigits);
    }
  }
  return (negative ? QStringLiteral("-") : QString()) + whole + u'.' + fraction;
}

}  // namespace

namespace chatcalculator {

QString calculatorResultText(double value, const QLocale& locale) {
  const QString currency = locale.currencySymbol(QLocale::CurrencyIsoCode);
  const int minDigits = wholeUnitCurrencies().contains(currency) ? 0 : kMaxFractionDigits;

  const QString rounded = roundedDecimal(QString::number(value, 'f', QLocale::FloatingPointShortest));
  int digits = kMaxFractionDigits;
  while (digits > minDigits && rounded.at(rounded.size() - 1 - (kMaxFractionDigits - digits)) == u'0') --digits;
  double shown = rounded.toDouble();
  if (shown == 0.0) shown = 0.0;  // no "-0.00" for a tiny negative value

  QLocale grouped(locale);
  grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
  return grouped.toString(shown, 'f', digits);
}

std::optional<QString> checkNumberValid(const QString& expression) {
  QString result = expression;
  const QLocale locale;
  for (qsizetype comma = result.indexOf(u','); comma >= 0; comma = result.indexOf(u',')) {
    // The comma needs a digit before it and three after it.
    if (comma < 1 || comma + 3 >= result.size()) return std::nullopt;
    bool ok = false;
    locale.toDouble(QStringView(result).mid(comma - 1, 5), &ok);
    if (!ok) return std::nullopt;
    result.remove(comma, 1);
  }
  return result;
}

std::optional<QString> calculatorResult(const QString& text, qsizetype position) {
  if (position < 0 || position >= text.size()) return std::nullopt;

  QString line = text.left(position + 1);
  const qsizetype lineStart = line.lastIndexOf(kLineBreak);
  if (lineStart >= 0) line = line.mid(lineStart + 1);

  QString behind = text.mid(position + 1);
  const qsizetype lastBreak = behind.lastIndexOf(kLineBreak);
  if (lastBreak >= 0) behind.truncate(lastBreak + 1);
  if (foundation::whiteSpace_replaceSpecialWhitespace(behind).contains(kEquals)) return std::nullopt;

  if (line.size() < 2) return std::nullopt;
  const QChar sign = line.back();
  if (sign != kEquals && sign != kFullWidthEquals) return std::nullopt;

  const QString run = expressionRun(foundation::whiteSpace_replaceSpecialWhitespace(line));
  if (run.size() < kMinimumExpression) return std::nullopt;
  const QString expression = run.chopped(1);
  if (!hasOperator(expression)) return std::nullopt;

  const std::optional<QString> plain = checkNumberValid(expression);
  if (!plain) return std::nullopt;
  const std::optional<foundation::CalcExpression> parsed = foundation::CalcExpression::parse(*plain);
  if (!parsed) return std::nullopt;
  const std::optional<double> value = parsed->toFloatingPoint().evaluate();
  if (!value || !(*value < kCalculatorLimit)) return std::nullopt;

  QString result = calculatorResultText(*value, QLocale());
  if (sign == kFullWidthEquals) result = foundation::whiteSpace_replaceNormalWhiteSpace(result);
  return result;
}

}  // namespace chatcalculator

namespace {

// Writes " result " at the caret of a text view and leaves the caret before it, where the
// typed sign goes; the rest of the document (formats, undo history) is kept.
template <typename TextView>
void writeCalculatorResult(const QString& text, TextView* textView) {
  if (!textView) return;
  QTextCursor caret = textView->textCursor();
  const qsizetype position = caret.selectionStart();
  const std::optional<QString> result = chatcalculator::calculatorResult(text, position);
  if (!result) return;
  QTextCursor writer(textView->document());
  writer.setPosition(static_cast<int>(position));
  writer.insertText(u' ' + *result + u' ');
  caret.setPosition(static_cast<int>(position));
  textView->setTextCursor(caret);
}

}  // namespace

namespace chatcalculator {

bool checkCaculator(const QString& text, QTextEdit* textView) {
  writeCalculatorResult(text, textView);
  return false;
}

bool checkCaculator(const QString& text, QPlainTextEdit* textView) {
  writeCalculatorResult(text, textView);
  return false;
}

}  // namespace chatcalculator
