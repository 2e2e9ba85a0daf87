#pragma once
// The selectable text of message cells and of the reply cells of other lists: a painted text
// laid out with QTextLayout in its frame's width. A left press places the selection at the
// character under the pointer, a drag extends it, a double press selects the word and a triple
// press the whole text; when a single press ends, the click delegate gets the selected text
// (empty when nothing is selected). A right press hands the delegate the selected text; a
// delegate that does not answer leaves the standard context menu to the owner.
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <memory>

#include "ui/cells/MessageItemView.h"

class QPainter;

class IMTableCellTextViewDelegate {
 public:
  virtual ~IMTableCellTextViewDelegate() = default;
  // Answers true when it handled the click (the default: not answered).
  virtual bool userLeftClickTextViewWithSelectString(const QString& /*selected*/) { return false; }
  virtual bool userRightClickTextViewWithSelectString(const QString& /*selected*/) { return false; }
  // Declared for adopters; the text view never sends it.
  virtual void userDoubleClickTextView() {}
};

class IMTableCellTextView {
 public:
  IMTableCellTextView();
  ~IMTableCellTextView();
  IMTableCellTextView(const IMTableCellTextView&) = delete;
  IMTableCellTextView& operator=(const IMTableCellTextView&) = delete;

  IMTableCellTextViewDelegate* clickDelegate = nullptr;  // not owned

  void setString(const QString& text);
  const QString& string() const { return text_; }
  void setFont(const QFont& font);
  const QFont& font() const { return font_; }
  void setTextColor(const QColor& color) { textColor_ = color; }
  const QColor& textColor() const { return textColor_; }
  // Colour runs over the text (links, bracketed tags); cleared by setString.
  void setFormats(const QList<QTextLayout::FormatRange>& formats);
  const QList<QTextLayout::FormatRange>& formats() const { return formats_; }

  void setFrame(const QRectF& frame);
  const QRectF& frame() const { return frame_; }
  bool hidden = false;

  // Left press, drag and release, and right press, in the owner's coordinates. The events are
  // taken (true) while they fall inside the frame or continue a press that began there.
  bool mouseEvent(const CellMouseEvent& event);
  // True when the standard context menu is to be shown (a right press the delegate did not answer).
  bool wantsStandardMenu() const { return wantsStandardMenu_; }

  QString selectedText() const;
  int selectionStart() const { return std::min(anchor_, cursor_); }
  int selectionEnd() const { return std::max(anchor_, cursor_); }
  void setSelectedRange(int start, int end);
  void clearSelection() { anchor_ = cursor_ = 0; }

  // The character position under a point in the owner's coordinates (nearest on the line).
  int positionAt(const QPointF& point) const;
  void paint(QPainter& painter) const;

 private:
  QTextLayout& layout() const;
  void invalidate() { layout_.reset(); }

  QString text_;
  QFont font_;
  QColor textColor_;
  QList<QTextLayout::FormatRange> formats_;
  QRectF frame_;
  mutable std::unique_ptr<QTextLayout> layout_;
  int anchor_ = 0;
  int cursor_ = 0;
  bool pressing_ = false;
  int pressClickCount_ = 0;
  bool wantsStandardMenu_ = false;
};
