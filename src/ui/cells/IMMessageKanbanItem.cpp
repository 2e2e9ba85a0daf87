/*
 * Draws a kanban event as a rounded box around a centred label of date and event text. The text
 * measured by getMsgRect() determines both the size reported to the row and the label's frame,
 * with padding added around it. The first mediaView() with a message copies label and size into
 * the view, so later changes to the message, kind or date do not reach a built box.
 */
#include "ui/cells/IMMessageKanbanItem.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/Format.h"
#include "ui/foundation/DefaultStyle.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {

QFont labelFont() {
  // Shared by measuring and drawing, so the measured size suits the painted text.
  return DefaultStyle::systemFont(static_cast<int>(IMMessageKanbanItem::kFontSize));
}

class KanbanBoxView : public MessageItemView {
 public:
  KanbanBoxView(QSizeF size, cells::KanbanTextBlock label) : size_(size), label_(std::move(label)) {}

  void paint(QPainter& painter, const QRectF& rect) const override {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.topLeft(), size_), 12, 12);
    painter.fillPath(path, palette::kanbanAlert(0.4));
    label_.paint(painter, rect.topLeft());
    painter.restore();
  }

 private:
  QSizeF size_;
  cells::KanbanTextBlock label_;
};

}  // namespace

IMMessageKanbanItem::IMMessageKanbanItem() = default;

QString IMMessageKanbanItem::getTopText() const {
  const QString event = kanbanMessage ? kanbanMessage->getKanbanContent(type, QStringLiteral("")) : QString();
  return platform::stringWithFormat("%@\n%@", StyleUtil::chatCellDateString(messageDate), event);
}

QRectF IMMessageKanbanItem::getMsgRect() const {
  // The final 0 means no line limit, matching maxLines in mediaView().
  if (!kanbanMessage) return {};
  // The label draws the text centred, without a line limit, in the font it is measured with.
  const QSizeF used = cells::KanbanTextBlock::measure(getTopText(), labelFont(), kTextMaxWidth, 0);
  // A text of 100.3 x 30.2 gives a rectangle of 117 x 31, and with padding of 8 on each side a box
  // of 133 x 47.
  const double width = std::ceil(used.width()) + 16;
  const double height = std::max(std::ceil(used.height()), kMinTextHeight);
  return QRectF(0, 0, width, height);
}

double IMMessageKanbanItem::getContentNeedWidth() const {
  // Without a message the rectangle is empty and only the padding remains, so the reported size is
  // 16 x 16 although mediaView() returns null.
  return std::ceil(getMsgRect().width() + 2 * kPadding);
}

double IMMessageKanbanItem::getContentNeedHeight() const {
  return std::ceil(getMsgRect().height() + 2 * kPadding);
}

QSizeF IMMessageKanbanItem::mediaViewDisplaySize() {
  return {getContentNeedWidth(), getContentNeedHeight()};
}

MessageItemView* IMMessageKanbanItem::mediaView() {
  if (!kanbanMessage) return nullptr;
  if (!cachedView_) {
    const QRectF rect = getMsgRect();
    cells::KanbanTextBlock label;
    label.text = getTopText();
    label.font = labelFont();
    label.color = palette::white();
    label.maxLines = 0;
    label.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    // Offset by the padding that the content size adds on both sides, which centres the label in
    // the box.
    label.frame = QRectF(kPadding, kPadding, std::ceil(rect.width()), std::ceil(rect.height()));
    // This copy serves topLabel(); the view paints from its own.
    topLabel_ = label;
    cachedView_ = std::make_unique<KanbanBoxView>(QSizeF(getContentNeedWidth(), getContentNeedHeight()), label);
  }
  return cachedView_.get();
}
