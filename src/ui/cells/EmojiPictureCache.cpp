#include "ui/cells/EmojiPictureCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextLine>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "ui/foundation/EmojiFamily.h"

namespace {

// Code points of the blocks where emoji live, and the marks that make a character an emoji
// (presentation selector, keycap). Other clusters are never looked up, so the cache holds emoji
// only, not every character of a Chinese text.
bool mayBeEmoji(char32_t u) {
  return (u >= 0x1F000 && u <= 0x1FAFF) || (u >= 0x2100 && u <= 0x2BFF) || (u >= 0x3030 && u <= 0x303D) ||
         u == 0x3297 || u == 0x3299 || u == 0xFE0F || u == 0x20E3 || u == 0x203C || u == 0x2049 || u == 0xA9 ||
         u == 0xAE;
}

bool clusterMayBeEmoji(QStringView cluster) {
  for (qsizetype i = 0; i < cluster.size(); ++i) {
    const QChar c = cluster.at(i);
    char32_t u = c.unicode();
    if (c.isHighSurrogate() && i + 1 < cluster.size() && cluster.at(i + 1).isLowSurrogate())
      u = QChar::surrogateToUcs4(c, cluster.at(++i));
    if (mayBeEmoji(u)) return true;
  }
  return false;
}

QTextLine layOutAlone(QTextLayout& layout) {
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLeadingIncluded(true);
  line.setLineWidth(1e6);
  layout.endLayout();
  return line;
}

std::shared_ptr<const EmojiPicture> makePicture(const QString& cluster, const QFont& font) {
  QTextLayout alone(cluster, font);
  const QTextLine line = layOutAlone(alone);
  if (!line.isValid()) return nullptr;
  const QList<QGlyphRun> runs = alone.glyphRuns();
  // Every glyph with ink must be a colour emoji glyph, so that the pen (text colour, selection)
  // never shows in it; a keycap's digit or a symbol the text font has stays in the text.
  bool colour = false;
  for (const QGlyphRun& run : runs) {
    if (run.rawFont().familyName() == foundation::colourEmojiFamily()) {
      colour = colour || !run.glyphIndexes().isEmpty();
      continue;
    }
    const QRawFont raw = run.rawFont();
    for (const quint32 glyph : run.glyphIndexes())
      if (!raw.pathForGlyph(glyph).isEmpty()) return nullptr;
  }
  if (!colour) return nullptr;
  const double advance = line.naturalTextWidth();
  // The stand-in's hit-testing is one cut at the middle of the cluster: the direct layout's must
  // be the same (one glyph, or one with marks of no width).
  const int length = int(cluster.size());
  for (int k = 1; k < 16; ++k) {
    if (k == 8) continue;
    const double x = advance * k / 16;
    if (line.xToCursor(x) != (k < 8 ? 0 : length)) return nullptr;
  }
  auto picture = std::make_shared<EmojiPicture>();
  picture->advance = advance;
  picture->ascent = line.ascent();
  picture->runs = runs;
  QFont standIn = font;
  standIn.setFamilies({font.families().value(0, font.family())});
  standIn.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
  QTextLayout plain(cluster, standIn);
  const QTextLine plainLine = layOutAlone(plain);
  picture->standInSpacing = advance - plainLine.naturalTextWidth();
  picture->standInFont = standIn;
  return picture;
}

}  // namespace

EmojiPictureCache& EmojiPictureCache::instance() {
  static EmojiPictureCache cache;
  return cache;
}

EmojiPictureCache::EmojiPictureCache(int capacity) : capacity_(std::max(capacity, 1)) {}

std::shared_ptr<const EmojiPicture> EmojiPictureCache::picture(const QString& cluster, const QFont& font) {
  QString key = cluster;
  key += QChar(0);
  key += emojistandin::fontKey(font);
  const auto found = index_.constFind(key);
  if (found != index_.constEnd()) {
    entries_.splice(entries_.begin(), entries_, found.value());
    return entries_.front().picture;
  }
  ++made_;
  entries_.push_front({key, makePicture(cluster, font)});
  index_.insert(key, entries_.begin());
  auto picture = entries_.front().picture;
  trim();
  return picture;
}

void EmojiPictureCache::setCapacity(int capacity) {
  capacity_ = std::max(capacity, 1);
  trim();
}

void EmojiPictureCache::trim() {
  while (int(entries_.size()) > capacity_) {
    index_.remove(entries_.back().key);
    entries_.pop_back();
  }
}

namespace emojistandin {

// QFont::key() writes the font out as text. A row's labels take turns between a few fonts (name,
// time, read mark, text), so the last few are kept, the latest first.
QString fontKey(const QFont& font) {
  struct Kept {
    QFont font;
    QString key;
  };
  constexpr size_t kKept = 4;
  thread_local std::array<std::optional<Kept>, kKept> kept;
  for (size_t i = 0; i < kKept && kept[i]; ++i) {
    if (!(kept[i]->font == font) || kept[i]->font.families() != font.families()) continue;
    if (i > 0) std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i), kept.begin() + i + 1);
    return kept[0]->key;
  }
  std::rotate(kept.begin(), kept.end() - 1, kept.end());
  kept[0] = Kept{font, font.key() + font.families().join(QLatin1Char(','))};
  return kept[0]->key;
}

QList<StandIn> find(const QString& text, const QFont& font, const QList<std::pair<int, int>>& leftAlone) {
  QList<StandIn> found;
  // Most texts hold no emoji at all: one pass over the code units decides.
  bool any = false;
  for (const QChar c : text) {
    if (c.isSurrogate() || mayBeEmoji(c.unicode())) {
      any = true;
      break;
    }
  }
  if (!any) return found;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  int start = 0;
  while (start < text.size()) {
    int end = int(graphemes.toNextBoundary());
    if (end <= start) end = int(text.size());
    const QStringView cluster = QStringView(text).mid(start, end - start);
    const bool alone = std::any_of(leftAlone.begin(), leftAlone.end(),
                                   [&](const std::pair<int, int>& r) { return r.first < end && start < r.second; });
    if (!alone && clusterMayBeEmoji(cluster)) {
      if (auto picture = EmojiPictureCache::instance().picture(cluster.toString(), font))
        found.append({start, end - start, std::move(picture)});
    }
    start = end;
  }
  return found;
}

QTextCharFormat format(const EmojiPicture& picture) {
  QTextCharFormat f;
  f.setFont(picture.standInFont, QTextCharFormat::FontPropertiesAll);
  f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
  f.setFontLetterSpacing(picture.standInSpacing);
  f.setForeground(Qt::transparent);
  return f;
}

Placement place(const QTextLine& line, int from, int to, double advance) {
  // The x of the cluster's end is its other edge but where trailing space folds up at a line's
  // end; there the character under the middle of its right side tells the direction.
  const double leading = line.cursorToX(from);
  const double trailing = line.cursorToX(to);
  bool leftToRight = trailing > leading;
  if (std::abs(std::abs(trailing - leading) - advance) > 1.0 / 64) {
    const int under = line.xToCursor(leading + advance / 2, QTextLine::CursorOnCharacter);
    leftToRight = under >= from && under <= to;
  }
  return {leftToRight ? leading : leading - advance, leftToRight};
}

std::optional<QList<std::pair<int, int>>> piecesAround(int from, int to, const QList<StandIn>& standIns) {
  QList<std::pair<int, int>> pieces;
  bool met = false;
  int cursor = from;
  for (const StandIn& s : standIns) {
    const int end = s.start + s.length;
    if (end <= from || s.start >= to) continue;
    met = true;
    if (s.start > cursor) pieces.append({cursor, s.start});
    cursor = std::max(cursor, end);
  }
  if (!met) return std::nullopt;
  if (cursor < to) pieces.append({cursor, to});
  return pieces;
}

void paint(QPainter& painter, const QPointF& baseLineLeft, const EmojiPicture& picture) {
  const QPointF origin = baseLineLeft - QPointF(0, picture.ascent);
  for (const QGlyphRun& run : picture.runs) painter.drawGlyphRun(origin, run);
}

}  // namespace emojistandin
