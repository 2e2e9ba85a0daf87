#include "core/database/MessageSearchGrams.h"

#include <QSet>
#include <QStringList>
#include <vector>

namespace searchindex {

namespace {

constexpr char32_t kAsciiShift = 0xE000;
constexpr char32_t kReplacement = 0xFFFD;
// A long keyword needs only some of its trigrams to narrow well; fewer terms read fewer lists.
constexpr qsizetype kMostTerms = 16;

QString encoded(char32_t c) {
  if (c < 0x80) {
    const char ascii = static_cast<char>(c);
    if (ascii >= 'A' && ascii <= 'Z') return QString(QChar(ascii - 'A' + 'a'));
    if ((ascii >= 'a' && ascii <= 'z') || (ascii >= '0' && ascii <= '9')) return QString(QChar(ascii));
    return QString(QChar(static_cast<char16_t>(kAsciiShift + c)));
  }
  return QString::fromUcs4(&c, 1);
}

// The code points of the text, each encoded; an unpaired surrogate comes out as U+FFFD and is
// reported through `unpaired`.
std::vector<QString> encodedCodePoints(const QString& text, bool* unpaired = nullptr) {
  std::vector<QString> out;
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

QString gramAt(const std::vector<QString>& points, size_t at, size_t length) {
  QString gram;
  for (size_t i = at; i < at + length && i < points.size(); ++i) gram += points[i];
  return gram;
}

}  // namespace

QString gramsOf(const QString& seenText) {
  const std::vector<QString> points = encodedCodePoints(seenText.toUpper());
  QSet<QString> seen;
  QStringList grams;
  for (size_t i = 0; i < points.size(); ++i) {
    QString gram = gramAt(points, i, 3);
    if (seen.contains(gram)) continue;
    seen.insert(gram);
    grams.append(std::move(gram));
  }
  return grams.join(QLatin1Char(' '));
}

std::optional<QString> matchExpressionFor(const QString& keyword) {
  bool unpaired = false;
  encodedCodePoints(keyword, &unpaired);
  const std::vector<QString> points = encodedCodePoints(keyword.toUpper(), &unpaired);
  if (points.empty() || unpaired) return std::nullopt;
  if (points.size() < 3) return gramAt(points, 0, points.size()) + QLatin1Char('*');
  QSet<QString> seen;
  QStringList terms;
  for (size_t i = 0; i + 3 <= points.size(); ++i) {
    QString gram = gramAt(points, i, 3);
    if (seen.contains(gram)) continue;
    seen.insert(gram);
    terms.append(std::move(gram));
  }
  if (terms.size() > kMostTerms) {
    // Evenly spread, the first and the last among them: any subset still holds for every match.
    QStringList some;
    for (qsizetype k = 0; k < kMostTerms; ++k) some.append(terms.at(k * (terms.size() - 1) / (kMostTerms - 1)));
    terms = some;
  }
  return terms.join(QLatin1Char(' '));
}

QString localizedEntry() {
  return QString(4, QChar(char16_t(0xE100)));
}

}  // namespace searchindex
