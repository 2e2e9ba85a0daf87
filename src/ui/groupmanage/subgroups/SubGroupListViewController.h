#pragma once
// The sub-group page of a main group: the main group and its sub-groups in three collapsible
// sections (joined, public, private). A click opens a sub-group in the join-group window; the main
// group's managers pick sub-groups in edit mode and disband them; users who may create one start
// the creation of a new sub-group through the main window. GUI thread only; replies come back on
// the GUI thread and are dropped once the page is gone.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <memory>

#include "core/groups/GroupInfo.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class CursorButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SubGroupListViewModel;

class SubGroupListViewController : public DNMRAlertBaseViewController {
  Q_OBJECT

 public:
  // One row of the list: a section header, the main group, or a sub-group of a section.
  struct Row {
    enum Kind { Header, MainGroup, SubGroup } kind = Header;
    int section = 0;
    GroupInfoPtr group;
  };

  explicit SubGroupListViewController(QWidget* parent = nullptr);
  ~SubGroupListViewController() override;

  // Set once before the page is shown; showing it the first time loads the list.
  GroupInfoPtr mainGroupInfo;

  QList<GroupInfoPtr> joinedSubGroupList;
  QList<GroupInfoPtr> publicSubGroupList;
  QList<GroupInfoPtr> privateSubGroupList;
  QSet<int> expandedSections{0, 1, 2, 3};
  bool isEditMode = false;
  QList<GroupInfoPtr> editSelectedGroup;

  // The header text of a section, looked up in the interface language.
  static QString sectionTitle(int section);

  void loadList();
  void onAddButton();
  void onEditButton();
  void onEditCancelButton();
  void onEditDeleteButton();

  // ---- Table ----
  QVector<Row> rows() const;
  int numberOfRows() const { return static_cast<int>(rows().size()); }
  int heightOfRow(int row) const;
  // A click on a row; answers whether the row may be selected.
  bool shouldSelectRow(int row);
  QWidget* rowView(int row) const;
  void reloadData();

  // For the host's and tests' eyes.
  bool emptyViewShown() const;
  bool editBarShown() const;
  bool editButtonShown() const;
  int addButtonTrailing() const { return addButtonTrailing_; }
  int scrollViewBottom() const { return scrollViewBottom_; }
  CustomTittleWindowController* windowController() const { return windowController_.data(); }
  QWidget* toast() const { return toast_; }

 public Q_SLOTS:
  void didCloseWindow(CustomTittleWindowController* windowController) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyLists(const QList<GroupInfoPtr>& joined, const QList<GroupInfoPtr>& publicList,
                  const QList<GroupInfoPtr>& privateList);
  void openSubGroup(const GroupInfoPtr& group);
  void setEditBar(bool shown);
  void showToast(const QString& text);
  const QList<GroupInfoPtr>& sectionList(int section) const;

  std::shared_ptr<SubGroupListViewModel> viewModel_;
  bool loaded_ = false;
  QWidget* searchContentView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  CursorButton* addButton_ = nullptr;
  CursorButton* editButton_ = nullptr;
  QScrollArea* tableView_ = nullptr;
  QWidget* tableContent_ = nullptr;
  QVBoxLayout* tableRows_ = nullptr;
  QVector<QWidget*> rowViews_;
  QWidget* emptyView_ = nullptr;
  QLabel* emptyTextField_ = nullptr;
  BVStyleButton* emptyCreateButton_ = nullptr;
  QWidget* editModeBottomView_ = nullptr;
  BVStyleButton* editDeleteButton_ = nullptr;
  BVStyleButton* editCancelButton_ = nullptr;
  int addButtonTrailing_ = 16;
  int scrollViewBottom_ = 0;
  QPointer<CustomTittleWindowController> windowController_;
  QPointer<QWidget> toast_;
};
