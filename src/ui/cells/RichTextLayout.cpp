#include "ui/cells/RichTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextLayout>
#include <cmath>

namespace {

// Inline pictures are registered under names of this scheme only, so the document never asks
// for anything it was not given.
QUrl attachmentName(int run) {
  // The run index is unique within a text, so two pictures never share a name: run 3 becomes
  // dnmr-run:3.
  return QUrl(QStringLiteral("dnmr-run:%1").arg(run));
}

// A document that refuses every resource it was not handed.
class ClosedDocument : public QTextDocument {
 protected:
  // Asked only for names that addResource did not register; the empty variant means there is no
  // data for them.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

RichTextLayout::RichTextLayout(const RichText& text, const QFont& defaultFont, const QColor& defaultColor,
                               double maxWidth, bool emojiStandIns)
    : text_(text), doc_(std::make_unique<ClosedDocument>()), defaultColor_(defaultColor) {
  doc_->setUndoRedoEnabled(false);
  doc_->setDocumentMargin(0);
  const QFont baseFont = text.font.value_or(defaultFont);
  doc_->setDefaultFont(baseFont);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc_->setDefaultTextOption(option);
  const QColor baseColor = text.color.value_or(defaultColor);

  QTextCursor cursor(doc_.get());
  // One edit for every run: the document lays itself out once, not after each insertion.
  cursor.beginEditBlock();
  for (int i = 0; i < text.runs.size(); ++i) {
    const RichTextRun& run = text.runs.at(i);
    const int start = cursor.position();
    if (run.paragraphBreak) {
      // The break takes one document position but gets no span, so runAt finds no run there.
      cursor.insertBlock();
      continue;
    }
    QTextCharFormat format;
    QFont font = run.font.value_or(baseFont);
    // The flags only add to the font: a run font that is already bold stays bold when `bold` is
    // false.
    if (run.bold) font.setBold(true);
    if (run.italic) font.setItalic(true);
    format.setFont(font);
    format.setFontUnderline(run.underline);
    format.setFontStrikeOut(run.strikeOut);
    const QColor color = run.color.value_or(baseColor);
    // Without a valid colour the format carries none, and the text takes the palette's Text colour
    // at paint time.
    if (color.isValid()) format.setForeground(color);
    if (!run.link.isEmpty()) {
      // The anchor mark also keeps the run's emoji in the layout, because standIn skips anchors.
      format.setAnchor(true);
      format.setAnchorHref(run.link);
    }
    if (run.isAttachment()) {
      doc_->addResource(QTextDocument::ImageResource, attachmentName(i), run.attachment);
      QTextImageFormat image;
      image.setName(attachmentName(i).toString());
      // Empty bounds fall back to the picture's own pixel size.
      const QSizeF bounds =
          run.attachmentBounds.isEmpty() ? QSizeF(run.attachment.size()) : run.attachmentBounds.size();
      image.setWidth(bounds.width());
      image.setHeight(bounds.height());
      image.setVerticalAlignment(QTextCharFormat::AlignBaseline);
      cursor.insertImage(image);
    } else {
      QString piece = run.text;
      // insertText would start a new paragraph at a newline; a line separator breaks the line
      // inside the same one. It is one character for one, so positions do not shift, and
      // textBetween turns it back.
      piece.replace(QLatin1Char('\n'), QChar(QChar::LineSeparator));
      cursor.insertText(piece, format);
    }
    // Spans are appended in rising position order. An empty run gives start == end and can never
    // be hit.
    spans_.push_back({start, cursor.position(), i});
  }
  cursor.endEditBlock();
  if (emojiStandIns) standIn();
  setWidth(maxWidth > 0 ? maxWidth : -1);
  // Narrows the document to what the text uses: with maxWidth 200 and a used width of 120.3 it is
  // laid out again at 121. Otherwise right-to-left paragraphs would align to the edge at 200,
  // outside the reported size. Rounding up keeps the widest line from wrapping anew.
  if (maxWidth > 0 && std::ceil(used_.width()) < maxWidth) setWidth(std::ceil(used_.width()));
}

void RichTextLayout::setWidth(double width) {
  doc_->setTextWidth(width);
  const double w = doc_->idealWidth();
  const double h = doc_->documentLayout()->documentSize().height();
  // A document without text still has one block with a line's height, so an empty text is set to
  // zero here.
  used_ = QSizeF(text_.isEmpty() ? 0 : w, text_.isEmpty() ? 0 : h);
  size_ = QSizeF(std::ceil(used_.width()), std::ceil(used_.height()));
  placeEmoji();
}

void RichTextLayout::standIn() {
  // Collected first and formatted afterwards, because a format change splits the fragments these
  // loops walk through.
  std::vector<emojistandin::StandIn> found;
  for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      // Lines under or through the text are the emoji font's: those emoji stay in the layout.
      if (!fragment.isValid() || f.isImageFormat() || f.isAnchor() || f.fontUnderline() || f.fontStrikeOut() ||
          f.fontOverline())
        continue;
      const QFont font = f.font().resolve(doc_->defaultFont());
      for (emojistandin::StandIn& s : emojistandin::find(fragment.text(), font)) {
        // find counts from the fragment's start: an emoji at 3 in a fragment at position 10 is at
        // 13 in the document.
        s.start += fragment.position();
        found.push_back(std::move(s));
      }
    }
  }
  // One edit for all of them: the document lays itself out once, not after each.
  QTextCursor c(doc_.get());
  c.beginEditBlock();
  for (emojistandin::StandIn& s : found) {
    c.setPosition(s.start);
    c.setPosition(s.start + s.length, QTextCursor::KeepAnchor);
    // Merging changes formats and no text, so the starts of the emoji still to come stay valid.
    c.mergeCharFormat(emojistandin::format(*s.picture));
    emoji_.push_back({std::move(s)});
  }
  c.endEditBlock();
}

void RichTextLayout::placeEmoji() {
  for (PlacedEmoji& e : emoji_) {
    const QTextBlock block = doc_->findBlock(e.standIn.start);
    const QTextLayout* layout = block.layout();
    const int from = e.standIn.start - block.position();
    const int to = from + e.standIn.length;
    const QTextLine line = layout->lineForTextPosition(from);
    if (!line.isValid()) continue;
    const double advance = e.standIn.picture->advance;
    const emojistandin::Placement where = emojistandin::place(line, from, to, advance);
    const QPointF origin = layout->position();
    e.left = origin.x() + where.left;
    e.right = e.left + advance;
    e.top = origin.y() + line.y();
    e.bottom = e.top + line.height();
    e.baseLine = e.top + line.ascent();
    // The document position at the left edge. For start 5 and length 2 it is 5 in left-to-right
    // text and 7 in right-to-left text, where the emoji's end lies on the left.
    e.leftPosition = where.leftToRight ? e.standIn.start : e.standIn.start + e.standIn.length;
  }
}

const RichTextLayout::PlacedEmoji* RichTextLayout::emojiAt(const QPointF& pos, bool onCharacter) const {
  // As in PlainTextLayout: the edge between two characters is on the one before it.
  for (const PlacedEmoji& e : emoji_) {
    if (pos.y() < e.top || pos.y() >= e.bottom) continue;
    // The two modes differ only at the edges. For an emoji from 10 to 30, x = 10 hits only without
    // onCharacter and x = 30 only with it.
    if (onCharacter ? pos.x() > e.left && pos.x() <= e.right : pos.x() >= e.left && pos.x() < e.right) return &e;
  }
  return nullptr;
}

void RichTextLayout::paint(QPainter& painter, const QPointF& topLeft, int selectionStart, int selectionEnd) const {
  painter.save();
  painter.translate(topLeft);
  QAbstractTextDocumentLayout::PaintContext context;
  if (defaultColor_.isValid()) context.palette.setColor(QPalette::Text, defaultColor_);
  // A selection may run backwards; equal ends mean that nothing is selected.
  const int a = std::min(selectionStart, selectionEnd);
  const int b = std::max(selectionStart, selectionEnd);
  if (b > a) {
    const QPalette palette;
    auto selection = [&](int from, int to) {
      QAbstractTextDocumentLayout::Selection s;
      s.cursor = QTextCursor(doc_.get());
      s.cursor.setPosition(std::clamp(from, 0, length()));
      s.cursor.setPosition(std::clamp(to, 0, length()), QTextCursor::KeepAnchor);
      return s;
    };
    QAbstractTextDocumentLayout::Selection all = selection(a, b);
    all.format.setBackground(palette.color(QPalette::Active, QPalette::Highlight));
    const QBrush text = palette.color(QPalette::Active, QPalette::HighlightedText);
    QList<emojistandin::StandIn> standIns;
    for (const PlacedEmoji& e : emoji_) standIns.append(e.standIn);
    const auto pieces = emojistandin::piecesAround(a, b, standIns);
    // Without a value from piecesAround, one selection sets both background and text colour. With
    // one, the background still covers the whole range, but the text colour goes only to the
    // pieces.
    if (!pieces) all.format.setForeground(text);
    context.selections.append(all);
    for (const auto& [from, to] : pieces.value_or(QList<std::pair<int, int>>())) {
      QAbstractTextDocumentLayout::Selection s = selection(from, to);
      s.format.setForeground(text);
      context.selections.append(s);
    }
  }
  doc_->documentLayout()->draw(&painter, context);
  // Drawn after the document, or the selection background would cover the pictures.
  for (const PlacedEmoji& e : emoji_) emojistandin::paint(painter, QPointF(e.left, e.baseLine), *e.standIn.picture);
  painter.restore();
}

int RichTextLayout::positionAt(const QPointF& pos) const {
  // The direct layout's emoji is one glyph, cut at its middle; the stand-in may be several.
  if (const PlacedEmoji* e = emojiAt(pos, false)) {
    const int from = e->standIn.start;
    const int right = e->leftPosition == from ? from + e->standIn.length : from;
    // With start 5, length 2 and edges 10 and 30, left-to-right text gives 5 up to x = 20 and 7
    // beyond; right-to-left text gives 7, then 5.
    return pos.x() <= (e->left + e->right) / 2 ? e->leftPosition : right;
  }
  const int p = doc_->documentLayout()->hitTest(pos, Qt::FuzzyHit);
  return p < 0 ? 0 : p;
}

int RichTextLayout::characterAt(const QPointF& pos) const {
  for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
    const QRectF br = doc_->documentLayout()->blockBoundingRect(block);
    if (pos.y() < br.top() || pos.y() >= br.bottom()) continue;
    const QTextLayout* layout = block.layout();
    // Lines are placed relative to their block, so they are compared with the local point; emojiAt
    // needs the document point.
    const QPointF local = pos - br.topLeft();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      if (local.y() < line.y() || local.y() >= line.y() + line.height()) continue;
      // The natural rectangle covers just the text, so the blank space beside a short line is no
      // hit.
      const QRectF natural = line.naturalTextRect();
      if (local.x() < natural.left() || local.x() >= natural.right()) return -1;
      if (const PlacedEmoji* e = emojiAt(pos, true)) return e->standIn.start;
      const int index = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
      if (index < line.textStart() || index >= line.textStart() + line.textLength()) return -1;
      return block.position() + index;
    }
    return -1;
  }
  return -1;
}

int RichTextLayout::runAt(const QPointF& pos) const {
  const int c = characterAt(pos);
  if (c < 0) return -1;
  for (const Span& s : spans_)
    if (c >= s.start && c < s.end) return s.run;
  return -1;
}

QString RichTextLayout::linkAt(const QPointF& pos) const {
  const int run = runAt(pos);
  return run < 0 ? QString() : text_.runs.at(run).link;
}

int RichTextLayout::length() const {
  // characterCount includes the final paragraph separator that even an empty document has.
  return std::max(0, doc_->characterCount() - 1);
}

QString RichTextLayout::textBetween(int from, int to) const {
  QTextCursor c(doc_.get());
  c.setPosition(std::clamp(std::min(from, to), 0, length()));
  c.setPosition(std::clamp(std::max(from, to), 0, length()), QTextCursor::KeepAnchor);
  // selectedText marks paragraph ends and line breaks with Unicode separators; both become
  // newlines.
  QString s = c.selectedText();
  s.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
  s.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
  return s;
}

std::pair<int, int> RichTextLayout::wordAt(int position) const {
  QTextCursor c(doc_.get());
  c.setPosition(std::clamp(position, 0, length()));
  c.select(QTextCursor::WordUnderCursor);
  return {c.selectionStart(), c.selectionEnd()};
}

QSizeF RichTextLayout::measure(const RichText& text, const QFont& defaultFont, double maxWidth) {
  return RichTextLayout(text, defaultFont, QColor(), maxWidth).size();
}

void RichTextLayout::paintAt(QPainter& painter, const QPointF& topLeft, const RichText& text, const QFont& defaultFont,
                             const QColor& defaultColor, double maxWidth) {
  RichTextLayout(text, defaultFont, defaultColor, maxWidth).paint(painter, topLeft);
}
