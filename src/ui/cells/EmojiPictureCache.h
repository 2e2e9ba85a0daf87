#pragma once
// Colour emoji in laid-out texts. Qt's FreeType engine keeps no glyph metrics of colour bitmap
// fonts, so every layout that shapes an emoji decodes its bitmap again. The text layouts of the
// message list therefore lay each colour emoji cluster out as a stand-in: the same characters in
// the text's own font without fallback (no colour glyph is shaped), spaced to the emoji's advance
// and drawn transparent; the emoji itself is painted from the glyphs kept here, which were shaped
// once per cluster and font. They are the glyphs the direct layout draws, painted through the
// painter's glyph cache as it paints them, so the pixels are the same at any position and device
// pixel ratio. GUI thread only.
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextCharFormat>
#include <list>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QTextLine;

// One emoji cluster laid out alone in one font.
struct EmojiPicture {
  double advance = 0;         // the cluster's advance
  double ascent = 0;          // the base line in the runs' coordinates
  double standInSpacing = 0;  // the letter spacing that gives the stand-in that advance
  QFont standInFont;          // the text's own font, without fallback
  QList<QGlyphRun> runs;
};

class EmojiPictureCache {
 public:
  static EmojiPictureCache& instance();
  explicit EmojiPictureCache(int capacity = 512);

  // The cluster as laid out alone in the font; null when the font does not draw it wholly in
  // colour emoji glyphs, or when hit-testing over it would not be that of one glyph (such a
  // cluster is laid out as it is). Counts as used now.
  std::shared_ptr<const EmojiPicture> picture(const QString& cluster, const QFont& font);

  int count() const { return int(entries_.size()); }
  int capacity() const { return capacity_; }
  void setCapacity(int capacity);
  // Clusters laid out to answer, over the cache's life.
  int made() const { return made_; }

 private:
  struct Entry {
    QString key;
    std::shared_ptr<const EmojiPicture> picture;  // null: the cluster is laid out as it is
  };
  void trim();

  int capacity_;
  int made_ = 0;
  std::list<Entry> entries_;  // most recently used first
  QHash<QString, std::list<Entry>::iterator> index_;
};

namespace emojistandin {

// The font written out as a key (QFont::key() with its families); the last few fonts' are kept, as
// a row's labels take turns between a few.
QString fontKey(const QFont& font);

struct StandIn {
  int start = 0;
  int length = 0;
  std::shared_ptr<const EmojiPicture> picture;
};

// The clusters of the text that stand in, in order. Clusters meeting a range of `leftAlone`
// ([start, end) pairs: links, whose underline is the emoji font's) are laid out as they are.
QList<StandIn> find(const QString& text, const QFont& font, const QList<std::pair<int, int>>& leftAlone = {});
// The format of a stand-in in a layout.
QTextCharFormat format(const EmojiPicture& picture);

// Where a line put the stand-in [from, to) of the given advance (line coordinates).
struct Placement {
  double left = 0;
  bool leftToRight = true;
};
Placement place(const QTextLine& line, int from, int to, double advance);

// The pieces of [from, to) outside the stand-ins, in order; nothing when no stand-in meets it.
// A selection gives its text colour to those pieces only: a stand-in keeps its transparent pen.
std::optional<QList<std::pair<int, int>>> piecesAround(int from, int to, const QList<StandIn>& standIns);
// Paints the emoji with its left edge and base line at the point.
void paint(QPainter& painter, const QPointF& baseLineLeft, const EmojiPicture& picture);

}  // namespace emojistandin
