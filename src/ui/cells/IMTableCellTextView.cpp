/*
 * Lays out, selects and paints a text, and reports clicks on it. Text, font, formats and frame
 * width feed a cached QTextLayout: changing one drops the cache, and the next hit test or paint
 * rebuilds it. Mouse events become character positions through that layout and move two ends,
 * anchor_ and cursor_, whose order gives the drag direction. Readers use selectionStart and
 * selectionEnd, which sort them.
 */
#include "ui/cells/IMTableCellTextView.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "ui/foundation/Palette.h"
#include "ui/foundation/StackedLines.h"

IMTableCellTextView::IMTableCellTextView() = default;
IMTableCellTextView::~IMTableCellTextView() = default;

void IMTableCellTextView::setString(const QString& text) {
  text_ = text;
  // Format ranges and selection are positions in the old text, so neither may outlive it.
  formats_.clear();
  clearSelection();
  invalidate();
}

void IMTableCellTextView::setFont(const QFont& font) {
  font_ = font;
  invalidate();
}

void IMTableCellTextView::setFormats(const QList<QTextLayout::FormatRange>& formats) {
  formats_ = formats;
  invalidate();
}

void IMTableCellTextView::setFrame(const QRectF& frame) {
  // Lines wrap by width alone, so moving the frame or changing its height keeps the layout.
  if (frame.width() != frame_.width()) invalidate();
  frame_ = frame;
}

QTextLayout& IMTableCellTextView::layout() const {
  if (!layout_) {
    layout_ = std::make_unique<QTextLayout>(text_, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    layout_->setTextOption(option);
    layout_->setFormats(QVector<QTextLayout::FormatRange>(formats_.begin(), formats_.end()));
    // The width is kept at 1 or more, so a text laid out before its frame is set still gets a
    // usable line width.
    stackedlines::stack(*layout_, std::max(1.0, frame_.width()), false);
  }
  return *layout_;
}

int IMTableCellTextView::positionAt(const QPointF& point) const {
  const QTextLayout& l = layout();
  if (text_.isEmpty() || l.lineCount() == 0) return 0;
  const QPointF local = point - frame_.topLeft();
  // A point above the text gives position 0 and one below the last line gives the end, so a drag
  // that leaves the frame still selects up to that edge.
  if (local.y() < 0) return 0;
  for (int i = 0; i < l.lineCount(); ++i) {
    const QTextLine line = l.lineAt(i);
    if (local.y() < line.y() + line.height()) return line.xToCursor(local.x());
  }
  return static_cast<int>(text_.size());
}

void IMTableCellTextView::setSelectedRange(int start, int end) {
  const int size = static_cast<int>(text_.size());
  // Both ends are clamped to the text but not sorted: start may lie after end, as in a backward
  // drag.
  anchor_ = std::clamp(start, 0, size);
  cursor_ = std::clamp(end, 0, size);
}

QString IMTableCellTextView::selectedText() const {
  return text_.mid(selectionStart(), selectionEnd() - selectionStart());
}

bool IMTableCellTextView::mouseEvent(const CellMouseEvent& event) {
  using Type = CellMouseEvent::Type;
  const bool inside = !hidden && frame_.contains(event.pos);
  switch (event.type) {
    case Type::Press: {
      if (!inside) return false;
      pressing_ = true;
      pressClickCount_ = event.clickCount;
      const int pos = positionAt(event.pos);
      if (event.clickCount == 2) {
        // The word around the pointer.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text_);
        // In "hello world" a press at 8 searches back to 6 and forward to 11. A press at 6 is
        // already a word start and stays there, where searching back would take in the space. The
        // position is set again before the forward search because the backward one moved it. The
        // finder answers -1 when it runs out of text, which becomes 0 or the text's end.
        finder.setPosition(pos);
        int start = finder.isAtBoundary() && (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                        ? pos
                        : static_cast<int>(finder.toPreviousBoundary());
        finder.setPosition(pos);
        int end = static_cast<int>(finder.toNextBoundary());
        if (start < 0) start = 0;
        if (end < 0) end = static_cast<int>(text_.size());
        setSelectedRange(start, end);
      } else if (event.clickCount >= 3) {
        setSelectedRange(0, static_cast<int>(text_.size()));
      } else if (event.modifiers & Qt::ShiftModifier) {
        // The anchor stays: with the anchor at 5, a shift press at 2 selects 2 to 5.
        cursor_ = pos;
      } else {
        anchor_ = cursor_ = pos;
      }
      return true;
    }
    case Type::Move:
      if (!pressing_) return false;
      // Only a single press can be dragged, so moving after a double or triple press leaves the
      // word or whole text selected.
      if (event.dragging && pressClickCount_ == 1) cursor_ = positionAt(event.pos);
      return true;
    case Type::Release: {
      if (!pressing_) return false;
      pressing_ = false;
      // A release outside the frame counts too, since only pressing_ is checked.
      if (pressClickCount_ == 1 && clickDelegate) clickDelegate->userLeftClickTextViewWithSelectString(selectedText());
      return true;
    }
    case Type::RightPress:
      if (!inside) return false;
      // Set anew by each right press inside the frame, and true as well when there is no delegate.
      wantsStandardMenu_ = !(clickDelegate && clickDelegate->userRightClickTextViewWithSelectString(selectedText()));
      return true;
    case Type::Enter:
    case Type::Leave:
      return false;
  }
  return false;
}

void IMTableCellTextView::paint(QPainter& painter) const {
  if (hidden || frame_.isEmpty() || text_.isEmpty()) return;
  QTextLayout& l = layout();
  painter.save();
  painter.setPen(textColor_.isValid() ? textColor_ : QColor(Qt::black));
  QList<QTextLayout::FormatRange> selections;
  if (selectionEnd() > selectionStart()) {
    QTextLayout::FormatRange range;
    range.start = selectionStart();
    range.length = selectionEnd() - selectionStart();
    range.format.setBackground(palette::textSelection());
    selections.append(range);
  }
  l.draw(&painter, frame_.topLeft(), QVector<QTextLayout::FormatRange>(selections.begin(), selections.end()));
  painter.restore();
}
