#pragma once
// The inline calculator's text rules (the chat input writes their result: checkCaculator).
#include <QString>
#include <optional>

class QLocale;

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
// Results must stay below this.
constexpr double kCalculatorLimit = 9999999999999.99;

}  // namespace chatcalculator
