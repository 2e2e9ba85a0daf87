// Property lists as the application's files keep them: the binary form, which carries every
// text exactly, and the XML form. Reading takes either form. Values are JSON values: whole
// numbers are written as integers, others as reals.
#include "core/foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <bit>
#include <cmath>
#include <limits>

namespace foundation::plist {

namespace {

// --- Binary property lists (what the cache is written as) ---
// Strings are stored as ASCII or UTF-16 code units, so every text comes back exactly as it was
// given: CR, NUL and the other controls, lone surrogates, U+FFFE and U+FFFF, none of which the
// XML form can carry. Files of the XML form written before are still read.

const QByteArray kBinaryMagic = QByteArrayLiteral("bplist00");
// The trailer ends the file: six zero bytes, the offset size at byte 6, the reference size at byte
// 7, then three eight-byte numbers at 8, 16 and 24 for the object count, the top object and the
// start of the offset table. That makes 6 + 2 + 24 = 32, and the writer's appends and readTrailer
// must keep to the same layout.
constexpr qsizetype kTrailerSize = 32;
// Nesting the writer and the reader accept (the JSON reader's own limit).
constexpr int kMaxDepth = 1024;
// Values a file may expand to once shared references are followed; past it the file is refused.
constexpr quint64 kMaxExpandedValues = quint64(1) << 16;  // a settings document holds a few hundred

// Writes the highest byte first: 0x1234 in two bytes gives 12 34. Bits above the given size are
// dropped silently, so the caller must pass a size that holds the value.
void appendBigEndian(QByteArray& out, quint64 value, int size) {
  for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Yields only the widths that the reader's validSize accepts, so 70000, which would fit in three
// bytes, takes four.
int bytesFor(quint64 value) {
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFFULL) return 4;
  return 8;
}

// The marker's low half is the power of two of the byte count: 300 becomes 11 01 2C, and -1
// becomes 13 followed by eight FF bytes. The shorter forms are unsigned, so 200 still fits in one
// byte.
void appendInteger(QByteArray& out, qint64 value) {
  // Negative numbers take the eight-byte form, the only signed one.
  const int size = value < 0 ? 8 : bytesFor(static_cast<quint64>(value));
  out.append(static_cast<char>(0x10 | (size == 1 ? 0 : size == 2 ? 1 : size == 4 ? 2 : 3)));
  appendBigEndian(out, static_cast<quint64>(value), size);
}

// A low half of 15 means that the count follows as an integer, so 15 itself already needs the long
// form. An ASCII string of 3 characters starts with 53, one of 15 with 5F 10 0F. The kind must
// have its low half clear.
void appendMarker(QByteArray& out, quint8 kind, quint64 count) {
  if (count < 15) {
    out.append(static_cast<char>(kind | count));
  } else {
    out.append(static_cast<char>(kind | 0x0F));
    appendInteger(out, static_cast<qint64>(count));
  }
}

// Works in two passes: add() flattens the value tree into nodes_, where a node's index is its
// reference, and encode() then turns each node into bytes. Equal strings are stored once per use,
// not shared. The list is not cleared between calls, so one writer serves one document.
class BinaryWriter {
 public:
  std::optional<QByteArray> write(const QJsonObject& object) {
    if (!add(object, 0)) return std::nullopt;
    const quint64 count = static_cast<quint64>(nodes_.size());
    // The reference width has to be known before the first container is encoded. It is taken from
    // the count, one more than the highest index, so 256 objects already get two-byte references.
    const int refSize = bytesFor(count);
    QByteArray out = kBinaryMagic;
    QList<quint64> offsets;
    offsets.reserve(nodes_.size());
    for (const Node& node : nodes_) {
      // Offsets count from the start of the file, including the magic, so the first object is at
      // 8.
      offsets.append(static_cast<quint64>(out.size()));
      encode(out, node, refSize);
    }
    const quint64 tableOffset = static_cast<quint64>(out.size());
    // The table lies behind every object, so a width that holds its own position holds each offset
    // in it.
    const int offsetSize = bytesFor(tableOffset);
    for (const quint64 offset : offsets) appendBigEndian(out, offset, offsetSize);
    out.append(6, '\0');
    out.append(static_cast<char>(offsetSize));
    out.append(static_cast<char>(refSize));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, 0, 8);  // the top object is the first
    appendBigEndian(out, tableOffset, 8);
    return out;
  }

 private:
  enum class Kind { False, True, Integer, Real, String, Array, Dict };
  // Only the fields that belong to the kind are meaningful; the others keep their defaults.
  struct Node {
    Kind kind = Kind::False;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QList<quint64> refs;  // a dictionary's keys, then its values
  };

  quint64 addString(const QString& text) {
    Node node;
    node.kind = Kind::String;
    node.text = text;
    nodes_.append(node);
    return static_cast<quint64>(nodes_.size() - 1);
  }

  // False for a value without a property-list form (null) or nested too deep.
  bool add(const QJsonValue& value, int depth) {
    if (depth > kMaxDepth) return false;
    // The node takes its place before its children, which puts the top object at index 0. It is
    // addressed by index afterwards because appending children may move the list's storage and
    // leave a reference to the node dangling.
    const qsizetype index = nodes_.size();
    nodes_.append(Node());
    switch (value.type()) {
      case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QList<quint64> keys;
        QList<quint64> values;
        for (auto it = object.begin(); it != object.end(); ++it) {
          keys.append(addString(it.key()));
          // The size is the index the value is about to get, since add() appends the value itself
          // before its children. For {"a": 1, "b": 2} the dictionary is 0, "a" 1, its value 2, "b"
          // 3 and its value 4, so the references are 1, 3, 2, 4.
          values.append(static_cast<quint64>(nodes_.size()));
          if (!add(it.value(), depth + 1)) return false;
        }
        nodes_[index].kind = Kind::Dict;
        nodes_[index].refs = keys + values;
        return true;
      }
      case QJsonValue::Array: {
        QList<quint64> items;
        for (const QJsonValue& item : value.toArray()) {
          items.append(static_cast<quint64>(nodes_.size()));
          if (!add(item, depth + 1)) return false;
        }
        nodes_[index].kind = Kind::Array;
        nodes_[index].refs = items;
        return true;
      }
      case QJsonValue::String:
        nodes_[index].kind = Kind::String;
        nodes_[index].text = value.toString();
        return true;
      case QJsonValue::Bool:
        nodes_[index].kind = value.toBool() ? Kind::True : Kind::False;
        return true;
      case QJsonValue::Double: {
        const double number = value.toDouble();
        // The smallest qint64 serves as the mark for "not a whole number". That value itself is
        // therefore written as a real, which holds it exactly because it is a power of two. So 5.0
        // becomes an integer and 2.5 a real.
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min() && static_cast<double>(whole) == number) {
          nodes_[index].kind = Kind::Integer;
          nodes_[index].integer = whole;
        } else {
          nodes_[index].kind = Kind::Real;
          nodes_[index].real = number;
        }
        return true;
      }
      default:
        return false;  // null and undefined have no property-list form
    }
  }

  static void encode(QByteArray& out, const Node& node, int refSize) {
    switch (node.kind) {
      case Kind::False:
        out.append('\x08');
        return;
      case Kind::True:
        out.append('\x09');
        return;
      case Kind::Integer:
        appendInteger(out, node.integer);
        return;
      case Kind::Real:
        out.append('\x23');
        appendBigEndian(out, std::bit_cast<quint64>(node.real), 8);
        return;
      case Kind::String: {
        bool ascii = true;
        // A single unit of 0x80 or above puts the whole string into UTF-16. The count is in code
        // units, not bytes: "é" becomes 61 00 E9.
        for (const QChar c : node.text) ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
          appendMarker(out, 0x50, static_cast<quint64>(node.text.size()));
          out.append(node.text.toLatin1());
        } else {
          appendMarker(out, 0x60, static_cast<quint64>(node.text.size()));
          for (const QChar c : node.text) appendBigEndian(out, c.unicode(), 2);
        }
        return;
      }
      case Kind::Array:
      case Kind::Dict:
        // A dictionary's count is its number of pairs, half of its references: two entries give D2
        // followed by four references.
        appendMarker(out, node.kind == Kind::Array ? 0xA0 : 0xD0,
                     static_cast<quint64>(node.kind == Kind::Array ? node.refs.size() : node.refs.size() / 2));
        for (const quint64 ref : node.refs) appendBigEndian(out, ref, refSize);
        return;
    }
  }

  QList<Node> nodes_;
};

// Decodes from the top object downwards, following references through the offset table, and keeps
// each finished value so that a shared object is decoded once. Objects that the top never reaches
// are not looked at. All failures end in an empty result, never in a partial document.
class BinaryReader {
 public:
  explicit BinaryReader(const QByteArray& bytes) : bytes_(bytes) {}

  std::optional<QJsonObject> read() {
    if (!readTrailer()) return std::nullopt;
    // readTrailer has already checked that the table has room for this many entries, so a false
    // count cannot make these lists larger than the file justifies.
    values_.resize(static_cast<qsizetype>(count_));
    expanded_.resize(static_cast<qsizetype>(count_));
    state_.fill(kUnread, static_cast<qsizetype>(count_));
    const auto top = object(top_, 0);
    if (!top || !top->isObject() || expanded_[static_cast<qsizetype>(top_)] > kMaxExpandedValues) return std::nullopt;
    return top->toObject();
  }

 private:
  enum : char { kUnread, kReading, kRead };

  // Comparing the size with what remains, instead of adding it to the position, avoids a
  // wrap-around for huge positions. In a file of 10 bytes, four bytes from position 8 are refused
  // because only two remain.
  std::optional<quint64> bigEndian(quint64 position, int size) const {
    if (position > static_cast<quint64>(bytes_.size()) || static_cast<quint64>(size) > bytes_.size() - position)
      return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
      value = (value << 8) | static_cast<quint8>(bytes_.at(static_cast<qsizetype>(position) + i));
    return value;
  }

  static bool validSize(int size) { return size == 1 || size == 2 || size == 4 || size == 8; }

  bool readTrailer() {
    const qsizetype size = bytes_.size();
    // At least 8 + 1 + 32 = 41 bytes are needed. This makes the fixed trailer positions valid,
    // which is why the three numbers below are taken without testing the result.
    if (size < kBinaryMagic.size() + 1 + kTrailerSize || !bytes_.startsWith(kBinaryMagic)) return false;
    const quint64 trailer = static_cast<quint64>(size - kTrailerSize);
    offsetSize_ = static_cast<quint8>(bytes_.at(static_cast<qsizetype>(trailer) + 6));
    refSize_ = static_cast<quint8>(bytes_.at(static_cast<qsizetype>(trailer) + 7));
    count_ = *bigEndian(trailer + 8, 8);
    top_ = *bigEndian(trailer + 16, 8);
    tableOffset_ = *bigEndian(trailer + 24, 8);
    if (!validSize(offsetSize_) || !validSize(refSize_) || count_ == 0 || top_ >= count_) return false;
    if (tableOffset_ <= static_cast<quint64>(kBinaryMagic.size()) || tableOffset_ > trailer) return false;
    // Dividing the room avoids the overflow that multiplying the count could cause: 10 bytes of
    // table with two-byte offsets hold at most 5 objects. The size check above also rules out a
    // division by zero.
    return count_ <= (trailer - tableOffset_) / offsetSize_;
  }

  // The count of a string, array or dictionary: the marker's low half, or the integer after it.
  std::optional<quint64> countAt(quint64& position, quint8 low) const {
    // The position moves only when an integer follows, so on return it stands at the first byte of
    // the contents either way. After the marker 5F, the bytes 10 14 give a count of 20 and move it
    // by two.
    if (low != 0x0F) return low;
    const auto marker = bigEndian(position, 1);
    if (!marker || (*marker & 0xF0) != 0x10 || (*marker & 0x0F) > 3) return std::nullopt;
    const int size = 1 << (*marker & 0x0F);
    const auto value = bigEndian(position + 1, size);
    position += 1 + static_cast<quint64>(size);
    return value;
  }

  // True when `count` items of `size` bytes from `position` stay before the offset table.
  bool fits(quint64 position, quint64 count, quint64 size) const {
    // The first test keeps the subtraction from wrapping, as countAt may have moved the position
    // past the table. The size must not be zero.
    return position <= tableOffset_ && count <= (tableOffset_ - position) / size;
  }

  std::optional<QJsonValue> object(quint64 index, int depth) {
    if (index >= count_ || depth > kMaxDepth) return std::nullopt;
    const auto at = static_cast<qsizetype>(index);
    if (state_[at] == kRead) return values_[at];
    if (state_[at] == kReading) return std::nullopt;  // a reference back into itself
    state_[at] = kReading;
    const auto value = decode(index, depth);
    // On failure the state stays at kReading. That does no harm, because a failed object makes the
    // whole read fail and is not asked for again.
    if (!value) return std::nullopt;
    state_[at] = kRead;
    values_[at] = *value;
    return value;
  }

  std::optional<QJsonValue> decode(quint64 index, int depth) {
    const auto offset = bigEndian(tableOffset_ + index * offsetSize_, offsetSize_);
    if (!offset || *offset < static_cast<quint64>(kBinaryMagic.size()) || *offset >= tableOffset_) return std::nullopt;
    const quint8 marker = static_cast<quint8>(bytes_.at(static_cast<qsizetype>(*offset)));
    const quint8 low = marker & 0x0F;
    quint64 position = *offset + 1;
    // A plain value counts as one; a container replaces this with its total once all its items are
    // read.
    expanded_[static_cast<qsizetype>(index)] = 1;
    switch (marker >> 4) {
      case 0x0:
        if (low == 0x8 || low == 0x9) return QJsonValue(low == 0x9);
        return std::nullopt;
      case 0x1: {
        if (low > 3) return std::nullopt;
        const int size = 1 << low;
        if (!fits(position, 1, static_cast<quint64>(size))) return std::nullopt;
        // Only the eight-byte form is signed; the shorter ones fit a qint64 as they are.
        return QJsonValue(static_cast<qint64>(*bigEndian(position, size)));
      }
      case 0x2: {
        // Four-byte reals are accepted although the writer only makes eight-byte ones.
        if (low != 2 && low != 3) return std::nullopt;
        const int size = 1 << low;
        if (!fits(position, 1, static_cast<quint64>(size))) return std::nullopt;
        const quint64 bits = *bigEndian(position, size);
        const double number =
            size == 8 ? std::bit_cast<double>(bits) : std::bit_cast<float>(static_cast<quint32>(bits));
        if (!std::isfinite(number)) return std::nullopt;
        return QJsonValue(number);
      }
      case 0x5:
      case 0x6: {
        const auto count = countAt(position, low);
        const quint64 unit = (marker >> 4) == 0x5 ? 1 : 2;
        if (!count || !fits(position, *count, unit)) return std::nullopt;
        QString text(static_cast<qsizetype>(*count), Qt::Uninitialized);
        // The raw pointer is used without further checks because fits() has shown that all units
        // lie before the table.
        const char* data = bytes_.constData() + position;
        for (qsizetype i = 0; i < text.size(); ++i) {
          char16_t c;
          if (unit == 1) {
            c = static_cast<quint8>(data[i]);
            if (c >= 0x80) return std::nullopt;
          } else {
            // The casts to quint8 matter where char is signed: a byte such as D8 would otherwise
            // be sign-extended and spoil the other half of the unit.
            c = static_cast<char16_t>((static_cast<quint8>(data[2 * i]) << 8) | static_cast<quint8>(data[2 * i + 1]));
          }
          text[i] = QChar(c);
        }
        return QJsonValue(text);
      }
      case 0xA:
      case 0xD: {
        const bool isDict = (marker >> 4) == 0xD;
        const auto count = countAt(position, low);
        if (!count || !fits(position, *count, static_cast<quint64>(refSize_) * (isDict ? 2 : 1))) return std::nullopt;
        quint64 expanded = 1;
        QJsonArray array;
        QJsonObject map;
        for (quint64 i = 0; i < *count; ++i) {
          // A dictionary stores all its keys first, then all its values: with two entries the keys
          // are references 0 and 1, the values 2 and 3. The fits() check above covers both halves,
          // so the references can be taken without a test.
          const auto valueRef = bigEndian(position + (isDict ? *count + i : i) * refSize_, refSize_);
          const auto value = object(*valueRef, depth + 1);
          if (!value) return std::nullopt;
          // A shared object counts again at each use, as if it had been copied. In a chain of
          // arrays that each hold the previous one twice, the totals run 3, 7, 15 and so on, so a
          // small file passes 65536 at the sixteenth level and is refused.
          expanded += expanded_[static_cast<qsizetype>(*valueRef)];
          if (isDict) {
            const auto keyRef = bigEndian(position + i * refSize_, refSize_);
            const auto key = object(*keyRef, depth + 1);
            if (!key || !key->isString()) return std::nullopt;
            // If a key occurs twice, the later value replaces the earlier one.
            map.insert(key->toString(), *value);
            expanded += 1;
          } else {
            array.append(*value);
          }
          if (expanded > kMaxExpandedValues) return std::nullopt;
        }
        expanded_[static_cast<qsizetype>(index)] = expanded;
        return isDict ? QJsonValue(map) : QJsonValue(array);
      }
      default:
        return std::nullopt;
    }
  }

  // Held by reference: the byte array must outlive the reader.
  const QByteArray& bytes_;
  int offsetSize_ = 0;
  int refSize_ = 0;
  quint64 count_ = 0;
  quint64 top_ = 0;
  quint64 tableOffset_ = 0;
  QList<QJsonValue> values_;
  QList<quint64> expanded_;
  QList<char> state_;
};

// --- Property lists (XML form, as written before) ---

// Reads the element the reader stands on (a start element) to its end.
std::optional<QJsonValue> readElement(QXmlStreamReader& xml, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  const QString name = xml.name().toString();
  if (name == QStringLiteral("dict")) {
    QJsonObject object;
    while (xml.readNextStartElement()) {
      if (xml.name() != QStringLiteral("key")) return std::nullopt;
      const QString key = xml.readElementText();
      if (!xml.readNextStartElement()) return std::nullopt;
      const auto item = readElement(xml, depth + 1);
      if (!item) return std::nullopt;
      object.insert(key, *item);
    }
    // The loop ends both at the closing tag and at a parse error, so this test is what keeps a
    // truncated dictionary from being taken as a complete one.
    return xml.hasError() ? std::nullopt : std::optional<QJsonValue>(object);
  }
  if (name == QStringLiteral("array")) {
    QJsonArray array;
    while (xml.readNextStartElement()) {
      const auto item = readElement(xml, depth + 1);
      if (!item) return std::nullopt;
      array.append(*item);
    }
    return xml.hasError() ? std::nullopt : std::optional<QJsonValue>(array);
  }
  // A child element inside the text puts the stream into an error state. That is not tested here;
  // the enclosing dictionary or array finds it when its loop ends.
  if (name == QStringLiteral("string")) return QJsonValue(xml.readElementText());
  if (name == QStringLiteral("integer")) {
    bool ok = false;
    // Text that is not a whole number, such as "12.5", or that exceeds 64 bits, clears ok and
    // refuses the document.
    const qint64 number = xml.readElementText().toLongLong(&ok);
    return ok ? std::optional<QJsonValue>(QJsonValue(number)) : std::nullopt;
  }
  if (name == QStringLiteral("real")) {
    bool ok = false;
    const double number = xml.readElementText().toDouble(&ok);
    return ok ? std::optional<QJsonValue>(QJsonValue(number)) : std::nullopt;
  }
  if (name == QStringLiteral("true") || name == QStringLiteral("false")) {
    const bool flag = name == QStringLiteral("true");
    // The reader must move on to the end of this element. Otherwise the caller's loop would meet
    // that end tag next, take it for the end of the dictionary or array and lose the remaining
    // items.
    xml.skipCurrentElement();
    return QJsonValue(flag);
  }
  // Other property-list elements, such as date and data, have no counterpart here and refuse the
  // whole document.
  return std::nullopt;
}

std::optional<QJsonObject> readXmlPropertyList(const QByteArray& bytes) {
  QXmlStreamReader xml(bytes);
  if (!xml.readNextStartElement() || xml.name() != QStringLiteral("plist")) return std::nullopt;
  if (!xml.readNextStartElement()) return std::nullopt;
  const auto value = readElement(xml, 0);
  if (!value || !value->isObject()) return std::nullopt;
  return value->toObject();
}

// --- XML writing ---

// XML 1.0 cannot carry these: the controls but tab, LF and CR (CR is read back as LF, so it is
// refused too), lone surrogates, U+FFFE and U+FFFF.
bool xmlCarries(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x20 && c != u'\t' && c != u'\n') return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode())) return false;
      // Steps over the low half of the pair, which the next round would otherwise refuse as a lone
      // surrogate.
      ++i;
    } else if (QChar::isLowSurrogate(c)) {
      return false;
    }
  }
  return true;
}

// A false result leaves a partly written document in the stream, so the caller has to discard its
// output.
bool writeXmlValue(QXmlStreamWriter& xml, const QJsonValue& value, int depth) {
  if (depth > kMaxDepth) return false;
  switch (value.type()) {
    case QJsonValue::Object: {
      xml.writeStartElement(QStringLiteral("dict"));
      const QJsonObject object = value.toObject();
      for (auto it = object.begin(); it != object.end(); ++it) {
        // The test comes before the key is written, so no key is left without a value: {"a": null,
        // "b": 1} gives a dictionary with b alone. The binary writer instead refuses a document
        // that holds a null.
        if (it.value().isNull() || it.value().isUndefined()) continue;
        if (!xmlCarries(it.key())) return false;
        xml.writeTextElement(QStringLiteral("key"), it.key());
        if (!writeXmlValue(xml, it.value(), depth + 1)) return false;
      }
      xml.writeEndElement();
      return true;
    }
    case QJsonValue::Array: {
      xml.writeStartElement(QStringLiteral("array"));
      for (const QJsonValue& item : value.toArray()) {
        if (item.isNull() || item.isUndefined()) continue;
        if (!writeXmlValue(xml, item, depth + 1)) return false;
      }
      xml.writeEndElement();
      return true;
    }
    case QJsonValue::String: {
      const QString text = value.toString();
      if (!xmlCarries(text)) return false;
      xml.writeTextElement(QStringLiteral("string"), text);
      return true;
    }
    case QJsonValue::Bool:
      xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
      return true;
    case QJsonValue::Double: {
      const double number = value.toDouble();
      if (!std::isfinite(number)) return false;
      const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
      if (whole != std::numeric_limits<qint64>::min() && static_cast<double>(whole) == number) {
        xml.writeTextElement(QStringLiteral("integer"), QString::number(whole));
      } else {
        // Seventeen significant digits are enough to restore any double exactly; 0.1 is written as
        // 0.10000000000000001.
        xml.writeTextElement(QStringLiteral("real"), QString::number(number, 'g', 17));
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::optional<QJsonObject> readPropertyList(const QByteArray& bytes) {
  // The first eight bytes decide the form. A damaged binary document is not tried again as XML,
  // and empty input goes to the XML reader, which finds no root element.
  if (bytes.startsWith(kBinaryMagic)) return BinaryReader(bytes).read();
  return readXmlPropertyList(bytes);
}

std::optional<QByteArray> binaryPropertyList(const QJsonObject& object) {
  return BinaryWriter().write(object);
}

std::optional<QByteArray> xmlPropertyList(const QJsonObject& object) {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  // The added line breaks and indents lie between elements, where the reader's search for the next
  // start element passes over them.
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeDTD(QStringLiteral(
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
  xml.writeStartElement(QStringLiteral("plist"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
  if (!writeXmlValue(xml, object, 0)) return std::nullopt;
  xml.writeEndElement();
  xml.writeEndDocument();
  if (xml.hasError()) return std::nullopt;
  return out;
}

// A missing file, an unreadable one and a malformed document all give the same empty result.
std::optional<QJsonObject> readPropertyListFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return readPropertyList(file.readAll());
}

bool writePropertyListFile(const QString& path, const QJsonObject& object, Form form) {
  // Encoding comes first, so an object that cannot be written leaves the directory and any
  // existing file untouched.
  const auto bytes = form == Form::Binary ? binaryPropertyList(object) : xmlPropertyList(object);
  if (!bytes) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and puts it in place only on commit. After a failed open
  // or a short write, commit is not reached and the previous file stays as it was. A folder that
  // could not be made shows up here as a failed open.
  return file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.commit();
}

}  // namespace foundation::plist
