#pragma once
// The checklist section of a card's detail cell: the "To Do List" heading and one row per item,
// plus the add row when the card may be edited. Items are checked, added, renamed, deleted and
// dragged into a new order here at once; for an existing card every change also goes to the
// detail cell's delegate, whose answer comes back as an updated item (mainViewUpdateTodo). In
// create mode the list stays local and its titles go with the new card. GUI thread only.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/kanban/CardItems.h"

class CardCheckListTableView;
class CardMainCellView;
class CardTodoTableCellView;
class QLabel;
class QMenu;

class CardCheckListView : public QWidget {
  Q_OBJECT

 public:
  // A moved item's new position is 2^16 past the last one.
  static constexpr qint64 kPositionStep = 65536;

  // `cell` gives the mode, the edit right, the delegate and the draft callback.
  CardCheckListView(CardMainCellView* cell, QWidget* parent);
  ~CardCheckListView() override;

  // Replaces the list and builds the rows anew.
  void setChecklist(const QList<CardTodoPtr>& checklist);
  const QList<CardTodoPtr>& checklist() const { return checklist_; }
  QStringList checklistTitles() const;
  void mainViewUpdateTodo(const CardTodoPtr& todo);
  // A restored draft of the item with this id (decimal text).
  void changeTodoDraft(const QString& todoId, const QString& text);
  // An item row is being edited.
  bool checkIsEditing() const;

  void tapCheckBoxAtIndexPath(int row);
  void createTodoInLocal(const QString& title);
  void editTodoInLocal(const QString& title, int row);
  void deleteTodo(const CardTodoPtr& todo);
  // A change shown at once that the service refused is taken back on screen: the new item of
  // that title that has no id yet goes; the item's checked flag, its former record (in place of
  // the new title's placeholder) or the removed item at its place come back.
  void undoCreate(const QString& title);
  void undoCheck(const CardTodoPtr& todo, bool checked);
  void undoEdit(const CardTodoPtr& former, const QString& title);
  void undoDelete(const CardTodoPtr& todo, int index);
  void updateChecklistTableHeight();
  static void reArrange(QList<CardTodoPtr>& list, int sourceNum, int destNum);
  void changeRowMoreButtonShow(bool show, int row);
  // Drag and drop of item rows: the start remembers the row; the drop before row d moves it.
  bool writeRows(int row);
  bool acceptDrop(int destination);
  // The position an item dropped before row d gets; none where the rule has no neighbours.
  std::optional<qint64> positionForDrop(int destination) const;

  CardCheckListTableView* checklistTableView() const { return table_; }
  CardTodoTableCellView* cellAt(int row) const;
  int numberOfRows() const { return int(rows_.size()); }
  int checklistScrollViewHeight() const { return tableHeight_; }
  QLabel* checklistLabel() const { return label_; }

 Q_SIGNALS:
  void heightChanged();

 private:
  std::shared_ptr<CardTodoTableCellView> makeRow(const CardTodoPtr& todo, bool addRow);
  void installHandlers(const std::shared_ptr<CardTodoTableCellView>& row);
  int rowOf(const CardTodoTableCellView* row) const;
  bool canEdit() const;
  bool editMode() const;
  void reloadRows();
  void showMenu(int row, const QPoint& globalPos);

  QPointer<CardMainCellView> cell_;
  QList<CardTodoPtr> checklist_;
  std::vector<std::shared_ptr<CardTodoTableCellView>> rows_;
  CardCheckListTableView* table_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* label_ = nullptr;
  std::unique_ptr<QMenu> menu_;
  int sourceIndex_ = -1;
  int tableHeight_ = 0;
  bool syncingEditor_ = false;
};
