#pragma once
// One row of the label window's list, painted (the list keeps no widget per row): the tick box,
// the label's title on a pill of its palette colour and the more button. The host list keeps one
// cell per shown row, binds it with setData/showSelected, paints it and routes clicks through
// hitTest. GUI thread only.
#include <QColor>
#include <QRect>
#include <QString>

#include "core/kanban/KanbanData.h"

class QPainter;
class BoardTagTableCellView;

class BoardTagTableCellViewDelegate {
 public:
  virtual ~BoardTagTableCellViewDelegate() = default;
  virtual void boardTagTableCellViewPressMoreButton(BoardTagTableCellView* cell) = 0;
};

class BoardTagTableCellView {
 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kTitleFontSize = 15;
  static inline const QString kCheckOnImage = QStringLiteral("button_control_checkbox_on");
  static inline const QString kCheckOffImage = QStringLiteral("button_control_checkbox_off");
  static inline const QString kMoreImage = QStringLiteral("icon_kanban_more");

  enum class Hit { None, Row, MoreButton };

  static QString cellReuseIdentifier() { return QStringLiteral("BoardTagTableCellView"); }

  // Keeps the label; its title and colour are shown.
  void setData(const BoardTagPtr& tag);
  const BoardTagPtr& boardTag() const { return boardTag_; }
  void showSelected(bool selected) { selected_ = selected; }
  bool isSelected() const { return selected_; }
  QString checkImageName() const { return selected_ ? kCheckOnImage : kCheckOffImage; }
  // The pill's colour: the palette entry of the label's colour number (white without one).
  QColor backgroundColor() const;

  // Not owned; the host clears it before it goes.
  void setDelegate(BoardTagTableCellViewDelegate* delegate) { delegate_ = delegate; }
  BoardTagTableCellViewDelegate* delegate() const { return delegate_; }
  // The more button's action: tells the delegate.
  void pressMoreButton();

  // Parts of a row drawn in rowRect.
  static QRect checkRect(const QRect& rowRect);
  static QRect bgRect(const QRect& rowRect);
  static QRect moreButtonRect(const QRect& rowRect);
  Hit hitTest(const QPoint& point, const QRect& rowRect) const;
  void paint(QPainter& painter, const QRect& rowRect, bool hovered) const;

 private:
  BoardTagPtr boardTag_;
  bool selected_ = false;
  BoardTagTableCellViewDelegate* delegate_ = nullptr;
};
