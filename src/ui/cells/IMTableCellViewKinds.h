#pragma once
// The nine kinds of message cell. A kind differs from the base in the parts it holds and where
// they sit (its layout), in its direction and in its row-height rule, which the chat view asks
// for every row before any cell exists.
//
// Layout of a row, top to bottom: the separator pill (its band), the gap after it, the sender
// line (incoming rows: avatar 36 round at the left, the name above the bubble), the content, the
// 8-point bottom margin. Time and status sit beside the content's bottom: right of it in incoming
// rows, left of it in outgoing ones.
#include <QString>

#include "ui/cells/IMMessageItem.h"
#include "ui/cells/IMTableCellView.h"
#include "ui/cells/IMTableCellViewRowKind.h"

namespace cells {
// The height of a directed kind's row by its rule.
double directedRowHeight(CellKind kind, const IMMessageUIModel& model, qint64 row);
}  // namespace cells

// The eight directed kinds: a text bubble, a picture, a file card or a hosted item, incoming or
// outgoing. They share one layout, paint and height rule, which the kind steers.
class IMTableCellViewDirected : public IMTableCellView {
  Q_OBJECT
 public:
  explicit IMTableCellViewDirected(cells::CellKind kind);
  QString cellReuseIdentifier() const override { return cells::reuseIdentifier(kind_); }
  bool isOutgoingCellView() const override;
  void prepareForReuse() override;
  // The file kinds paint their bubble as a gradient: the account's outgoing colours, or "E6E9F2".
  mutable BubbleBackground bubbleGradientView;

 protected:
  void layoutParts() override;
  void paintBubble(QPainter& painter) const override;

 private:
  cells::CellKind kind_;
};

template <cells::CellKind Kind>
class IMTableCellViewOfKind : public IMTableCellViewDirected {
 public:
  IMTableCellViewOfKind() : IMTableCellViewDirected(Kind) {}
  static double needRowHeight(const IMMessageUIModel& model, qint64 row) {
    return cells::directedRowHeight(Kind, model, row);
  }
};

using IMTableCellViewIncoming = IMTableCellViewOfKind<cells::CellKind::Incoming>;
using IMTableCellViewOutgoing = IMTableCellViewOfKind<cells::CellKind::Outgoing>;
using IMTableCellViewImageIncoming = IMTableCellViewOfKind<cells::CellKind::ImageIncoming>;
using IMTableCellViewImageOutgoing = IMTableCellViewOfKind<cells::CellKind::ImageOutgoing>;
using IMTableCellViewFileIncoming = IMTableCellViewOfKind<cells::CellKind::FileIncoming>;
using IMTableCellViewFileOutgoing = IMTableCellViewOfKind<cells::CellKind::FileOutgoing>;
using IMTableCellViewCustomIncoming = IMTableCellViewOfKind<cells::CellKind::CustomIncoming>;
using IMTableCellViewCustomOutgoing = IMTableCellViewOfKind<cells::CellKind::CustomOutgoing>;

// A group's notice that a member left a conference call: a centred pill with time and text.
class IMTableCellViewGroupAnnounce : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewGroupAnnounce();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewGroupAnnounce"); }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row, const CellRoomInfo& roomInfo);

 protected:
  void layoutParts() override;
};

namespace cells {
// The measured height H of a text in a font at most `maxWidth` wide: the bounding rectangle
// brought out to whole points, then the drawn height at that rectangle's width.
double measuredTextHeight(const QString& text, const QFont& font, double maxWidth);
// The same for a row model's text and font at 379 points, kept on the model per text and font.
double measuredTextHeight(const IMMessageUIModel& model);
}  // namespace cells
