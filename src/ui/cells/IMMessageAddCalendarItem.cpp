/*
 * Lays out and paints a due-date notification bubble with a button that hands the message's
 * payload to the calendar action. The first request for the media view places the bubble, computes
 * the frames of all labels and the button, and creates a view that paints from them and tests the
 * mouse against them. Frames are relative to the view's origin and are shifted only while
 * painting. Without a message there is no view and the size is zero.
 */
#include "ui/cells/IMMessageAddCalendarItem.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/foundation/BundleEx.h"
#include "ui/cells/KanbanItemBubble.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

constexpr double kButtonRadius = 12;

double lineHeight(const QFont& font) {
  return StyleUtil::fontLineHeight(DefaultStyle::withEmojiFallback(font));
}

// Leaves the frame and the alignment to the caller, who must set the frame before the block is
// painted.
cells::KanbanTextBlock label(const QString& text, const QFont& font, const QColor& color, int maxLines) {
  cells::KanbanTextBlock block;
  block.text = text;
  block.font = font;
  block.color = color;
  block.maxLines = maxLines;
  return block;
}

class AddCalendarView : public cells::KanbanBubbleView<IMMessageAddCalendarItem> {
 public:
  using KanbanBubbleView::KanbanBubbleView;

  // A click is one gesture kept in `pressed_`: a press on the button starts it, moves are claimed
  // while it lasts, and the release ends it. Before the layout exists nothing is claimed.
  bool mouseEvent(const CellMouseEvent& event) override {
    const auto& parts = item_.parts();
    if (!parts) return false;
    const bool over = parts->addButton.contains(event.pos);
    switch (event.type) {
      case CellMouseEvent::Type::Press:
        pressed_ = over;
        return over;
      case CellMouseEvent::Type::Move:
        return pressed_;
      case CellMouseEvent::Type::Release: {
        // Copied before the reset, because the release is still claimed when the pointer has left
        // the button, though the action then does not run.
        const bool wasPressed = pressed_;
        pressed_ = false;
        // The button acts when released over itself.
        if (wasPressed && over) item_.addCalendarButtonClicked();
        return wasPressed;
      }
      case CellMouseEvent::Type::RightPress:
        return false;
      case CellMouseEvent::Type::Enter:
      case CellMouseEvent::Type::Leave:
        return false;
    }
    return false;
  }

  Qt::CursorShape cursorAt(const QPointF& pos) const override {
    const auto& parts = item_.parts();
    return parts && parts->addButton.contains(pos) ? Qt::PointingHandCursor : Qt::ArrowCursor;
  }

 protected:
  void paintParts(QPainter& painter, QPointF o, const IMMessageAddCalendarItem::Parts& parts) const override {
    // The background goes first, as everything after it is drawn on top.
    item_.bubbleGradientView().paint(painter, o);
    parts.headingLabel.paint(painter, o);
    parts.titleLabel.paint(painter, o);
    parts.questionLabel.paint(painter, o);
    parts.dueLabel.paint(painter, o);
    parts.dueDateLabel.paint(painter, o);
    QPainterPath button;
    button.addRoundedRect(parts.addButton.translated(o), kButtonRadius, kButtonRadius);
    painter.fillPath(button, pressed_ ? palette::buttonPressed() : palette::white());
    parts.addButtonTitle.paint(painter, o);
  }

 private:
  bool pressed_ = false;
};

}  // namespace

IMMessageAddCalendarItem::IMMessageAddCalendarItem() = default;
IMMessageAddCalendarItem::~IMMessageAddCalendarItem() = default;

// A message without an expiry is formatted as the number 0, while no message at all gives an empty
// text.
QString IMMessageAddCalendarItem::getTimeString() const {
  if (!kanbanMessage) return QStringLiteral("");
  return StyleUtil::getCardExpireDateStringFromNumber(kanbanMessage->expire.value_or(0));
}

// Does nothing unless the host has set an action and the message is still there.
void IMMessageAddCalendarItem::addCalendarButtonClicked() {
  if (addCalendarAction && kanbanMessage) addCalendarAction(kanbanMessage->payload);
}

QSizeF IMMessageAddCalendarItem::mediaViewDisplaySize() {
  if (!kanbanMessage) return {0, 0};
  return {kWidth, kHeight};
}

// Needs a message, which `mediaView` checks before calling. Frames are stacked from top to bottom,
// each starting from the bottom of the one before, so their order matters. QRectF's bottom is
// exactly top plus height, without the one-off of QRect.
void IMMessageAddCalendarItem::buildParts() {
  Parts p;
  const QColor text = textColor();
  const double inner = kWidth - 2 * kInset;

  const QFont headingFont = DefaultStyle::systemFont(20, true);
  const QFont titleFont = DefaultStyle::systemFont(14, true);
  const QFont questionFont = DefaultStyle::systemFont(14);
  const QFont dueFont = DefaultStyle::systemFont(12);
  const QFont buttonFont = DefaultStyle::systemFont(14);
  const QString title = kanbanMessage->cardTitle.isNull() ? QStringLiteral("") : kanbanMessage->cardTitle;
  const QString question =
      foundation::localized(QStringLiteral("A duedate has been added. Would you like to add it to the calendar?"));
  const QString due = foundation::localized(QStringLiteral("Due Date"));

  const double headingHeight = lineHeight(headingFont);
  const double titleHeight = lineHeight(titleFont);
  // Up to two lines are measured, but at least one full line is reserved.
  const double questionHeight = std::max(
      std::ceil(cells::KanbanTextBlock::measure(question, questionFont, inner, 2).height()), lineHeight(questionFont));
  const double dueHeight = lineHeight(dueFont);
  // The bubble's height is fixed: where the fonts' lines are taller than the layout's 16-point
  // gaps leave room for, the gaps give way first so that the button keeps room for its title.
  const double minButton = lineHeight(buttonFont) + 8;
  // What remains for the three flexible gaps: below the heading, above the due row and above the
  // button. The gap of 4 between title and question is fixed and subtracted here.
  const double free = kHeight - 2 * kInset - headingHeight - titleHeight - 4 - questionHeight - dueHeight - minButton;
  // With 36 points free each gap is 12; with 60 it stays at 16 and the button grows by the rest;
  // with 6 it stays at 4 and the button gives up the difference.
  const double gap = std::clamp(free / 3, 4.0, 16.0);

  p.headingLabel = label(foundation::localized(QStringLiteral("Due Date Notification")), headingFont, text, 1);
  p.headingLabel.frame = QRectF(kInset, kInset, inner, headingHeight);

  p.titleLabel = label(title, titleFont, text, 1);
  p.titleLabel.frame = QRectF(kInset, p.headingLabel.frame.bottom() + gap, inner, titleHeight);

  p.questionLabel = label(question, questionFont, text, 2);
  p.questionLabel.frame = QRectF(kInset, p.titleLabel.frame.bottom() + 4, inner, questionHeight);

  p.dueLabel = label(due, dueFont, text, 1);
  // Rounded up so the words are not cut by a fraction of a point, and held to half the width so
  // the date beside them keeps room.
  const double dueWidth =
      std::min(std::ceil(cells::KanbanTextBlock::measure(due, dueFont, inner, 1).width()), inner / 2);
  const double dueTop = p.questionLabel.frame.bottom() + gap;
  p.dueLabel.frame = QRectF(kInset, dueTop, dueWidth, dueHeight);
  p.dueDateLabel = label(getTimeString(), dueFont, text, 1);
  // AlignAbsolute keeps the date at the right edge in right-to-left layouts too, where plain
  // AlignRight would be mirrored.
  p.dueDateLabel.alignment = Qt::AlignRight | Qt::AlignAbsolute;
  const double dateLeft = kInset + dueWidth + 8;
  p.dueDateLabel.frame = QRectF(dateLeft, dueTop, kWidth - kInset - dateLeft, dueHeight);

  const double buttonTop = p.dueLabel.frame.bottom() + gap;
  // The button takes all height left above the bottom inset; the lower bound keeps its height from
  // going negative when fonts are very tall.
  p.addButton = QRectF(kInset, buttonTop, inner, std::max(0.0, kHeight - kInset - buttonTop));
  p.addButtonTitle =
      label(foundation::localized(QStringLiteral("Add to calendar")), buttonFont, palette::mainText(), 1);
  p.addButtonTitle.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  p.addButtonTitle.frame = p.addButton.adjusted(8, 0, -8, 0);
  // Stored only once complete, so painting and mouse handling see either no layout or a whole one.
  parts_ = std::move(p);
}

MessageItemView* IMMessageAddCalendarItem::mediaView() {
  if (!kanbanMessage) return nullptr;
  // Placing, layout and view creation happen once, and later calls return the same view. The item
  // owns the view, which refers back to it for its parts.
  if (!cachedView_) {
    cells::placeKanbanBubble(*this, QSizeF(kWidth, kHeight));
    buildParts();
    cachedView_ = std::make_unique<AddCalendarView>(*this);
  }
  return cachedView_.get();
}

// Before the layout exists, storing the colour in the base is enough, since `buildParts` reads it
// from there. Afterwards the finished labels are recoloured in place. The button's title is left
// out because it sits on the button's own fill and not on the bubble.
void IMMessageAddCalendarItem::setTextColor(const QColor& color) {
  IMMessageItem::setTextColor(color);
  if (!parts_) return;
  for (cells::KanbanTextBlock* block :
       {&parts_->headingLabel, &parts_->titleLabel, &parts_->questionLabel, &parts_->dueLabel, &parts_->dueDateLabel})
    block->color = color;
}
