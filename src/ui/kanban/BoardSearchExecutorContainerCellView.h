#pragma once
// Row 3 of the search panel: the "Executor" heading, a line and one 52-point row per person that
// may be chosen, painted (BoardSearchUserCellView), with the contact lists' hover. The row is as
// tall as all its persons, so it never scrolls by itself: the panel scrolls. A click flips the
// person's check mark and reports the person (selectExecutor). Photos are asked for when a
// person is first painted. GUI thread only.
#include <QList>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/kanban/BoardSearchViewModel.h"
#include "ui/kanban/BoardSearchUserCellView.h"

class QLabel;

class BoardSearchExecutorContainerCellView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSideMargin = 16;
  static constexpr int kHeadingHeight = 52;  // the heading with the line under it
  static constexpr int kBottomMargin = 8;

  static QString cellReuseIdentifier() { return QStringLiteral("BoardSearchExecutorContainerCellView"); }

  explicit BoardSearchExecutorContainerCellView(QWidget* parent = nullptr);
  ~BoardSearchExecutorContainerCellView() override;

  QLabel* delegateLabel() const { return delegateLabel_; }

  const QList<ContactPtr>& executorArr() const { return executorArr_; }
  // The persons; the rows are made anew and the height follows (52 per person).
  void setExecutorArr(const QList<ContactPtr>& executors);
  const QList<ContactPtr>& selectedUsers() const { return selectedUsers_; }
  // The persons among `items`, in order; the rows' check marks follow.
  void setupSelectedUsers(const QList<BoardSearchItem>& items);
  std::function<void(const ContactPtr& person)> selectExecutor;

  double scrollViewHeightConstraint() const { return BoardSearchUserCellView::kRowHeight * executorArr_.size(); }
  int rowCount() const { return int(rows_.size()); }
  const BoardSearchUserCellView& row(int index) const { return rows_.at(size_t(index)); }
  // In this widget's coordinates.
  QRect rowRect(int index) const;
  int rowAt(const QPoint& point) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void applySelection();
  void setHoverRow(int row);

  QLabel* delegateLabel_ = nullptr;
  QList<ContactPtr> executorArr_;
  QList<ContactPtr> selectedUsers_;
  std::vector<BoardSearchUserCellView> rows_;
  std::vector<bool> asked_;  // a photo was asked for the row's person
  int hoverRow_ = -1;
  int pressedRow_ = -1;
};
