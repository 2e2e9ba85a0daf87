#include "ui/cells/PlainTextLayout.h"

#include <QPainter>
#include <QPalette>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kUnlimited = 1e7;
}

PlainTextLayout::PlainTextLayout(const QString& text, const QFont& font, double maxWidth, const QColor& color,
                                 const QList<Link>& links, const QColor& linkColor, bool emojiStandIns)
    : text_(text), font_(font), color_(color), links_(links), linkColor_(linkColor) {
  int start = 0;
  // Empty pieces are kept: a blank line becomes a paragraph of its own with a line's height, and
  // an empty text still has one paragraph.
  const QStringList pieces = text_.split(QLatin1Char('\n'));
  for (const QString& piece : pieces) {
    Paragraph p;
    p.start = start;
    p.layout = std::make_unique<QTextLayout>(piece, font_);
    p.layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(piece.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    p.layout->setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    QList<std::pair<int, int>> linked;
    for (const Link& link : links_) {
      // Cuts the link to this paragraph. In "see ab\ncd" a link at 4 of length 5 gives start 4,
      // length 2 in the first paragraph and, with start 7, start 0, length 2 in the second.
      const int s = std::max(link.start, start);
      const int e = std::min(link.start + link.length, start + int(piece.size()));
      if (e <= s) continue;
      QTextLayout::FormatRange r;
      r.start = s - start;
      r.length = e - s;
      r.format.setFontUnderline(true);
      if (linkColor_.isValid()) r.format.setForeground(linkColor_);
      formats.append(r);
      linked.append({r.start, r.start + r.length});
    }
    if (emojiStandIns) {
      for (emojistandin::StandIn& standIn : emojistandin::find(piece, font_, linked)) {
        QTextLayout::FormatRange r;
        r.start = standIn.start;
        r.length = standIn.length;
        r.format = emojistandin::format(*standIn.picture);
        formats.append(r);
        // Moved from last, after its start, length and picture have been read for the format.
        p.emoji.push_back({std::move(standIn)});
      }
    }
    // Set before layOut, because the formats take part in the widths the lines are broken by.
    p.layout->setFormats(formats);
    paragraphs_.push_back(std::move(p));
    // The extra one is the line break that split dropped; without it the starts of later
    // paragraphs would drift from the indices of text_.
    start += int(piece.size()) + 1;
  }
  layOut(maxWidth > 0 ? maxWidth : kUnlimited);
  // Lay out again at the used width, so right-to-left lines end at the text's own right edge;
  // left-aligned left-to-right lines stand where they are, and a second pass shapes them again.
  const bool rightToLeft =
      std::any_of(pieces.begin(), pieces.end(), [](const QString& p) { return p.isRightToLeft(); });
  // Rounded up, so that the widest line still fits: a used width of 120.4 under a maximum of 300
  // is laid out again at 121.
  if (rightToLeft && maxWidth > 0 && std::ceil(used_.width()) < maxWidth) layOut(std::ceil(used_.width()));
}

void PlainTextLayout::layOut(double lineWidth) {
  double y = 0;
  double width = 0;
  for (auto& p : paragraphs_) {
    p.top = y;
    QTextLayout& l = *p.layout;
    l.beginLayout();
    double ly = 0;
    for (;;) {
      QTextLine line = l.createLine();
      if (!line.isValid()) break;
      line.setLeadingIncluded(true);
      // Setting the width is what fills the line with text, so height and natural width are read
      // only after it.
      line.setLineWidth(lineWidth);
      line.setPosition(QPointF(0, ly));
      ly += line.height();
      // A line's trailing white space may reach past the width; the used width never does.
      width = std::max(width, std::min(line.naturalTextWidth(), lineWidth));
    }
    l.endLayout();
    // Runs on each pass, so a second layOut replaces the places found by the first. The line
    // number counts within the paragraph, and the base line is measured from the paragraph's top.
    for (PlacedEmoji& e : p.emoji) {
      const int from = e.standIn.start;
      const int to = from + e.standIn.length;
      const QTextLine line = l.lineForTextPosition(from);
      const emojistandin::Placement where = emojistandin::place(line, from, to, e.standIn.picture->advance);
      e.line = line.lineNumber();
      e.left = where.left;
      e.right = where.left + e.standIn.picture->advance;
      e.baseLine = line.y() + line.ascent();
      e.leftPosition = where.leftToRight ? from : to;
    }
    y += ly;
  }
  used_ = QSizeF(width, y);
  // Whole pixels for the caller, rounded up so nothing is cut off: 120.4 by 38.2 becomes 121 by
  // 39.
  size_ = QSizeF(std::ceil(width), std::ceil(y));
}

int PlainTextLayout::lineCount() const {
  int n = 0;
  for (const auto& p : paragraphs_) n += p.layout->lineCount();
  return n;
}

void PlainTextLayout::paint(QPainter& painter, const QPointF& topLeft, int selectionStart, int selectionEnd) const {
  painter.save();
  if (color_.isValid()) painter.setPen(color_);
  // The selection may come in either order, as when it is dragged backwards.
  const int selFrom = std::min(selectionStart, selectionEnd);
  const int selTo = std::max(selectionStart, selectionEnd);
  for (const auto& p : paragraphs_) {
    const int len = int(p.layout->text().size());
    // Clips the selection to the paragraph: 4 to 8 in a paragraph that starts at 7 with two
    // characters gives 0 to 1. Where nothing is left, e is not above s and no range is drawn,
    // which also covers the default of 0 to 0.
    const int s = std::max(selFrom - p.start, 0);
    const int e = std::min(selTo - p.start, len);
    const QPointF origin = topLeft + QPointF(0, p.top);
    p.layout->draw(&painter, origin, e > s ? selectionRanges(p, s, e) : QList<QTextLayout::FormatRange>());
    // Painted after the layout, so the pictures lie on top of the selection's background.
    for (const PlacedEmoji& emoji : p.emoji)
      emojistandin::paint(painter, origin + QPointF(emoji.left, emoji.baseLine), *emoji.standIn.picture);
  }
  painter.restore();
}

QList<QTextLayout::FormatRange> PlainTextLayout::selectionRanges(const Paragraph& p, int from, int to) {
  const QPalette palette;
  QTextLayout::FormatRange all;
  all.start = from;
  all.length = to - from;
  all.format.setBackground(palette.color(QPalette::Active, QPalette::Highlight));
  const QBrush text = palette.color(QPalette::Active, QPalette::HighlightedText);
  QList<emojistandin::StandIn> standIns;
  for (const PlacedEmoji& e : p.emoji) standIns.append(e.standIn);
  // When pieces come back, only they get the highlighted text colour, in ranges of their own,
  // while the background in `all` still covers the whole selection. Otherwise one range carries
  // both.
  const auto pieces = emojistandin::piecesAround(from, to, standIns);
  if (!pieces) {
    all.format.setForeground(text);
    return {all};
  }
  QList<QTextLayout::FormatRange> ranges{all};
  for (const auto& [s, e] : *pieces) {
    QTextLayout::FormatRange r;
    r.start = s;
    r.length = e - s;
    r.format.setForeground(text);
    ranges.append(r);
  }
  return ranges;
}

const PlainTextLayout::PlacedEmoji* PlainTextLayout::emojiAt(const Paragraph& p, const QTextLine& line, double x,
                                                             bool onCharacter) {
  // A point on the edge between two characters is on the one before it; between them it is
  // nearer to one edge or the other.
  for (const PlacedEmoji& e : p.emoji) {
    // Line numbers start again in each paragraph, so the line passed in must be one of p's.
    if (e.line != line.lineNumber()) continue;
    // For an emoji from 10 to 26, x = 26 is on it and x = 10 is not when asking for a character;
    // for a cursor position it is the other way round.
    if (onCharacter ? x > e.left && x <= e.right : x >= e.left && x < e.right) return &e;
  }
  return nullptr;
}

const QTextLine* PlainTextLayout::lineAt(const QPointF& pos, const Paragraph** paragraph) const {
  // The pointer handed back refers to this variable, which all layouts on the thread share: the
  // next call overwrites it, so callers use the line before they look up another.
  static thread_local QTextLine found;
  for (const auto& p : paragraphs_) {
    for (int i = 0; i < p.layout->lineCount(); ++i) {
      const QTextLine line = p.layout->lineAt(i);
      const double top = p.top + line.y();
      // The lower edge is left out, so a point between two lines belongs to the lower one and
      // never to both.
      if (pos.y() >= top && pos.y() < top + line.height()) {
        found = line;
        *paragraph = &p;
        return &found;
      }
    }
  }
  return nullptr;
}

int PlainTextLayout::positionAt(const QPointF& pos) const {
  if (paragraphs_.empty()) return 0;
  if (pos.y() < 0) return 0;
  const Paragraph* p = nullptr;
  const QTextLine* line = lineAt(pos, &p);
  // A point below the last line means the end of the text, as one above the first means its start,
  // so a drag past either edge selects up to it.
  if (!line) return length();
  // The direct layout's emoji is one glyph, cut at its middle; the stand-in may be several.
  if (const PlacedEmoji* e = emojiAt(*p, *line, pos.x(), false)) {
    const int from = e->standIn.start;
    const int rightPosition = e->leftPosition == from ? from + e->standIn.length : from;
    // For an emoji at 3 of length 2, drawn from 10 to 26, the middle is 18: x = 18 gives 3 and x =
    // 19 gives 5. In right-to-left text leftPosition is 5 and the two answers swap.
    return p->start + (pos.x() <= (e->left + e->right) / 2 ? e->leftPosition : rightPosition);
  }
  return p->start + line->xToCursor(pos.x());
}

int PlainTextLayout::characterAt(const QPointF& pos) const {
  const Paragraph* p = nullptr;
  const QTextLine* line = lineAt(pos, &p);
  if (!line) return -1;
  const QRectF natural = line->naturalTextRect();
  // xToCursor answers with the nearest position even for a point beside the text, so such points
  // are turned away first.
  if (pos.x() < natural.left() || pos.x() >= natural.right()) return -1;
  if (const PlacedEmoji* e = emojiAt(*p, *line, pos.x(), true)) return p->start + e->standIn.start;
  const int index = line->xToCursor(pos.x(), QTextLine::CursorOnCharacter);
  // The index may still be the position behind the line's last character, which is not on this
  // line.
  if (index < line->textStart() || index >= line->textStart() + line->textLength()) return -1;
  return p->start + index;
}

QString PlainTextLayout::linkAt(const QPointF& pos) const {
  const int c = characterAt(pos);
  if (c < 0) return {};
  // Links and characterAt both count in the whole text, so no conversion is needed; where links
  // overlap, the first in the list wins.
  for (const Link& link : links_)
    if (c >= link.start && c < link.start + link.length) return link.value;
  return {};
}

QString PlainTextLayout::textBetween(int from, int to) const {
  // Takes the ends in either order and outside the text: 9 and 2 in a text of five characters give
  // the three from index 2.
  const int a = std::clamp(std::min(from, to), 0, length());
  const int b = std::clamp(std::max(from, to), 0, length());
  return text_.mid(a, b - a);
}

std::pair<int, int> PlainTextLayout::wordAt(int position) const {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text_);
  const int p = std::clamp(position, 0, length());
  finder.setPosition(p);
  // A word that begins at p is taken from there; otherwise the search steps back. In "hi all"
  // position 4 gives 3 to 6, and position 2, just behind "hi", gives 0 to 2.
  int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                  ? p
                  : int(finder.toPreviousBoundary());
  finder.setPosition(std::max(start, 0));
  int end = int(finder.toNextBoundary());
  // The finder answers -1 when there is no boundary in that direction, as in an empty text; the
  // text's own ends stand in.
  if (start < 0) start = 0;
  if (end < 0) end = length();
  return {start, end};
}
