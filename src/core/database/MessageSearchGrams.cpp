#include "core/database/MessageSearchGrams.h"

#include <algorithm>

#include <QStringList>
#include <vector>

namespace searchindex {

namespace {

constexpr char32_t kAsciiShift = 0xE000;
constexpr char32_t kReplacement = 0xFFFD;
// A long keyword needs only some of its trigrams to narrow well; fewer terms read fewer lists.
constexpr qsizetype kMostTerms = 16;

// A code point as the index writes it; always one code point.
char32_t encoded(char32_t c) {
  if (c >= 0x80) return c;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
  return kAsciiShift + c;
}

// The code points of the text, each encoded; an unpaired surrogate comes out as U+FFFD and is
// reported through `unpaired`.
std::vector<char32_t> encodedCodePoints(const QString& text, bool* unpaired = nullptr) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar unit = text.at(i);
    char32_t c = unit.unicode();
    if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(unit, text.at(i + 1));
      ++i;
    } else if (unit.isSurrogate()) {
      c = kReplacement;
      if (unpaired) *unpaired = true;
    }
    out.push_back(encoded(c));
  }
  return out;
}

void appendPoint(QString& out, char32_t c) {
  if (QChar::requiresSurrogates(c)) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    out += QChar(static_cast<char16_t>(c));
  }
}

// The gram of up to three code points from `at`, as one number: 21 bits a code point, a value no
// code point has where the text ends.
constexpr size_t kGram = 3;
constexpr quint64 kNoPoint = 0x1FFFFF;
quint64 gramKey(const std::vector<char32_t>& points, size_t at) {
  quint64 key = 0;
  for (size_t k = 0; k < kGram; ++k) {
    const quint64 point = at + k < points.size() ? points[at + k] : kNoPoint;
    key |= point << (21 * k);
  }
  return key;
}

// The distinct grams starting at the first `count` positions, in the order of their first
// occurrence, separated by spaces. Distinctness is checked on the numbers in an open-addressed
// table: a message's text makes no string per gram.
QString distinctGrams(const std::vector<char32_t>& points, size_t count) {
  size_t capacity = 16;
  while (capacity < count * 2) capacity *= 2;
  std::vector<quint64> table(capacity, 0);  // 0 is no key: every key has a kNoPoint or a point > 0
  QString out;
  out.reserve(static_cast<qsizetype>(count * 4));
  for (size_t i = 0; i < count; ++i) {
    const quint64 key = gramKey(points, i) + 1;
    size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & (capacity - 1);
    while (table[slot] != 0 && table[slot] != key) slot = (slot + 1) & (capacity - 1);
    if (table[slot] == key) continue;
    table[slot] = key;
    if (!out.isEmpty()) out += QLatin1Char(' ');
    for (size_t k = i; k < i + kGram && k < points.size(); ++k) appendPoint(out, points[k]);
  }
  return out;
}

QString gramAt(const std::vector<char32_t>& points, size_t at, size_t length) {
  QString gram;
  for (size_t i = at; i < at + length && i < points.size(); ++i) appendPoint(gram, points[i]);
  return gram;
}

}  // namespace

QString folded(const QString& text) {
  // The dotted capital "İ" folds to itself: taken as "i", all four of i, I, ı and İ meet.
  QString out = text;
  out.replace(QChar(0x0130), QLatin1Char('i'));
  return out.toCaseFolded().toUpper().toCaseFolded();
}

bool isAscii(const QString& text) {
  return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

bool foldedContains(const QString& text, const QString& part) {
  // Folding ASCII is lower-casing it, and a case-blind comparison of ASCII is that: the same
  // answer without three folded copies of every text a search checks.
  if (isAscii(part) && isAscii(text)) return text.contains(part, Qt::CaseInsensitive);
  return folded(text).contains(folded(part));
}

QString gramsOf(const QString& seenText) {
  const std::vector<char32_t> points = encodedCodePoints(folded(seenText));
  return distinctGrams(points, points.size());
}

std::optional<QString> matchExpressionFor(const QString& keyword) {
  bool unpaired = false;
  encodedCodePoints(keyword, &unpaired);
  const std::vector<char32_t> points = encodedCodePoints(folded(keyword), &unpaired);
  if (points.empty() || unpaired) return std::nullopt;
  if (points.size() < 3) return gramAt(points, 0, points.size()) + QLatin1Char('*');
  // Whole trigrams only, every one of them occurs wherever the keyword does: those at every third
  // position and the last, so that each code point lies in one. Each term costs a probe of every
  // segment a read takes; the overlapping ones narrow little more.
  const size_t positions = points.size() - (kGram - 1);
  QStringList terms;
  for (size_t at = 0;; at += kGram) {
    const size_t from = std::min(at, positions - 1);
    const QString gram = gramAt(points, from, kGram);
    if (!terms.contains(gram)) terms.append(gram);
    if (from == positions - 1) break;
  }
  if (terms.size() <= kMostTerms) return terms.join(QLatin1Char(' '));
  // Evenly spread, the first and the last among them: any subset still holds for every match.
  QStringList some;
  for (qsizetype k = 0; k < kMostTerms; ++k) some.append(terms.at(k * (terms.size() - 1) / (kMostTerms - 1)));
  return some.join(QLatin1Char(' '));
}

QString localizedEntry() {
  return QString(4, QChar(char16_t(0xE100)));
}

}  // namespace searchindex
