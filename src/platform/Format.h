#pragma once
// Text formatting with the system's format texts, as quoted ("%@ (%ld)", "%d %@%@", "%.0f",
// "%1$@"): the objects of "%@" are texts, numbers and booleans; the C conversions take numbers.
#include <QString>
#include <initializer_list>
#include <type_traits>

class QByteArray;

namespace platform {

class FormatArg {
 public:
  enum class Kind { Text, Signed, Unsigned, Real, Boolean, Null };

  FormatArg(const QString& text) : kind_(text.isNull() ? Kind::Null : Kind::Text), text_(text) {}
  FormatArg(const char* text) : kind_(text ? Kind::Text : Kind::Null), text_(QString::fromUtf8(text)) {}
  FormatArg(QLatin1StringView text) : kind_(Kind::Text), text_(text) {}
  FormatArg(bool value) : kind_(Kind::Boolean), signed_(value ? 1 : 0) {}
  FormatArg(char value) : kind_(Kind::Signed), signed_(value) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, bool> &&
                                             !std::is_same_v<T, char>,
                                         int> = 0>
  FormatArg(T value) : kind_(Kind::Signed), signed_(static_cast<long long>(value)) {}
  template <typename T,
            std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>, int> = 0>
  FormatArg(T value) : kind_(Kind::Unsigned), unsigned_(static_cast<unsigned long long>(value)) {}
  template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}
  FormatArg(double value) : kind_(Kind::Real), real_(value) {}
  FormatArg(float value) : kind_(Kind::Real), real_(value) {}

  // Byte arrays are not text: decode them explicitly at the call site.
  FormatArg(const QByteArray&) = delete;

  Kind kind() const { return kind_; }
  QString asText() const;      // "%@": text as is, numbers in decimal, booleans 1 or 0, null "(null)"
  long long asSigned() const;  // integer conversions
  unsigned long long asUnsigned() const;
  double asReal() const;  // floating-point conversions

 private:
  Kind kind_;
  QString text_;
  long long signed_ = 0;
  unsigned long long unsigned_ = 0;
  double real_ = 0.0;
};

// Formats with a list of arguments; a conversion without an argument gives an empty piece.
QString formatList(const QString& format, std::initializer_list<FormatArg> args);

template <typename... Args>
QString stringWithFormat(const QString& format, const Args&... args) {
  return formatList(format, {FormatArg(args)...});
}
template <typename... Args>
QString stringWithFormat(const char* format, const Args&... args) {
  return formatList(QString::fromUtf8(format), {FormatArg(args)...});
}

}  // namespace platform
