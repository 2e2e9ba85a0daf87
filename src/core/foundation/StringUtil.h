#pragma once
// Text tests and transforms used across the program.
#include <QString>
#include <optional>

namespace foundation {

// True when the text is neither null nor empty; a text of blanks has a value.
bool hasValue(const QString& text);

// The number read from the text in decimal style with the current locale (QLocale(): its
// grouping and decimal separators), e.g. "1,234.5" -> 1234.5 in English; std::nullopt when the
// text is not a finite number.
std::optional<double> toNumber(const QString& text);

// A duration as a clock: "00:00" for none, "00:ss" under a minute, "mm:ss" under an hour and
// "hh:mm:ss" from an hour on (call rows, call windows).
QString durationClockText(qint64 seconds);

// Full-width to half-width, forward: full-width ASCII forms (U+FF01..U+FF5E) to ASCII, the
// ideographic space to a blank, the full-width signs U+FFE0..U+FFE6 to their narrow forms, and
// katakana, its punctuation, Hangul letters, arrows and shapes to their half-width forms
// (a voiced katakana becomes the half-width letter followed by the half-width voiced mark).
QString whiteSpace_replaceSpecialWhitespace(const QString& text);

// Hiragana to katakana, forward: hiragana letters and iteration marks become katakana, and
// half-width katakana becomes full-width, with voiced and semi-voiced marks composed.
QString whiteSpace_replaceNormalWhiteSpace(const QString& text);

// The text percent-encoded for a form or query value: UTF-8, every byte except ASCII letters,
// digits and "-._~" escaped, then blanks written as "+" ("a b&c" -> "a+b%26c"). Null in, null out.
QString stringForHTTPRequest(const QString& text);

// A fixed filler of exactly 100,000 ASCII letters and digits, the same on every call and every
// installation; used to overwrite message texts before they are deleted.
QString maxRandomString();

}  // namespace foundation
