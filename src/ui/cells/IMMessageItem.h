#pragma once
// The base of every bubble item: the object that builds, sizes and keeps the painted content of
// one message row (MessageItemView) and supplies what all items share: the outgoing flag, the
// rounded gradient bubble and its colours, the highlight colour, the text and mask colours, the
// message date, the bubble insets and the maximum bubble width asked from the chat view.
// Items live on the GUI thread, as long as their row model and its copies.
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <memory>
#include <optional>

#include "ui/cells/MessageItemView.h"

class IMMessageItem;

// What an item needs of its chat view.
class IMMessageItemDelegate {
 public:
  virtual ~IMMessageItemDelegate() = default;
  // The maximum bubble width in points.
  virtual double imMessageItemGetMaxWidth(IMMessageItem* item) = 0;
};

// The bubble background of an item: a rounded rectangle filled with a gradient through its
// colours (drawn across the whole bubble), or a single colour.
struct BubbleBackground {
  QList<QColor> colorArray;
  double cornerRadius = 16;
  QRectF frame;  // in the content's coordinates
  void paint(class QPainter& painter, const QPointF& origin) const;
};

class IMMessageItem : public QObject {
  Q_OBJECT

 public:
  IMMessageItem();
  explicit IMMessageItem(bool appliesMediaViewMaskAsOutgoing);
  ~IMMessageItem() override;

  // The item's content, built on the first call and kept until clearCachedMediaViews(); null
  // when the item has nothing to show.
  virtual MessageItemView* mediaView() = 0;
  // The content if it is built, without building or loading anything: asked while frames are
  // planned, where a load would report back into the planning.
  virtual const MessageItemView* builtMediaView() const { return nullptr; }
  // The size the content needs (points).
  virtual QSizeF mediaViewDisplaySize() = 0;
  // Drops what was built and measured, so the next calls rebuild at the current width.
  virtual void clearCachedMediaViews() {}
  // Called by the cell right after it has put the content into its host area.
  virtual void reloadView() {}

  // The bubble background, made on first request and kept across clears.
  BubbleBackground& bubbleGradientView();
  QMarginsF bubbleImageInsets() const { return {8, 8, 8, 8}; }
  // Outgoing: the "LabelColor" pair of the signed-in account's outgoing style; else "E6E9F2".
  QList<QColor> getBubbleColorArray() const;
  // maskColor, else "fff696".
  QColor getHightLightBubbleColor() const;
  // maskColor, else "ABEC81" outgoing and "ffffff" incoming.
  QColor getBubbleColor() const;
  virtual void setHightLight(bool value) { hightLight_ = value; }
  bool hightLight() const { return hightLight_; }
  // The chat view's answer when it gives one, else 500.
  double getMaxWidth() const;
  // `size` scaled down, keeping its shape, to the chat's bubble width (never below 40 wide), so a
  // picture narrows with the chat instead of running off its edge.
  QSizeF fittedToMaxWidth(const QSizeF& size) const;
  virtual void setTextColor(const QColor& color) { textColor_ = color; }
  const QColor& textColor() const { return textColor_; }

  bool appliesMediaViewMaskAsOutgoing = true;
  void setBaseDelegate(IMMessageItemDelegate* delegate, QObject* owner);
  IMMessageItemDelegate* baseDelegate() const;
  QColor maskColor;
  std::optional<double> messageDate;

 Q_SIGNALS:
  // The content changed without a new size (a picture arrived, a snapshot loaded): repaint the
  // rows that show it.
  void needsDisplay();

 protected:
  bool hightLight_ = false;
  QColor textColor_;

 private:
  std::optional<BubbleBackground> bubble_;
  IMMessageItemDelegate* baseDelegate_ = nullptr;
  QPointer<QObject> baseDelegateOwner_;
};
