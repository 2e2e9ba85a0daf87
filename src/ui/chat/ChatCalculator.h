#pragma once
// The inline calculator's text rules (the chat input writes their result: checkCaculator).
#include <QString>
#include <optional>

class QLocale;
class QPlainTextEdit;
class QTextEdit;

namespace chatcalculator {

// The expression with its thousands separators (valid ones in the current locale) removed;
// std::nullopt when any comma is not one.
std::optional<QString> checkNumberValid(const QString& expression);
// The result text the calculator writes for `text` whose sign stands at `position`;
// std::nullopt when there is none.
std::optional<QString> calculatorResult(const QString& text, qsizetype position);
// A result in the locale's currency-style format without a symbol: grouping, the currency's
// usual fraction digits, never more than two.
QString calculatorResultText(double value, const QLocale& locale);
// The input calls it when the typed text is exactly "=" or "＝": `text` is the input as it will
// read with the sign in it, the sign going in at the caret. When the current line ends in a sum,
// the view's text gets " result " at the caret, and the caret stays where the sign goes. Answers
// false in every case, so the caller always lets the sign in. A null view does nothing.
bool checkCaculator(const QString& text, QTextEdit* textView);
bool checkCaculator(const QString& text, QPlainTextEdit* textView);
// Results must stay below this.
constexpr double kCalculatorLimit = 9999999999999.99;

}  // namespace chatcalculator
