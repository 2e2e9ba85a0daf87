#pragma once
// The gradient bubble of the kanban and album bubble items: placed over the whole content when
// the content is built, in the highlight colour while the row is highlighted, else in the item's
// normal colours.
#include <QList>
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
