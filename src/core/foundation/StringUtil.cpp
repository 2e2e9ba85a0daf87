#include "core/foundation/StringUtil.h"

#include <QByteArray>
#include <QHash>
#include <QLocale>
#include <cmath>

namespace foundation {

namespace {

constexpr char16_t kVoicedMark = 0x3099;      // combining katakana-hiragana voiced sound mark
constexpr char16_t kSemiVoicedMark = 0x309A;  // combining semi-voiced sound mark

using CharMap = QHash<char16_t, QString>;

QString replaceEach(const QString& text, const CharMap& map) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    const auto it = map.constFind(c.unicode());
    if (it == map.constEnd()) {
      result.append(c);
    } else {
      result.append(*it);
    }
  }
  return result;
}

// Full-width and normal-width forms to half-width ones, taken from the Unicode width
// decompositions so the table cannot drift from the character data.
const CharMap& halfwidthMap() {
  static const CharMap map = [] {
    CharMap m;
    m.insert(0x3000, QStringLiteral(" "));
    for (char16_t c = 0xFF01; c <= 0xFF5E; ++c) m.insert(c, QString(QChar(c - 0xFEE0)));
    for (char16_t c = 0xFFE0; c <= 0xFFE6; ++c) m.insert(c, QChar(c).decomposition());
    // Half-width forms name their wide counterpart; Hangul letters are matched through the
    // conjoining jamo that the compatibility letters decompose to.
    for (char16_t n = 0xFF61; n <= 0xFFEE; ++n) {
      const QChar half(n);
      if (half.decompositionTag() != QChar::Narrow) continue;
      QChar wide = half.decomposition().at(0);
      const QString compat = wide.decomposition();
      if (wide.decompositionTag() == QChar::Compat && compat.size() == 1) wide = compat.at(0);
      m.insert(wide.unicode(), QString(half));
    }
    // Voiced katakana: the half-width letter followed by the half-width mark.
    for (char16_t c = 0x30A1; c <= 0x30FA; ++c) {
      const QChar kana(c);
      if (kana.decompositionTag() != QChar::Canonical) continue;
      const QString parts = kana.decomposition();
      if (parts.size() != 2 || !m.contains(parts.at(0).unicode()) || !m.contains(parts.at(1).unicode())) continue;
      m.insert(c, m.value(parts.at(0).unicode()) + m.value(parts.at(1).unicode()));
    }
    return m;
  }();
  return map;
}

const CharMap& katakanaMap() {
  static const CharMap map = [] {
    CharMap m;
    for (char16_t c = 0x3041; c <= 0x3094; ++c) m.insert(c, QString(QChar(c + 0x60)));
    m.insert(0x309D, QString(QChar(0x30FD)));  // iteration marks
    m.insert(0x309E, QString(QChar(0x30FE)));
    m.insert(0x309F, QStringLiteral(u"\u30E8\u30EA"));  // the "yori" ligature
    // Half-width katakana and its marks to their wide forms; marks are composed afterwards.
    for (char16_t n = 0xFF61; n <= 0xFF9F; ++n) {
      const QChar half(n);
      if (half.decompositionTag() == QChar::Narrow) m.insert(n, half.decomposition());
    }
    return m;
  }();
  return map;
}

// Joins a kana and a following combining (semi-)voiced mark into the precomposed letter.
QString composeVoicedMarks(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if ((u == kVoicedMark || u == kSemiVoicedMark) && !result.isEmpty()) {
      const QChar base = result.back();
      const QString composed = (QString(base) + c).normalized(QString::NormalizationForm_C);
      if (composed.size() == 1 && composed.at(0) != base) {
        result.back() = composed.at(0);
        continue;
      }
    }
    result.append(c);
  }
  return result;
}

QString buildFiller() {
  constexpr qsizetype kLength = 100000;
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kAlphabetSize = sizeof(kAlphabet) - 1;
  constexpr unsigned kUnbiasedLimit = 256 - 256 % kAlphabetSize;  // drop bytes that would favour some letters

  // SplitMix64 with a fixed seed: our own generator, so the text never changes with the library.
  quint64 state = 0x4D61785261736B21ULL;
  QString text;
  text.reserve(kLength);
  while (text.size() < kLength) {
    quint64 z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    for (int i = 0; i < 8 && text.size() < kLength; ++i) {
      const unsigned byte = static_cast<unsigned>((z >> (8 * i)) & 0xFF);
      if (byte < kUnbiasedLimit) text.append(QLatin1Char(kAlphabet[byte % kAlphabetSize]));
    }
  }
  return text;
}

}  // namespace

bool hasValue(const QString& text) {
  return !text.isEmpty();
}

std::optional<double> toNumber(const QString& text) {
  bool ok = false;
  const double value = QLocale().toDouble(text, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString whiteSpace_replaceSpecialWhitespace(const QString& text) {
  return replaceEach(text, halfwidthMap());
}

QString whiteSpace_replaceNormalWhiteSpace(const QString& text) {
  return composeVoicedMarks(replaceEach(text, katakanaMap()));
}

QString stringForHTTPRequest(const QString& text) {
  if (text.isNull()) return {};
  // Unreserved characters stay; blanks are kept for now and become "+" at the end.
  QByteArray encoded = text.toUtf8().toPercentEncoding(QByteArrayLiteral(" "));
  encoded.replace(' ', '+');
  return QString::fromLatin1(encoded);
}

QString maxRandomString() {
  static const QString filler = buildFiller();
  return filler;
}

QString durationClockText(qint64 seconds) {
  if (seconds <= 0) return QStringLiteral("00:00");
  if (seconds < 60) return QString::asprintf("00:%02lld", seconds);
  if (seconds < 3600) return QString::asprintf("%02lld:%02lld", seconds / 60, seconds % 60);
  return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

}  // namespace foundation
