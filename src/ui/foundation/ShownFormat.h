#pragma once
// Formatting for text the user reads: as platform::stringWithFormat, except that a missing text
// (a null QString or char pointer) fills its "%@" with nothing instead of the formatter's "(null)".
#include <QString>

#include "core/foundation/BundleEx.h"
#include "platform/Format.h"

namespace foundation {

namespace shownformat {
inline platform::FormatArg arg(const QString& text) {
  return text.isNull() ? platform::FormatArg(QLatin1StringView("")) : platform::FormatArg(text);
}
inline platform::FormatArg arg(const char* text) {
  return text ? platform::FormatArg(text) : platform::FormatArg(QLatin1StringView(""));
}
template <typename T>
platform::FormatArg arg(const T& value) {
  return platform::FormatArg(value);
}
}  // namespace shownformat

template <typename... Args>
QString shownFormat(const QString& format, const Args&... args) {
  return platform::formatList(format, {shownformat::arg(args)...});
}
template <typename... Args>
QString shownFormat(const char* format, const Args&... args) {
  return platform::formatList(QString::fromUtf8(format), {shownformat::arg(args)...});
}

// A text with a count or a code after it in brackets, set as the language sets it: "Delete (3)"
// with a blank in English, "删除(3)" without one in Chinese.
inline QString withBracketed(const QString& text, const QString& detail) {
  return shownFormat(localized(QStringLiteral("text_with_bracket_format")), text, detail);
}

}  // namespace foundation
