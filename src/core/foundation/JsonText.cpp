/*
 * Walks a JSON value recursively and appends its compact text to one QString. appendValue picks
 * the writer by type, and appendObject and appendArray call it again for what they hold. A false
 * return means that some part cannot be written: it ends the walk at once and leaves half-built
 * text in the buffer, which the jsonText overloads drop in favour of a null QString.
 */
#include "core/foundation/JsonText.h"

#include <QMetaType>
#include <QVariant>
#include <cmath>

namespace foundation {
namespace {

// The two-character escapes of the standard writer; nullptr for characters without one.
const char* shortEscape(char16_t u) {
  switch (u) {
    case u'"':
      return "\\\"";
    case u'\\':
      return "\\\\";
    case u'/':
      return "\\/";
    case u'\b':
      return "\\b";
    case u'\f':
      return "\\f";
    case u'\n':
      return "\\n";
    case u'\r':
      return "\\r";
    case u'\t':
      return "\\t";
    default:
      return nullptr;
  }
}

void appendString(QString& out, const QString& text) {
  static const char kHex[] = "0123456789abcdef";
  out += u'"';
  // Everything without an escape goes raw, non-ASCII included, a run at a time: a message's
  // shown text is written once per received row.
  const QChar* data = text.constData();
  const qsizetype size = text.size();
  qsizetype raw = 0;  // where the run of raw characters starts
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t u = data[i].unicode();
    const char* escape = shortEscape(u);
    // JSON forbids raw control characters inside a string, so one below 0x20 ends the run even
    // when it has no short escape.
    if (!escape && u >= 0x20) continue;
    out.append(data + raw, i - raw);
    raw = i + 1;
    if (escape) {
      out += QLatin1String(escape);
    } else {
      out += QLatin1String("\\u00");
      out += QLatin1Char(kHex[u >> 4]);
      out += QLatin1Char(kHex[u & 0xF]);
    }
  }
  // Writes the run after the last escape: for a"b the loop has written a and the escaped quote,
  // and b is still due.
  out.append(data + raw, size - raw);
  out += u'"';
}

bool appendNumber(QString& out, const QJsonValue& value) {
  // An integer stored as 64 bits is written from toInteger(), because a double would round it
  // beyond 2^53: 9007199254740993 would come out as 9007199254740992.
  if (value.toVariant().typeId() == QMetaType::LongLong) {
    out += QString::number(value.toInteger());
    return true;
  }
  const double d = value.toDouble();
  if (!std::isfinite(d)) return false;
  // Whole numbers read as integers ("3", not "3.0"), as the other clients write them.
  constexpr double kExactLimit = 9007199254740992.0;  // 2^53
  // The limit also keeps the cast to qint64 in range. 1e20 takes the other branch and reads
  // "1e+20"; 0.1 gets the fewest digits that read back as the same double.
  if (d == std::trunc(d) && std::fabs(d) < kExactLimit) {
    out += QString::number(static_cast<qint64>(d));
  } else {
    out += QString::number(d, 'g', QLocale::FloatingPointShortest);
  }
  return true;
}

bool appendValue(QString& out, const QJsonValue& value);

bool appendObject(QString& out, const QJsonObject& object) {
  out += u'{';
  bool first = true;
  for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
    if (!first) out += u',';
    first = false;
    appendString(out, it.key());
    out += u':';
    if (!appendValue(out, it.value())) return false;
  }
  out += u'}';
  return true;
}

bool appendArray(QString& out, const QJsonArray& array) {
  out += u'[';
  bool first = true;
  for (const QJsonValue& item : array) {
    if (!first) out += u',';
    first = false;
    if (!appendValue(out, item)) return false;
  }
  out += u']';
  return true;
}

bool appendValue(QString& out, const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null:
      out += QLatin1String("null");
      return true;
    case QJsonValue::Bool:
      out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
      return true;
    case QJsonValue::Double:
      return appendNumber(out, value);
    case QJsonValue::String:
      appendString(out, value.toString());
      return true;
    case QJsonValue::Array:
      return appendArray(out, value.toArray());
    case QJsonValue::Object:
      return appendObject(out, value.toObject());
    case QJsonValue::Undefined:
      return false;
  }
  return false;
}

}  // namespace

QString jsonText(const QJsonObject& object) {
  QString out;
  if (!appendObject(out, object)) return QString();
  return out;
}

QString jsonText(const QJsonArray& array) {
  QString out;
  if (!appendArray(out, array)) return QString();
  return out;
}

QString jsonText(const QJsonValue& value) {
  QString out;
  if (!appendValue(out, value)) return QString();
  return out;
}

}  // namespace foundation
