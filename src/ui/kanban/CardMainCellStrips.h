#pragma once
// The painted strips of the card's detail cell: its labels (chips in left-aligned rows) and its
// assignees (round avatars in rows). No widget per chip or avatar; both let clicks through to the
// section's button beneath. GUI thread only.
#include <QList>
#include <QRectF>
#include <QWidget>

#include "core/kanban/KanbanData.h"
#include "core/rooms/Contact.h"
#include "ui/kanban/BoardTagCollectionViewItem.h"
#include "ui/kanban/CardMemberViewItem.h"

class CardMainCellTagStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kItemHeight = 24;
  static constexpr int kSpacing = 4;
  static constexpr int kRowStep = 28;
  static constexpr int kRowLimit = 491;  // a row ends once its chips pass this width
  static constexpr int kSectionPadding = 32;

  explicit CardMainCellTagStrip(QWidget* parent = nullptr);

  void setTags(const QList<BoardTagPtr>& tags);
  // Height of the rows for chips of these widths: 24 for one row, 28 more for each further row.
  static int rowsHeight(const QList<double>& widths);
  // Where each chip is drawn, in the order of the labels.
  const QList<QRectF>& chipRects() const { return rects_; }
  int rowsHeight() const { return rowsHeight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<BoardTagCollectionViewItem> chips_;
  QList<QRectF> rects_;
  int rowsHeight_ = 0;
};

class CardMainCellMemberStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kItemSide = 28;
  static constexpr int kSpacing = 4;

  explicit CardMainCellMemberStrip(QWidget* parent = nullptr);

  // Fills the items and asks for the avatars not yet at hand.
  void setContacts(const QList<ContactPtr>& contacts);
  const QList<CardMemberViewItem>& items() const { return items_; }
  // The item under a point of the strip, -1 for none.
  int itemAt(const QPoint& point) const;
  QRect itemRect(int index) const;
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int perRow(int width) const;

  QList<CardMemberViewItem> items_;
  quint64 generation_ = 0;  // answers for an earlier list are dropped
};
