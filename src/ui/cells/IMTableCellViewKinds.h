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

class IMTableCellViewIncoming : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewIncoming();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewIncoming"); }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row);

 protected:
  void layoutParts() override;
  void paintBubble(QPainter& painter) const override;
};

class IMTableCellViewOutgoing : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewOutgoing();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewOutgoing"); }
  bool isOutgoingCellView() const override { return true; }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row);

 protected:
  void layoutParts() override;
  void paintBubble(QPainter& painter) const override;
};

class IMTableCellViewImageIncoming : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewImageIncoming();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewImageIncoming"); }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row);

 protected:
  void layoutParts() override;
};

class IMTableCellViewImageOutgoing : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewImageOutgoing();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewImageOutgoing"); }
  bool isOutgoingCellView() const override { return true; }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row);

 protected:
  void layoutParts() override;
};

// The file kinds paint their bubble as a gradient: the account's outgoing colours, or "E6E9F2".
class IMTableCellViewFileIncoming : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewFileIncoming();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewFileIncoming"); }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row);
  void prepareForReuse() override;
  mutable BubbleBackground bubbleGradientView;

 protected:
  void layoutParts() override;
  void paintBubble(QPainter& painter) const override;
};

class IMTableCellViewFileOutgoing : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewFileOutgoing();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewFileOutgoing"); }
  bool isOutgoingCellView() const override { return true; }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row);
  void prepareForReuse() override;
  mutable BubbleBackground bubbleGradientView;

 protected:
  void layoutParts() override;
  void paintBubble(QPainter& painter) const override;
};

class IMTableCellViewCustomIncoming : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewCustomIncoming();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewCustomIncoming"); }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row);

 protected:
  void layoutParts() override;
};

class IMTableCellViewCustomOutgoing : public IMTableCellView {
  Q_OBJECT
 public:
  IMTableCellViewCustomOutgoing();
  QString cellReuseIdentifier() const override { return QStringLiteral("IMTableCellViewCustomOutgoing"); }
  bool isOutgoingCellView() const override { return true; }
  static double needRowHeight(const IMMessageUIModel& model, qint64 row);

 protected:
  void layoutParts() override;
};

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
