#pragma once
// The list chooser's rows, painted: BoardSelectCellView paints one row (the list's title and,
// for the chosen list, the check mark) over the lists' usual row background, and
// BoardSelectTableView is the painted table of 64-point rows, reporting a release on a row.
// GUI thread only.
#include <QRect>
#include <QString>
#include <functional>

#include "ui/foundation/PaintedListView.h"

class QPainter;

class BoardSelectCellView {
 public:
  static constexpr int kRowHeight = 64;
  static constexpr int kCheckSide = 20;
  static constexpr int kInset = 20;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardSelectCellView"); }

  // The title in the 15-point font, "03071A"; the check mark hidden when not selected.
  void setTitle(const QString& title, bool selected);
  const QString& title() const { return title_; }
  bool checkShown() const { return selected_; }

  void paint(QPainter* painter, const QRect& rowRect, bool hovered) const;

 private:
  QString title_;
  bool selected_ = false;
};

class BoardSelectTableView : public PaintedListView {
  Q_OBJECT

 public:
  explicit BoardSelectTableView(QWidget* parent = nullptr);
  ~BoardSelectTableView() override;

  // Set by the owner before the first reload: the count, and a row's cell filled.
  std::function<int()> rowCount;
  std::function<void(BoardSelectCellView& cell, int row)> bindCell;

  int hoveredRow() const { return hovered_; }

 Q_SIGNALS:
  // The user picked the row.
  void rowClicked(int row);

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Delegate;
  void setHovered(int row);
  int hovered_ = -1;
};
