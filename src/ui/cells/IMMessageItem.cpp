/*
 * Gives bubble items their rounded background, their colours and a width limit. The background is
 * made on first use and then kept, so derived items set its frame and colours in place. A valid
 * maskColor overrides the highlight and the single bubble colour, but not the gradient colours.
 * The width limit comes from a delegate that is consulted only while its owner object lives.
 */
#include "ui/cells/IMMessageItem.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/cells/BubbleColors.h"
#include "ui/foundation/GradientPainter.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/StyleUtil.h"

namespace {
constexpr double kDefaultMaxWidth = 500;
}

void BubbleBackground::paint(QPainter& painter, const QPointF& origin) const {
  if (colorArray.isEmpty() || frame.isEmpty()) return;
  const QRectF r = frame.translated(origin);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(r, cornerRadius, cornerRadius);
  // The rounded shape filled straight away: a clip path would cost a mask per paint.
  if (colorArray.size() == 1) {
    painter.fillPath(path, colorArray.first());
  } else {
    // From the lower-left corner to the upper-right one, across the whole bubble.
    painter.fillPath(path, foundation::linearGradient(colorArray, r.bottomLeft(), r.topRight()));
  }
  painter.restore();
}

IMMessageItem::IMMessageItem() : IMMessageItem(true) {}

IMMessageItem::IMMessageItem(bool outgoing) : appliesMediaViewMaskAsOutgoing(outgoing) {}

IMMessageItem::~IMMessageItem() = default;

// Nothing here resets the bubble, so later calls return the same object with the changes made to
// it. The default colours are read only at the first call.
BubbleBackground& IMMessageItem::bubbleGradientView() {
  if (!bubble_) {
    bubble_.emplace();
    bubble_->cornerRadius = 16;
    bubble_->colorArray = getBubbleColorArray();
  }
  return *bubble_;
}

QList<QColor> IMMessageItem::getBubbleColorArray() const {
  if (appliesMediaViewMaskAsOutgoing) return cells::outgoingBubbleColors();
  return {palette::incomingBubble()};
}

QColor IMMessageItem::getHightLightBubbleColor() const {
  return maskColor.isValid() ? maskColor : palette::bubbleHighlight();
}

QColor IMMessageItem::getBubbleColor() const {
  if (maskColor.isValid()) return maskColor;
  return appliesMediaViewMaskAsOutgoing ? palette::outgoingMediaMask() : palette::incomingMediaMask();
}

double IMMessageItem::getMaxWidth() const {
  // The delegate takes a non-const item, hence the cast in a const method.
  if (auto* d = baseDelegate()) return d->imMessageItemGetMaxWidth(const_cast<IMMessageItem*>(this));
  return kDefaultMaxWidth;
}

QSizeF IMMessageItem::fittedToMaxWidth(const QSizeF& size) const {
  constexpr double kNarrowest = 40;
  // With a limit of 500, an 800 x 600 size becomes 500 x 375. Sizes within the limit are returned
  // unchanged, never enlarged, and a limit below 40 counts as 40.
  const double limit = std::max(kNarrowest, getMaxWidth());
  if (size.width() <= limit || size.width() <= 0) return size;
  return {limit, size.height() * limit / size.width()};
}

// The delegate is a plain pointer that cannot tell when its object dies, so `owner` stands in for
// its lifetime. The owner must not outlive the delegate, and a null owner switches the delegate
// off.
void IMMessageItem::setBaseDelegate(IMMessageItemDelegate* delegate, QObject* owner) {
  baseDelegate_ = delegate;
  baseDelegateOwner_ = owner;
}

IMMessageItemDelegate* IMMessageItem::baseDelegate() const {
  return baseDelegateOwner_ ? baseDelegate_ : nullptr;
}
