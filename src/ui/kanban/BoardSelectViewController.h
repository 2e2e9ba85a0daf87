#pragma once
// The list chooser: the lists of one kanban, one of which the user picks (clicking the chosen
// one again clears the choice); Done tells the delegate (boardSelect_didSelectBoard) with the
// chosen list and leaves closing the window to its owner; Cancel closes the chooser's window
// without telling anybody. GUI thread only.
#include <QList>
#include <QWidget>

#include "core/kanban/KanbanData.h"

class BVStyleButton;
class BoardSelectTableView;

class BoardSelectViewController : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kToolbarHeight = 60;

  explicit BoardSelectViewController(QWidget* parent = nullptr);
  ~BoardSelectViewController() override;

  // The lists offered, in the given order.
  void setBorads(const QList<BoardDataPtr>& borads);
  const QList<BoardDataPtr>& borads() const { return borads_; }
  // Clears the choice and reloads the table.
  void clearSelectBoard();
  // Stores the choice (null: none), reloads the table and updates Done.
  void setSelectBoardData(const BoardDataPtr& board);
  const BoardDataPtr& selectBoardData() const { return selectBoardData_; }
  // Done is enabled exactly when a list is chosen.
  void updateButtonStatus();

  void confirmBtnAction();
  void cancelBtnAction();
  // The user picked the row: it becomes the choice, or clears it when it is the chosen list.
  void tableViewSelectionDidChange(int row);

  BoardSelectTableView* tableView() const { return tableView_; }
  BVStyleButton* cancelButton() const { return cancelButton_; }
  BVStyleButton* confirmButton() const { return confirmButton_; }
  QWidget* toolbar() const { return toolbar_; }

  QSize sizeHint() const override { return {360, 420}; }

 Q_SIGNALS:
  void boardSelect_didSelectBoard(const BoardDataPtr& board, BoardSelectViewController* vc);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setupUi();
  void reloadTable();
  bool isChosen(const BoardDataPtr& board) const;

  QList<BoardDataPtr> borads_;
  BoardDataPtr selectBoardData_;
  BoardSelectTableView* tableView_ = nullptr;
  QWidget* toolbar_ = nullptr;
  BVStyleButton* cancelButton_ = nullptr;
  BVStyleButton* confirmButton_ = nullptr;
};
