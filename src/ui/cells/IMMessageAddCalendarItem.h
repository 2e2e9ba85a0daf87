#pragma once
// The bubble of a due-date notice (a due date was added to a kanban card): a fixed 258 x 197
// bubble with the heading, the card title, the question, the due date and a white "Add to
// calendar" button. The button hands the event to the action the chat view supplies; a click
// anywhere else is the chat view's (the cell hands it on). The bubble is built once and kept for
// the item's whole life.
#include <QJsonObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/KanbanItemBubble.h"
#include "ui/cells/KanbanMessageFields.h"
#include "ui/cells/KanbanTextBlock.h"

class IMMessageAddCalendarItem : public KanbanBubbleItem {
  Q_OBJECT

 public:
  static constexpr double kWidth = 258;
  static constexpr double kHeight = 197;
  static constexpr double kInset = 12;

  IMMessageAddCalendarItem();
  ~IMMessageAddCalendarItem() override;

  // The event parsed from the message's JSON text; an empty object means none.
  void setKanbanMessage(const QJsonObject& payload) { kanbanMessage = cells::KanbanMessageFields::fromJSON(payload); }
  std::optional<cells::KanbanMessageFields> kanbanMessage;
  // What the button does: given the event's JSON text as received. May be replaced at any time;
  // the button calls the current one.
  std::function<void(const QJsonObject& kanbanMessage)> addCalendarAction;

  // The due date "yyyy/MM/dd HH:mm" ("Overdue" before it once passed); empty below 1,000 ms.
  QString getTimeString() const;
  // The button's action: calls addCalendarAction with the event when both are there.
  void addCalendarButtonClicked();

  MessageItemView* mediaView() override;
  QSizeF mediaViewDisplaySize() override;
  void setTextColor(const QColor& color) override;

  // The painted parts, placed when the bubble is built (frames in the bubble's coordinates).
  struct Parts {
    cells::KanbanTextBlock headingLabel;
    cells::KanbanTextBlock titleLabel;
    cells::KanbanTextBlock questionLabel;
    cells::KanbanTextBlock dueLabel;
    cells::KanbanTextBlock dueDateLabel;
    QRectF addButton;
    cells::KanbanTextBlock addButtonTitle;
  };
  const std::optional<Parts>& parts() const { return parts_; }

 private:
  void buildParts();

  std::optional<Parts> parts_;
};
