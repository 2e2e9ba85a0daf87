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
                                 const QList<Link>& links, const QColor& linkColor)
    : text_(text), font_(font), color_(color), links_(links), linkColor_(linkColor) {
  int start = 0;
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
    for (const Link& link : links_) {
      const int s = std::max(link.start, start);
      const int e = std::min(link.start + link.length, start + int(piece.size()));
      if (e <= s) continue;
      QTextLayout::FormatRange r;
      r.start = s - start;
      r.length = e - s;
      r.format.setFontUnderline(true);
      if (linkColor_.isValid()) r.format.setForeground(linkColor_);
      formats.append(r);
    }
    p.layout->setFormats(formats);
    paragraphs_.push_back(std::move(p));
    start += int(piece.size()) + 1;
  }
  layOut(maxWidth > 0 ? maxWidth : kUnlimited);
  // Lay out again at the used width, so right-to-left lines end at the text's own right edge;
  // left-aligned left-to-right lines stand where they are, and a second pass shapes them again.
  const bool rightToLeft =
      std::any_of(pieces.begin(), pieces.end(), [](const QString& p) { return p.isRightToLeft(); });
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
      line.setLineWidth(lineWidth);
      line.setPosition(QPointF(0, ly));
      ly += line.height();
      // A line's trailing white space may reach past the width; the used width never does.
      width = std::max(width, std::min(line.naturalTextWidth(), lineWidth));
    }
    l.endLayout();
    y += ly;
  }
  used_ = QSizeF(width, y);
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
  const int selFrom = std::min(selectionStart, selectionEnd);
  const int selTo = std::max(selectionStart, selectionEnd);
  const QPalette palette;
  for (const auto& p : paragraphs_) {
    QList<QTextLayout::FormatRange> selections;
    const int len = int(p.layout->text().size());
    const int s = std::max(selFrom - p.start, 0);
    const int e = std::min(selTo - p.start, len);
    if (e > s) {
      QTextLayout::FormatRange r;
      r.start = s;
      r.length = e - s;
      r.format.setBackground(palette.color(QPalette::Active, QPalette::Highlight));
      r.format.setForeground(palette.color(QPalette::Active, QPalette::HighlightedText));
      selections.append(r);
    }
    p.layout->draw(&painter, topLeft + QPointF(0, p.top), selections);
  }
  painter.restore();
}

const QTextLine* PlainTextLayout::lineAt(const QPointF& pos, const Paragraph** paragraph) const {
  static thread_local QTextLine found;
  for (const auto& p : paragraphs_) {
    for (int i = 0; i < p.layout->lineCount(); ++i) {
      const QTextLine line = p.layout->lineAt(i);
      const double top = p.top + line.y();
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
  if (!line) return length();
  return p->start + line->xToCursor(pos.x());
}

int PlainTextLayout::characterAt(const QPointF& pos) const {
  const Paragraph* p = nullptr;
  const QTextLine* line = lineAt(pos, &p);
  if (!line) return -1;
  const QRectF natural = line->naturalTextRect();
  if (pos.x() < natural.left() || pos.x() >= natural.right()) return -1;
  const int index = line->xToCursor(pos.x(), QTextLine::CursorOnCharacter);
  if (index < line->textStart() || index >= line->textStart() + line->textLength()) return -1;
  return p->start + index;
}

QString PlainTextLayout::linkAt(const QPointF& pos) const {
  const int c = characterAt(pos);
  if (c < 0) return {};
  for (const Link& link : links_)
    if (c >= link.start && c < link.start + link.length) return link.value;
  return {};
}

QString PlainTextLayout::textBetween(int from, int to) const {
  const int a = std::clamp(std::min(from, to), 0, length());
  const int b = std::clamp(std::max(from, to), 0, length());
  return text_.mid(a, b - a);
}

std::pair<int, int> PlainTextLayout::wordAt(int position) const {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text_);
  const int p = std::clamp(position, 0, length());
  finder.setPosition(p);
  int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                  ? p
                  : int(finder.toPreviousBoundary());
  finder.setPosition(std::max(start, 0));
  int end = int(finder.toNextBoundary());
  if (start < 0) start = 0;
  if (end < 0) end = length();
  return {start, end};
}
