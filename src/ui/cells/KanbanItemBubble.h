#pragma once
// The gradient bubble of the kanban and album bubble items: placed over the whole content when
// the content is built, in the highlight colour while the row is highlighted, else in the item's
// normal colours.
#include <QList>
#include <QPainter>
#include <QSizeF>
#include <memory>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/MessageItemView.h"

namespace cells {

inline QList<QColor> kanbanBubbleColors(const IMMessageItem& item) {
  return item.hightLight() ? QList<QColor>{item.getHightLightBubbleColor()} : item.getBubbleColorArray();
}

inline void placeKanbanBubble(IMMessageItem& item, QSizeF size) {
  BubbleBackground& bubble = item.bubbleGradientView();
  bubble.frame = QRectF(QPointF(0, 0), size);
  bubble.colorArray = kanbanBubbleColors(item);
}

// The painted view of such an item: nothing until the item has placed its parts; else the parts,
// smoothed, at the view's origin.
template <class Item>
class KanbanBubbleView : public MessageItemView {
 public:
  explicit KanbanBubbleView(Item& item) : item_(item) {}

  void paint(QPainter& painter, const QRectF& rect) const override {
    const auto& parts = item_.parts();
    if (!parts) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintParts(painter, rect.topLeft(), *parts);
    painter.restore();
  }

 protected:
  virtual void paintParts(QPainter& painter, QPointF origin, const typename Item::Parts& parts) const = 0;

  Item& item_;
};

}  // namespace cells

// An item drawn as one such bubble, built on first use and kept for the item's life: a highlight
// recolours the bubble once it is built.
class KanbanBubbleItem : public IMMessageItem {
 public:
  void setHightLight(bool value) override {
    IMMessageItem::setHightLight(value);
    if (!cachedView_) return;
    bubbleGradientView().colorArray = cells::kanbanBubbleColors(*this);
  }

 protected:
  std::unique_ptr<MessageItemView> cachedView_;
};
