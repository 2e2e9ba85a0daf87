#pragma once
// The block list page of the settings window: blocked contacts (from this device's records) and
// blocked groups (asked of the service each time the page is made) on two tabs. A row's edit
// button offers "unblock" (and for a contact "Delete" above it).
//
// A group list that could not be loaded is said so (with the reason), never shown as "nothing
// blocked"; a refused or failed unblock or delete is shown as an alert and changes nothing.
// GUI thread; record reads and writes and the service calls run off it.
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "core/api/ApiTypes.h"
#include "core/groups/GroupInfo.h"
#include "core/rooms/Contact.h"
#include "ui/contacts/BlockTableCellView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVGradientView;
class CursorButton;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

class SettingBlockListViewController : public DNMRAlertBaseViewController, public BlockTableCellViewDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;

  explicit SettingBlockListViewController(QWidget* parent = nullptr);
  ~SettingBlockListViewController() override;

  // Reloads both lists: the contacts at once, the groups when the service answers.
  void loadData();
  // Shows the rows of the current tab, or the notice when nothing is blocked (or the reason the
  // group list is missing).
  void reloadTableView();

  void onTabContactButton();
  void onTabGroupButton();

  // BlockTableCellViewDelegate: remembers the row's entry and pops its menu up at the mouse.
  void onBlockTableCellEditButton(BlockTableCellView* cell) override;
  // The menu's items for the entry last pressed.
  QMenu* createMenuItems();
  void onUnBlockButton();
  void onDeleteBlockButton();

  bool isContactMode() const { return isContactMode_; }
  const QList<ContactPtr>& blockContactList() const { return blockContactList_; }
  const QList<GroupInfoPtr>& blockGroupList() const { return blockGroupList_; }
  // Whether the last group-list request failed or was refused, and its text.
  bool groupListFailed() const { return !groupListError_.isNull(); }
  // The rows shown (the current tab's).
  QList<BlockTableCellView*> shownCells() const;
  const BlockTableCellView::Record& selData() const { return selData_; }
  void setSelData(const BlockTableCellView::Record& record) { selData_ = record; }
  // True once both lists have been loaded after the last loadData().
  bool loaded() const { return contactsLoaded_ && groupsLoaded_; }

  QWidget* emptyBlockWarningView = nullptr;
  QLabel* emptyWarningMsgLabel = nullptr;
  QLabel* tabContactLabel = nullptr;
  QLabel* tabGroupLabel = nullptr;
  CursorButton* tabContactButton = nullptr;
  CursorButton* tabGroupButton = nullptr;
  BVGradientView* tabContactUnderLineView = nullptr;
  BVGradientView* tabGroupUnderLineView = nullptr;
  QScrollArea* tableView = nullptr;

 private:
  void setTab(bool contacts);
  void showFailure(const QString& text);
  // The service's answer to a change of the list: on success `store` updates the stored contact
  // where the answer arrives; then, on the GUI thread, the failure is shown, or the list is read
  // again and `reloaded` runs.
  api::DataCompletion changeAnswer(std::function<void()> store, std::function<void()> reloaded = {});
  QWidget* makeTab(CursorButton*& button, QLabel*& label, BVGradientView*& underline, const QString& key);

  QList<ContactPtr> blockContactList_;
  QList<GroupInfoPtr> blockGroupList_;
  BlockTableCellView::Record selData_;
  bool isContactMode_ = true;
  bool contactsLoaded_ = false;
  bool groupsLoaded_ = false;
  QString groupListError_;  // null when the list loaded
  quint64 generation_ = 0;  // answers of an older load are dropped
  QWidget* rows_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  QList<QWidget*> rowWidgets_;
};
