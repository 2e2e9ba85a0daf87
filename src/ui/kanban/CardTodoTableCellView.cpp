/*
 * Keeps the state of one checklist row and turns the user's actions into handler calls, while the
 * same object measures, paints and hit-tests the row. An edit starts in setType(kEdit), which
 * stores the text to go back to, and textDidChange() then keeps text_ in step with the editor. It
 * ends through save(), cancel() or a loss of focus; these set the next type, and editingDidEnd()
 * settles the draft once per edit. The row never writes to its item, so a typed title lives in
 * text_ until setTodo() is called again. getCellHeight(), paint() and hitTest() share the same
 * constants and must change together.
 */
#include "ui/kanban/CardTodoTableCellView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "core/foundation/TextCut.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr int kPadding = 8;
constexpr int kCheckSide = 20;
// Padding, check box and a gap: 8 + 20 + 8. hitTest() counts everything left of this as the check
// box.
constexpr int kTextLeft = 36;
constexpr int kTextRightInset = 40;
constexpr int kMoreSide = 24;
constexpr int kTextFontSize = 15;
constexpr int kCheckedFontSize = 17;
constexpr int kAddIconSide = 16;
constexpr int kButtonHeight = 30;
const QString kTextColor = QStringLiteral(DNMR_HEX_INK_STRONG);
const QString kOutlineColor = QStringLiteral(DNMR_HEX_ACCENT_TEXT);
const QString kAddLabelColor = QStringLiteral(DNMR_HEX_MAIN_TEXT);
const QString kAddItem = QStringLiteral("Add Item");

// Used for measuring and for drawing. If the two used different sizes, the lines would wrap
// differently and the text would not fit the measured row.
QFont textFont(bool checked) {
  QFont font = DefaultStyle::systemFont(checked ? kCheckedFontSize : kTextFontSize);
  font.setStrikeOut(checked);
  return font;
}

// Lays the text out in lines of `width`; returns its height.
qreal layOut(QTextLayout& layout, int width) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal height = 0;
  // createLine() returns an invalid line once the text is used up, which ends the loop; each line
  // is placed at the height summed so far.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return height;
}

int measuredTextHeight(const QString& text, const QFont& font, int width) {
  if (text.isEmpty()) return CardTodoTableCellView::kMinTextHeight;
  QTextLayout layout(text, font);
  // Rounded up so that a fraction does not cut the last line: 51.3 becomes 52, while a single line
  // of 18 is raised to 24.
  return std::max(CardTodoTableCellView::kMinTextHeight, int(std::ceil(layOut(layout, width))));
}

// The text, wrapped; a checked item's lines are struck through by hand, as fallback fonts (such
// as the Japanese ones) may not draw their own line.
void drawText(QPainter* painter, const QRect& rect, const QString& text, bool checked, const QColor& color) {
  QFont font = textFont(checked);
  font.setStrikeOut(false);
  QTextLayout layout(text, font);
  const qreal height = layOut(layout, rect.width());
  // Centres short text vertically; text taller than the rectangle starts at its top instead of
  // moving above it.
  const QPointF origin(rect.left(), rect.top() + std::max<qreal>(0, (rect.height() - height) / 2));
  painter->setPen(color);
  layout.draw(painter, origin);
  if (!checked) return;
  painter->setPen(QPen(color, 1));
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // strikeOutPos() is measured upwards from the baseline, and line.y() + ascent() is that
    // baseline. The stroke uses the natural width, so it ends with the words and not at the wrap
    // width.
    const qreal y = origin.y() + line.y() + line.ascent() - QFontMetricsF(font).strikeOutPos();
    painter->drawLine(QPointF(origin.x() + line.x(), y), QPointF(origin.x() + line.x() + line.naturalTextWidth(), y));
  }
}
}  // namespace

// A null item gives an empty, unchecked row. The type and originalString_ stay as they are, so a
// call during an edit replaces the text but not what cancel() returns to.
void CardTodoTableCellView::setTodo(const CardTodoPtr& todo) {
  todo_ = todo;
  text_ = todo ? todo->title : QString();
  setChecked(todo && todo->checked);
  changed();
}

void CardTodoTableCellView::setType(int type) {
  // Must be read before type_ changes. When editingDidEnd() itself calls cancel(), editing_ is
  // already false, so this is false and the end is not handled twice.
  const bool wasEditing = editing_ && type_ == kEdit;
  type_ = type;
  if (type == kEdit) beginEditing();
  changed();
  // Leaving the editor takes its focus away, which ends the edit.
  if (wasEditing && type != kEdit) editingDidEnd();
}

// Empty both for a row without an item and for an item that has no id yet; the draft handlers get
// that empty text as the id.
QString CardTodoTableCellView::todoIdText() const {
  return todo_ && todo_->itemId ? QString::number(*todo_->itemId) : QString();
}

void CardTodoTableCellView::beginEditing() {
  editing_ = true;
  enterPressed_ = false;
  cancelPressed_ = false;
  // Taken before the handler runs, as cancel() goes back to it. A repeated setType(kEdit) takes it
  // again from the text typed so far and resets both flags.
  originalString_ = text_;
  if (todoBeginEditing) todoBeginEditing(todoIdText());
}

void CardTodoTableCellView::changed() {
  if (needsLayout) needsLayout();
  if (textViewDidChanged) textViewDidChanged();
}

// The row does not flip checked_ itself; the mark changes when setChecked() or setTodo() is
// called. This works during an edit too.
void CardTodoTableCellView::onCheckBtn() {
  if (canEdit_ && type_ != kAdd && tapCheckBox) tapCheckBox();
}

void CardTodoTableCellView::onEditBtn() {
  if (!canEdit_ || type_ != kShow) return;
  // An item the service has not stored yet cannot be renamed on an existing card.
  if (cardEditMode_ && (!todo_ || !todo_->itemId)) return;
  setType(kEdit);
}

void CardTodoTableCellView::onAddBtn() {
  if (canEdit_ && type_ == kAdd) setType(kEdit);
}

void CardTodoTableCellView::onSaveBtn() {
  // The flag has to be set before save(), whose setType() runs editingDidEnd(); that then drops
  // the draft instead of treating the end as a lost focus.
  enterPressed_ = true;
  save();
}

void CardTodoTableCellView::onCancelBtn() {
  cancelPressed_ = true;
  cancel();
}

void CardTodoTableCellView::onMenuDelete() {
  if (canEdit_ && deleteTodo) deleteTodo();
}

void CardTodoTableCellView::save() {
  // Copies, so that the values stay the same whatever the handlers do to the row.
  const QString text = text_;
  const QString original = originalString_.value_or(QString());
  if (!text.isEmpty()) {
    if (todo_) {
      if (editTodo) editTodo(todo_, text);
      setType(kShow);
    } else if (!original.isEmpty()) {
      if (editTodo) editTodo(nullptr, text);
      setType(kShow);
    } else {
      // The new item gets a row of its own above; this row is the add row again.
      if (createTodo) createTodo(text);
      text_.clear();
      setType(kAdd);
    }
    return;
  }
  // Saving an empty text never renames or creates anything: an item gets its title back, and a new
  // row becomes the add row again.
  if (todo_) {
    text_ = todo_->title;
    setType(kShow);
  } else if (original.isEmpty()) {
    text_.clear();
    setType(kAdd);
  } else {
    text_ = original;
    setType(kShow);
  }
}

void CardTodoTableCellView::cancel() {
  if (todo_ && !originalString_) {
    text_ = todo_->title;
    setType(kShow);
  } else if (!todo_ && originalString_.value_or(QString()).isEmpty()) {
    text_.clear();
    setType(kAdd);
  } else {
    // originalString_ has a value here: without one, the first branch takes a row with an item and
    // the second a row without.
    text_ = *originalString_;
    setType(kShow);
  }
}

void CardTodoTableCellView::editingDidEnd() {
  // Leaving the edit can report its end twice, once from setType() and once when the editor loses
  // focus; the second call stops here.
  if (!editing_) return;
  editing_ = false;
  if (enterPressed_ || cancelPressed_) {
    if (clearTodoDraft) clearTodoDraft(todoIdText());
    return;
  }
  // Focus was lost without Return, Save or Cancel. The unsaved text is handed over before cancel()
  // overwrites text_.
  if (checkEscPressed) checkEscPressed(todoIdText(), text_);
  if (type_ == kEdit) cancel();
}

QString CardTodoTableCellView::allowedInsertion(const QString& inserted, int keptLength) {
  if (inserted == QLatin1String("\n")) {
    enterPressed_ = true;
    if (clearTodoDraft) clearTodoDraft(todoIdText());
    save();
    return QString();
  }
  // With 97 units kept and 5 inserted, at most 3 go in. A paste with line breaks among other text
  // passes here too, so the limit covers all its lines together before textDidChange() splits
  // them.
  if (keptLength >= kTextLimit) return QString();
  return foundation::cutAtCharacterBoundary(inserted, kTextLimit - keptLength);
}

void CardTodoTableCellView::textDidChange(const QString& text) {
  text_ = text;
  if (text.contains(QLatin1Char('\n'))) {
    // A multi-line paste: one item per line, then the editor starts empty, so that the lines
    // are not made into items again by the next change.
    const QStringList lines = text.split(QLatin1Char('\n'));
    text_.clear();
    changed();
    int count = 0;
    for (const QString& line : lines) {
      // Empty lines make no item and do not count: "a", an empty line and "b" give two items.
      if (line.isEmpty()) continue;
      if (count > kPasteLineLimit) break;
      if (createTodo) createTodo(line);
      ++count;
    }
    return;
  }
  changed();
}

QRect CardTodoTableCellView::textRect(const QRect& row) {
  return QRect(row.left() + kTextLeft, row.top() + kPadding, std::max(1, row.width() - kTextLeft - kTextRightInset),
               std::max(kMinTextHeight, row.height() - 2 * kPadding));
}

QRect CardTodoTableCellView::saveRect(const QRect& row, int width) {
  // QRect::right() and bottom() are the last pixel inside. In an 84 high row at 0 the bottom is
  // 83, so the button starts at 46, ends at 75 and leaves 8 below.
  return QRect(row.right() - kPadding - width, row.bottom() - kPadding - kButtonHeight + 1, width, kButtonHeight);
}

QRect CardTodoTableCellView::cancelRect(const QRect& row, int saveWidth, int width) {
  const QRect save = saveRect(row, saveWidth);
  return QRect(save.left() - kPadding - width, save.top(), width, kButtonHeight);
}

int CardTodoTableCellView::getCellHeight(int width) const {
  // Only the width of this rectangle is used, so the row height can be 0. A row 300 wide leaves
  // 300 - 36 - 40 = 224 for the text.
  const int textWidth = textRect(QRect(0, 0, width, 0)).width();
  const bool strike = checked_ && type_ == kShow;
  const int text = type_ == kAdd ? kMinTextHeight : measuredTextHeight(text_, textFont(strike), textWidth);
  // One line of text gives 24 + 16 = 40, and 84 while editing, as the button strip adds 44.
  return text + 2 * kPadding + (type_ == kEdit ? kBottomViewHeight : 0);
}

void CardTodoTableCellView::paint(QPainter* painter, const QRect& row) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QColor textColor = StyleUtil::colorWithHex(kTextColor);
  if (type_ == kAdd) {
    const QRect icon(row.left() + kPadding + 2, row.top() + (row.height() - kAddIconSide) / 2, kAddIconSide,
                     kAddIconSide);
    painter->drawPixmap(icon, StyleUtil::getPixmapByName(QStringLiteral("icon_kanban_createcard"), kAddIconSide));
    painter->setFont(DefaultStyle::systemFont(kTextFontSize));
    painter->setPen(StyleUtil::colorWithHex(kAddLabelColor));
    painter->drawText(QRect(row.left() + kTextLeft, row.top(), row.width() - kTextLeft, row.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, foundation::localized(kAddItem));
    painter->restore();
    return;
  }
  // setType() takes any int; an unknown type paints nothing, and hitTest() finds nothing in it.
  // Each early return must restore the painter.
  if (type_ != kShow && type_ != kEdit) {
    painter->restore();
    return;
  }
  const QRect check(row.left() + kPadding, row.top() + kPadding + (kMinTextHeight - kCheckSide) / 2, kCheckSide,
                    kCheckSide);
  const QString checkImage =
      checked_ ? QStringLiteral("button_control_checkbox_on") : QStringLiteral("button_control_checkbox_off");
  painter->drawPixmap(check, StyleUtil::getPixmapByName(checkImage, kCheckSide));
  const QRect text =
      textRect(QRect(row.topLeft(), QSize(row.width(), row.height() - (type_ == kEdit ? kBottomViewHeight : 0))));
  if (type_ == kEdit) {
    // The editor lies on the text; the outline is drawn around it.
    painter->setPen(QPen(StyleUtil::colorWithHex(kOutlineColor), 1));
    painter->setBrush(Qt::NoBrush);
    // The half pixel puts the 1 wide pen on pixel centres, which keeps the straight edges sharp.
    painter->drawRoundedRect(QRectF(text.adjusted(-4, -4, 4, 4)).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  } else {
    drawText(painter, text, text_, checked_, textColor);
    if (moreShown_) {
      const QRect more(row.right() - kPadding - kMoreSide, row.top() + kPadding, kMoreSide, kMoreSide);
      painter->drawPixmap(more, StyleUtil::getPixmapByName(QStringLiteral("icon_kanban_more"), kMoreSide));
    }
  }
  painter->restore();
}

CardTodoTableCellView::Hit CardTodoTableCellView::hitTest(const QRect& row, const QPoint& point) const {
  if (!row.contains(point)) return Hit::None;
  if (type_ == kAdd) return Hit::Add;
  if (type_ != kShow && type_ != kEdit) return Hit::None;
  // Larger than the 20 wide box, so that it is easy to hit: the first 36 by 40 pixels of the row.
  const QRect check(row.left(), row.top(), kTextLeft, kPadding * 2 + kMinTextHeight);
  if (check.contains(point)) return Hit::CheckBox;
  if (type_ == kEdit) return Hit::None;
  // The same rectangle as in paint(). It is tested before the cover, which would otherwise take
  // its clicks.
  const QRect more(row.right() - kPadding - kMoreSide, row.top() + kPadding, kMoreSide, kMoreSide);
  if (moreShown_ && more.contains(point)) return Hit::More;
  return Hit::Cover;
}
