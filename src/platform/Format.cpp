/*
 * Expands printf-like format texts into a QString. formatList scans the format once, splits each
 * conversion into position, flags, width and precision, picks its argument and hands these to
 * converted. That pads texts and characters itself and leaves numbers to snprintf through cFormat.
 * The conversion letter, not the argument's kind, decides the output, so the as... methods turn
 * whatever kind is stored into the type asked for.
 */
#include "platform/Format.h"

#include <QByteArray>
#include <QLocale>
#include <cstdio>
#include <optional>
#include <vector>

namespace platform {

QString FormatArg::asText() const {
  switch (kind_) {
    case Kind::Text:
      return text_;
    case Kind::Signed:
    case Kind::Boolean:
      return QString::number(signed_);
    case Kind::Unsigned:
      return QString::number(unsigned_);
    case Kind::Real:
      // Shortest digits that read back as the same double: 0.1 gives "0.1".
      return QString::number(real_, 'g', QLocale::FloatingPointShortest);
    case Kind::Null:
      return QStringLiteral("(null)");
  }
  return {};
}

long long FormatArg::asSigned() const {
  switch (kind_) {
    case Kind::Signed:
    case Kind::Boolean:
      return signed_;
    case Kind::Unsigned:
      return static_cast<long long>(unsigned_);
    case Kind::Real:
      return static_cast<long long>(real_);
    case Kind::Text:
      // Text that is no whole decimal number gives 0.
      return text_.toLongLong();
    case Kind::Null:
      return 0;
  }
  return 0;
}

unsigned long long FormatArg::asUnsigned() const {
  if (kind_ == Kind::Unsigned) return unsigned_;
  // Negative values wrap at 64 bits whatever the argument's original width: an int of -1 under
  // "%x" prints sixteen f's.
  return static_cast<unsigned long long>(asSigned());
}

double FormatArg::asReal() const {
  switch (kind_) {
    case Kind::Real:
      return real_;
    case Kind::Signed:
    case Kind::Boolean:
      return static_cast<double>(signed_);
    case Kind::Unsigned:
      return static_cast<double>(unsigned_);
    case Kind::Text:
      return text_.toDouble();
    case Kind::Null:
      return 0.0;
  }
  return 0.0;
}

namespace {

// The type of value must match the length and letter at the end of spec, as snprintf cannot check
// it; converted therefore appends "ll" for the integers it passes as long long.
QString cFormat(const QByteArray& spec, auto value) {
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, spec.constData(), value);
  if (n < 0) return {};
  if (n < static_cast<int>(sizeof buffer)) return QString::fromLatin1(buffer, n);
  // n leaves out the terminating zero: "%200d" gives n = 200, too long for buffer, so a second
  // pass writes into 201 bytes.
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::snprintf(big.data(), big.size(), spec.constData(), value);
  return QString::fromLatin1(big.data(), n);
}

// Pads a text conversion ("%-10@", "%5s") the way printf pads strings.
QString padded(const QString& text, int width, bool left) {
  if (width <= 0 || text.size() >= width) return text;
  return left ? text.leftJustified(width) : text.rightJustified(width);
}

// The text of one conversion with its flags, width and precision (with its "."); nullopt for a
// conversion it does not know.
std::optional<QString> converted(char conversion, const FormatArg* arg, const QByteArray& flags,
                                 const QByteArray& width, const QByteArray& precision) {
  const QByteArray head = "%" + flags + width + precision;
  switch (conversion) {
    case '@':
    case 's':
    case 'S': {
      QString text = arg ? arg->asText() : QString();
      // precision still carries its ".", which mid(1) skips: "%.3s" of "abcdef" gives "abc".
      if (precision.size() > 1) text.truncate(precision.mid(1).toInt());
      return padded(text, width.toInt(), flags.contains('-'));
    }
    case 'd':
    case 'i':
      return cFormat(head + "lld", arg ? arg->asSigned() : 0LL);
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      return cFormat(head + "ll" + conversion, arg ? arg->asUnsigned() : 0ULL);
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return cFormat(head + conversion, arg ? arg->asReal() : 0.0);
    case 'c':
    case 'C':
      if (!arg) return QString();
      // The number becomes a single UTF-16 unit: 65 gives "A".
      return padded(QChar(static_cast<char16_t>(arg->asSigned())), width.toInt(), flags.contains('-'));
    case 'p':
      // Flags, width and precision are ignored here; a missing argument prints 0x0.
      return cFormat(QByteArray("0x%llx"), arg ? arg->asUnsigned() : 0ULL);
    default:
      return std::nullopt;
  }
}

}  // namespace

QString formatList(const QString& format, std::initializer_list<FormatArg> list) {
  const std::vector<FormatArg> args(list);
  QString out;
  out.reserve(format.size() + 16);
  size_t next = 0;  // next sequential argument
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format.at(i);
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (i + 1 < n && format.at(i + 1) == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    // Positional argument "n$".
    std::optional<size_t> position;
    {
      // k reads ahead, and j moves only when a "$" follows the digits. "%2$@" thus picks index 1,
      // while in "%10d" j stays put and the 10 is read again below as the width.
      qsizetype k = j;
      size_t number = 0;
      while (k < n && format.at(k).isDigit()) number = number * 10 + static_cast<size_t>(format.at(k++).digitValue());
      if (k > j && k < n && format.at(k) == QLatin1Char('$') && number > 0) {
        position = number - 1;
        j = k + 1;
      }
    }
    QByteArray flags;
    while (j < n && QStringLiteral("-+ 0#'").contains(format.at(j))) {
      // The apostrophe is accepted but dropped, so it never reaches snprintf.
      if (format.at(j) != QLatin1Char('\'')) flags += format.at(j).toLatin1();
      ++j;
    }
    // Sequential use advances next, a position does not. "%*.*f" takes width, precision and value
    // in that order, so the calls below must keep it. Past the end of the list the result is null.
    auto takeArg = [&]() -> const FormatArg* {
      const size_t index = position ? *position : next++;
      return index < args.size() ? &args[index] : nullptr;
    };
    QByteArray width;
    if (j < n && format.at(j) == QLatin1Char('*')) {
      const FormatArg* a = takeArg();
      width = QByteArray::number(a ? a->asSigned() : 0);
      ++j;
    } else {
      while (j < n && format.at(j).isDigit()) width += format.at(j++).toLatin1();
    }
    QByteArray precision;
    if (j < n && format.at(j) == QLatin1Char('.')) {
      precision = ".";
      ++j;
      if (j < n && format.at(j) == QLatin1Char('*')) {
        const FormatArg* a = takeArg();
        precision += QByteArray::number(a ? a->asSigned() : 0);
        ++j;
      } else {
        while (j < n && format.at(j).isDigit()) precision += format.at(j++).toLatin1();
      }
    }
    while (j < n && QStringLiteral("hlqLzjt").contains(format.at(j))) ++j;  // length: the value decides
    if (j >= n) {                                                           // a lone "%" at the end stays as it is
      out += format.mid(i);
      break;
    }
    // A character outside Latin-1 becomes 0 here, which converted does not know, so the piece is
    // kept as written.
    const char conversion = format.at(j).toLatin1();
    const FormatArg* arg = takeArg();
    if (const std::optional<QString> text = converted(conversion, arg, flags, width, precision)) {
      out += *text;
    } else {  // unknown conversion: keep the text as written
      out += format.mid(i, j - i + 1);
    }
    // Leaves i on the conversion letter; the loop's ++i then steps past it.
    i = j;
  }
  return out;
}

}  // namespace platform
