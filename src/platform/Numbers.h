#pragma once
// The one rule for "is this value a number" and the one checked conversion of numbers that come
// from outside (service replies, message payloads, notification dictionaries) to whole numbers.
//
// A number is a boolean, an integer of any width or a floating-point value held by a QVariant.
// Booleans count because JSON true/false and the stored settings treat them as the numbers 1 and
// 0. Characters (char, signed char, unsigned char, QChar) do not: Qt turns them into texts. A
// text is never a number here, even when it holds digits; neither is an invalid or null variant.
//
// The whole number of a value:
//  - an integer as it is; an unsigned one above the 64-bit signed maximum has none;
//  - a boolean 1 or 0;
//  - a floating-point value with its fraction dropped (truncated toward zero, 12.9 -> 12,
//    -12.9 -> -12); NaN, infinities and values outside [-2^63, 2^63) have none;
//  - a text (or bytes) that, trimmed of blanks, is a decimal integer ("+5", "-7") as that
//    integer; otherwise a decimal real in C notation ("2500.7", "1e3") as a floating-point value
//    above; anything else ("12 apples", "0x10", "") has none;
//  - a JSON value or a variant holding one as its content; anything else has none.
// "None" is std::nullopt: callers decide what a missing number means, never the conversion.
//
// checkedInt32 is the same whole number where it fits in 32 bits, and none beyond: a number from
// outside is never cut down to its low bits (4294967497 must not read as 201).
#include <QJsonValue>
#include <QVariant>
#include <optional>

namespace platform {

bool isNumber(const QVariant& value);

std::optional<qint64> checkedInt64(double value);
std::optional<qint64> checkedInt64(const QVariant& value);
std::optional<qint64> checkedInt64(const QJsonValue& value);

std::optional<int> checkedInt32(std::optional<qint64> whole);
std::optional<int> checkedInt32(const QVariant& value);
std::optional<int> checkedInt32(const QJsonValue& value);

}  // namespace platform
