/*
 * Paints a column's header and footer and handles their input by hit-testing rectangles instead of
 * using child widgets. The owner pushes in texts, icons and rectangles; the setters store them and
 * request a repaint, mostly only when something has changed, and the paint handlers draw from that
 * stored state. For the header's title the order is text and width first, then its height is read,
 * then its rectangle is set. The footer turns mouse and key events into hover and press flags and
 * reports a finished press through addCardClicked.
 */
#include "ui/kanban/BoardCellParts.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCursor>

#include "core/foundation/BundleEx.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/PixelFont.h"
#include "ui/foundation/StyleUtil.h"
#include "ui/kanban/BoardCellPaint.h"
#include "ui/kanban/BoardCellTexts.h"

namespace {
// Looked up on the first call and kept, so a later change in the palette does not reach it.
const QColor& ink() {
  static const QColor color = palette::mainText();
  return color;
}

const QColor& panel() {
  static const QColor color = palette::softFill();
  return color;
}

// The header's corners, the footer's bottom ones while nothing lies under it.
constexpr double kRadius = 12;

const QColor& grey() {
  static const QColor color = palette::secondaryText();
  return color;
}

// As a label draws a line of text: left, centred vertically, kept to its rectangle.
void paintLabelText(QPainter* painter, const QRect& rect, const QFont& font, const QColor& color, const QString& text) {
  if (text.isEmpty() || rect.isEmpty()) return;
  painter->save();
  painter->setClipRect(rect, Qt::IntersectClip);
  painter->setFont(font);
  painter->setPen(color);
  painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight, text);
  painter->restore();
}
}  // namespace

// Tab can reach the button, but a click does not move the focus to it.
BoardCellIconButton::BoardCellIconButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

void BoardCellIconButton::setPixmap(const QPixmap& pixmap) {
  pixmap_ = pixmap;
  update();
}

void BoardCellIconButton::paintEvent(QPaintEvent*) {
  if (pixmap_.isNull()) return;
  QPainter painter(this);
  // The size in logical pixels: a 48 pixel image with a device pixel ratio of 2 counts as 24 and
  // is centred as such.
  const QSize size = pixmap_.deviceIndependentSize().toSize();
  // Centred as a styled tool button centres its icon.
  painter.drawPixmap(QPoint(width() / 2 - size.width() / 2, height() / 2 - size.height() / 2), pixmap_);
}

BoardCellHeader::BoardCellHeader(QWidget* parent) : QWidget(parent), countFont_(pixelFont(12)) {
  setObjectName(QStringLiteral("boardHeader"));
  // Laid out as the title editor lays its text out: no margin, the editor's font, its colour.
  title_.setDocumentMargin(0);
  title_.setDefaultFont(pixelFont(17));
  title_.setUndoRedoEnabled(false);
}

void BoardCellHeader::setTitle(const QString& title) {
  // An empty document never takes this shortcut, so even an empty title is set and formatted once
  // more.
  if (title == title_.toPlainText() && !title_.isEmpty()) return;
  title_.setPlainText(title);
  // The ink colour is merged over the whole new text, because the document's default font carries
  // no colour.
  QTextCursor cursor(&title_);
  cursor.select(QTextCursor::Document);
  QTextCharFormat format;
  format.setForeground(ink());
  cursor.mergeCharFormat(format);
  update(titleRect_);
}

// A new width lays the text out again, so an unchanged one is skipped.
void BoardCellHeader::setTitleWidth(double width) {
  if (title_.textWidth() != width) title_.setTextWidth(width);
}

// The height after wrapping, so it is only right once the text and width are set.
double BoardCellHeader::titleHeight() const {
  return title_.documentLayout()->documentSize().height();
}

void BoardCellHeader::setTitleRect(const QRect& rect) {
  if (rect == titleRect_) return;
  // Both the old and the new place are repainted; without the first the title would leave a copy
  // of itself behind.
  update(titleRect_);
  titleRect_ = rect;
  update(titleRect_);
}

void BoardCellHeader::setTitleHidden(bool hidden) {
  if (hidden == titleHidden_) return;
  titleHidden_ = hidden;
  update(titleRect_);
}

void BoardCellHeader::setCount(const QString& count, const QRect& rect) {
  if (count == count_ && rect == countRect_) return;
  update(countRect_);
  count_ = count;
  countRect_ = rect;
  update(countRect_);
}

void BoardCellHeader::setCountIcon(const QPixmap& icon) {
  countIcon_ = icon;
  // Repaints the whole header, since the icon's size may have changed along with its image.
  update();
}

void BoardCellHeader::setCountIconAt(const QPoint& at) {
  if (at == countIconAt_) return;
  countIconAt_ = at;
  update();
}

void BoardCellHeader::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void BoardCellHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  boardcellpaint::fillStyledBand(&painter, QRectF(rect()), kRadius, kRadius, panel());
  if (!titleHidden_ && !titleRect_.isEmpty()) {
    painter.save();
    // The document draws from its own origin, so the painter is moved to the title's corner and
    // the clip starts at zero. Lines that do not fit the rectangle are cut off.
    painter.translate(titleRect_.topLeft());
    const QRect clip(QPoint(0, 0), titleRect_.size());
    painter.setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, ink());
    context.clip = clip;
    title_.documentLayout()->draw(&painter, context);
    painter.restore();
  }
  if (!countIcon_.isNull()) painter.drawPixmap(countIconAt_, countIcon_);
  paintLabelText(&painter, countRect_, countFont_, grey(), count_);
}

BoardCellFooter::BoardCellFooter(QWidget* parent)
    : QWidget(parent),
      icon_(StyleUtil::getPixmapByName(kanbancolumn::kCreateCardIcon, 24, ink())),
      text_(foundation::localized(kanbancolumn::kCreateCard)),
      font_(pixelFont(17)) {
  setObjectName(QStringLiteral("boardFooter"));
  // Without tracking, move events arrive only while a button is held, and the hover would not
  // show.
  setMouseTracking(true);
  setFocusPolicy(Qt::TabFocus);
}

// The stored radius starts at -1, so the first call goes through even with 0; painting treats a
// negative radius as square.
void BoardCellFooter::setBottomRadius(int radius) {
  if (radius == radius_) return;
  radius_ = radius;
  update();
}

void BoardCellFooter::setButtonRect(const QRect& rect) {
  if (rect == button_) return;
  button_ = rect;
  update();
}

void BoardCellFooter::setButtonShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  // Hover and press are dropped with the button, so a press begun before it was hidden cannot end
  // as a click after it returns.
  setHovered(false);
  pressed_ = false;
  setFocusPolicy(shown ? Qt::TabFocus : Qt::NoFocus);
  // Changing the policy does not take away a focus already held.
  if (!shown && hasFocus()) clearFocus();
  update();
}

void BoardCellFooter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  boardcellpaint::fillStyledBand(&painter, QRectF(rect()), 0, std::max(0, radius_), panel());
  if (!shown_) return;
  if (hovered_) boardcellpaint::fillStyledBand(&painter, QRectF(button_), 8, 8, palette::kanbanButtonHover());
  // The icon 12 in and centred; the text 44 in, over the rest of the button.
  const int iconTop = button_.top() + (button_.height() - 24) / 2;
  painter.drawPixmap(QPoint(button_.left() + 12, iconTop), icon_);
  // The 52 is the 44 on the left plus 8 kept free on the right: a button 200 wide leaves 148 for
  // the text.
  const QRect text(button_.left() + 44, button_.top(), button_.width() - 52, button_.height());
  paintLabelText(&painter, text, font_, ink(), text_);
}

void BoardCellFooter::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  if (hovered)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
  // Only the button changes with the hover, so the rest of the band is not repainted.
  update(button_);
}

void BoardCellFooter::mouseMoveEvent(QMouseEvent* event) {
  setHovered(shown_ && button_.contains(event->position().toPoint()));
  QWidget::mouseMoveEvent(event);
}

void BoardCellFooter::mousePressEvent(QMouseEvent* event) {
  // Only the button takes presses; the rest of the band passes them on, as a plain band does.
  const bool inside = shown_ && button_.contains(event->position().toPoint());
  // A right press on the button is taken but does not arm it, so its release adds no card.
  pressed_ = inside && event->button() == Qt::LeftButton;
  if (inside)
    event->accept();
  else
    QWidget::mousePressEvent(event);
}

void BoardCellFooter::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs a left press and a left release both on the button. After a press there, a
  // release elsewhere is still swallowed, so the parent does not see a release without its press.
  const bool inside = shown_ && button_.contains(event->position().toPoint());
  const bool click = pressed_ && inside && event->button() == Qt::LeftButton;
  const bool wasPressed = pressed_;
  pressed_ = false;
  if (!inside && !wasPressed) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  event->accept();
  // Called last, with the press already cleared, so the callback may hide the button or change the
  // footer.
  if (click && addCardClicked) addCardClicked();
}

void BoardCellFooter::keyPressEvent(QKeyEvent* event) {
  // Acts as the key goes down and skips auto-repeat, so holding Space adds one card, not a stream
  // of them.
  if (shown_ && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    event->accept();
    if (addCardClicked) addCardClicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

void BoardCellFooter::leaveEvent(QEvent* event) {
  // Once the pointer is outside no move event comes, so the hover has to be ended here.
  setHovered(false);
  QWidget::leaveEvent(event);
}
