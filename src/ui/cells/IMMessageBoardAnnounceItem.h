#pragma once
// A centred notice row instead of a speech bubble: one block of centred text in a rounded box,
// optionally with a thin border and a tinted background (album events, kanban due-date warnings,
// removed messages, group system notices, the personal hideout introduction). The chat view
// chooses texts and colours and handles clicks; the item only draws what it is given. The box is
// built once and kept for the item's whole life (a clear leaves it in place); its size is
// measured anew on every call.
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

#include "ui/cells/IMMessageItem.h"

// The album or post event carried by a chat message; built by the posts work.
class NoteMessageInfo;

class IMMessageBoardAnnounceItem : public IMMessageItem {
  Q_OBJECT

 public:
  // Bound of the text's width, and the gaps around it inside the box.
  static constexpr double kTextMaxWidth = 476;
  static constexpr double kHorizontalPadding = 12;
  static constexpr double kVerticalPadding = 4;
  // The text label's alignment insets (left and right), added to the measured width.
  static constexpr double kLabelAlignmentInset = 2;

  // The text label: not editable, centred, wrapping without a line limit (by character inside a
  // word longer than the line), in the
  // bold detail font that follows the in-app font size.
  struct TopLabel {
    QString text;
    QFont font;
    QColor color;  // "8A000000" unless the item's fontColor is set
    QRectF frame;  // in the box's coordinates
  };

  IMMessageBoardAnnounceItem();

  QString title;  // may hold a line break; null: none
  bool bordered = false;
  QColor fontColor;        // invalid: the label keeps its own colour
  QColor backgroundColor;  // invalid: clear
  // The album event behind the notice, kept for the chat view, which opens its post on a click;
  // the item does not read it.
  std::shared_ptr<NoteMessageInfo> noteMessageInfo;

  TopLabel& topLabel();
  QString getTopText() const { return title; }
  QRectF getMsgRect();
  double getContentNeedWidth();
  double getContentNeedHeight();

  MessageItemView* mediaView() override;
  QSizeF mediaViewDisplaySize() override;

 private:
  std::optional<TopLabel> topLabel_;
  std::unique_ptr<MessageItemView> cachedView_;
};
