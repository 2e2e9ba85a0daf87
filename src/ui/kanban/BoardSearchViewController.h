#pragma once
// The kanban window's search panel: a search field, four rows (the chosen labels and persons as
// chips, the all/any choice, the kanban's labels, the persons) and the leave and start buttons.
// It neither searches nor filters: it gathers the criteria in its model and calls the board view
// back (didPressedExit, didPressedSearch), which then reads criteria(). The board view creates it
// once, gives it the kanban's people (setupUsers) and, on each opening, the kanban id
// (viewModel()->setKanbanId), shows it and calls focusSearchTextField; on leaving it hides it and
// calls clearSearch. Each time the panel is shown it loads the kanban's labels. GUI thread only.
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/kanban/BoardSearchViewModel.h"

class BVStyleButton;
class BoardSearchAndOrCellView;
class BoardSearchExecutorContainerCellView;
class BoardSearchSelectionCellView;
class BoardSearchTagContainerCellView;
class QScrollArea;
class QVBoxLayout;
class SearchBarView;

class BoardSearchViewController : public QWidget {
  Q_OBJECT

 public:
  // The panel's size as the board view places it.
  static constexpr int kPanelWidth = 600;
  static constexpr int kPanelHeight = 474;

  explicit BoardSearchViewController(QWidget* parent = nullptr);
  ~BoardSearchViewController() override;

  BoardSearchViewModel* viewModel() const { return viewModel_; }
  // "AND" (the default) or "OR"; kept across searches.
  const QString& filterMode() const { return filterMode_; }
  void setFilterMode(const QString& mode);

  // Called by the exit button.
  std::function<void()> didPressedExit;
  // Called by the search button and by Return in the search field, also with no criterion.
  std::function<void()> didPressedSearch;

  // The persons that may be chosen (the kanban's people); nothing is redrawn here.
  void setupUsers(const QList<ContactPtr>& users);
  void focusSearchTextField();
  // Empties the search text and the chosen items; the mode, labels and persons stay and the rows
  // are not redrawn here.
  void clearSearch();
  void onExitBtn();
  void onSearchBtn();

  // The search text, the chosen labels and persons and the mode, as a confirmed search hands
  // them on.
  BoardSearchCriteria criteria() const;
  QString searchText() const;

  // Every row anew (after a label load, a label choice or a removed chip).
  void reloadData();

  // Parts, for the board view and tests.
  SearchBarView* searchBarView() const { return searchBarView_; }
  QScrollArea* scrollView() const { return scrollView_; }
  QWidget* tableView() const { return tableView_; }
  QWidget* bottomView() const { return bottomView_; }
  BVStyleButton* exitBtn() const { return exitBtn_; }
  BVStyleButton* searchBtn() const { return searchBtn_; }
  BoardSearchSelectionCellView* selectionCell() const { return selectionCell_; }
  BoardSearchAndOrCellView* andOrCell() const { return andOrCell_; }
  BoardSearchTagContainerCellView* tagContainerCell() const { return tagCell_; }
  BoardSearchExecutorContainerCellView* executorContainerCell() const { return executorCell_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  // Rows 0 and 1 only (after a person is chosen: the person row shows the change itself).
  void reloadSelectionRows();
  void fillSelectionRow();
  void fillAndOrRow();
  void fillTagRow();
  void fillExecutorRow();

  BoardSearchViewModel* viewModel_ = nullptr;
  QString filterMode_;
  SearchBarView* searchBarView_ = nullptr;
  QScrollArea* scrollView_ = nullptr;
  QWidget* tableView_ = nullptr;
  QWidget* bottomView_ = nullptr;
  BVStyleButton* exitBtn_ = nullptr;
  BVStyleButton* searchBtn_ = nullptr;
  BoardSearchSelectionCellView* selectionCell_ = nullptr;
  BoardSearchAndOrCellView* andOrCell_ = nullptr;
  BoardSearchTagContainerCellView* tagCell_ = nullptr;
  BoardSearchExecutorContainerCellView* executorCell_ = nullptr;
};
