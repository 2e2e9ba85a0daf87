#pragma once
// The bubble of a kanban card event: a card added to a list (900), moved between lists (901),
// shared into the chat (906) and a list event naming two lists (907). From top to bottom: a
// forwarded-from line with an optional arrow, and a rounded card with the card title (at most two
// lines), a line with the card's creation and update times and a strip of up to six assignee
// avatars. Clicks are the chat view's (the cell hands them on); the item has none of its own.
// The bubble is built once and kept for the item's whole life; its size is computed anew on every
// call.
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QRectF>
#include <QVector>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellViewParts.h"
#include "ui/cells/KanbanItemBubble.h"
#include "ui/cells/KanbanMessageFields.h"
#include "ui/cells/KanbanTextBlock.h"

class QAbstractScrollArea;

class IMMessageCardShareItem : public KanbanBubbleItem {
  Q_OBJECT

 public:
  static constexpr int kMaxShownMembers = 6;
  static constexpr double kAvatarSize = 24;
  static constexpr double kAvatarSpacing = 4;
  static constexpr double kTitleMaxWidth = 442;
  static constexpr double kTimeMaxWidth = 442;
  static constexpr double kForwardMaxWidth = 438;

  IMMessageCardShareItem();
  ~IMMessageCardShareItem() override;

  int type = 0;  // the message kind: 900, 901, 906 or 907 (others behave like 906)
  // The event parsed from the message's JSON text; an empty object means none.
  void setKanbanMessage(const QJsonObject& payload) { kanbanMessage = cells::KanbanMessageFields::fromJSON(payload); }
  std::optional<cells::KanbanMessageFields> kanbanMessage;
  // The chat table's scroll area: wheel turns over the avatar strip belong to it. The painted
  // strip never scrolls itself, so the list receives them as it does everywhere else.
  QPointer<QAbstractScrollArea> parentScrollView;

  bool haveDelegater() const;
  bool haveArrow() const;
  bool haveTimeString() const;
  bool showCardBG() const;
  QString forwardDisplayString() const;
  QString getTitleString() const;
  QString getTimeString() const;

  // Measurements, each with the font its text is drawn in.
  QRectF getMsgRect() const;
  QRectF getTimeRect() const;
  QRectF getForwardNeedRect() const;
  double getForwardNeedWidth() const;
  // The avatars drawn (at most six), 28 points each, less the last gap.
  double getMemberNeedWidth() const;
  // The number of avatars drawn.
  int numberOfMembers() const;

  MessageItemView* mediaView() override;
  QSizeF mediaViewDisplaySize() override;
  void setTextColor(const QColor& color) override;

  // The painted parts, placed when the bubble is built (frames in the bubble's coordinates).
  struct Member {
    QString userName;
    QString displayName;
    QImage placeholder;  // initials
    QImage photo;        // null until it arrived
    QRectF frame;
  };
  struct Parts {
    cells::CellImage arrowImageView;
    cells::KanbanTextBlock forwardLabel;
    QRectF cardView;
    QColor cardBackground;
    cells::KanbanTextBlock titleLabel;
    cells::KanbanTextBlock timeLabel;
    QRectF scrollView;  // the avatar strip; empty when there are no assignees
    QVector<Member> listMember;
  };
  const std::optional<Parts>& parts() const { return parts_; }

 private:
  void buildParts(QSizeF size);
  void loadMember(int index);

  std::optional<Parts> parts_;
};
