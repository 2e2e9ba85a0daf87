#pragma once
// A kanban event drawn as a compact centred notice: a red, half-transparent rounded box with the
// message's date and the event text in white, centred. No chat view routes a kind to it today;
// it stays available for any kanban event row a chat view builds with it. The box is built once
// and kept for the item's whole life (a clear leaves it in place); its size is measured anew on
// every call.
#include <QJsonObject>
#include <QRectF>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/KanbanMessageFields.h"
#include "ui/cells/KanbanTextBlock.h"

class IMMessageKanbanItem : public IMMessageItem {
  Q_OBJECT

 public:
  static constexpr double kTextMaxWidth = 484;
  static constexpr double kMinTextHeight = 17;
  static constexpr double kPadding = 8;
  static constexpr double kFontSize = 13;

  IMMessageKanbanItem();

  // The event parsed from the message's JSON text; an empty object means none.
  void setKanbanMessage(const QJsonObject& payload) { kanbanMessage = cells::KanbanMessageFields::fromJSON(payload); }
  std::optional<cells::KanbanMessageFields> kanbanMessage;
  int type = 0;  // the message kind; selects the event text

  // "<date>\n<event text>".
  QString getTopText() const;
  QRectF getMsgRect() const;
  double getContentNeedWidth() const;
  double getContentNeedHeight() const;
  // The text label, made when the box is built.
  const std::optional<cells::KanbanTextBlock>& topLabel() const { return topLabel_; }

  MessageItemView* mediaView() override;
  QSizeF mediaViewDisplaySize() override;

 private:
  std::optional<cells::KanbanTextBlock> topLabel_;
  std::unique_ptr<MessageItemView> cachedView_;
};
