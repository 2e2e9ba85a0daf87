#pragma once
// The tag list, the second page of the main window's contact tab: each tag of the account as a
// collapsible header (name and member count, broadcast, edit and delete buttons) over its members
// that have a local contact or group; a search field whose text drives the main window's global
// search, the add menu, a "Create New Tag" row, and an empty state without tags. Reads off the GUI
// thread; everything else on it. The main window listens to the signals (the list's delegate).
#include <QPointer>
#include <QVariant>
#include <optional>

#include "core/tags/TagListData.h"
#include "platform/NotificationCenter.h"
#include "ui/groupmanage/rows/GroupTableHeadView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class CursorButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;

class TagListViewController : public DNMRAlertBaseViewController, public grouprows::GroupTableHeadViewDelegate {
  Q_OBJECT

 public:
  static constexpr int kHeaderHeight = 30;
  static constexpr int kMemberHeight = 64;

  explicit TagListViewController(QWidget* parent = nullptr);
  ~TagListViewController() override;

  // Reads the tables (off the GUI thread) and shows them.
  void loadData();
  const tags::TagListData& data() const { return data_; }
  QListWidget* tableView() const { return tableView_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  QWidget* noDataContainView() const { return noDataContainView_; }
  QWidget* addTagContainView() const { return addTagContainView_; }
  std::optional<int> selectRow() const { return selectRow_; }
  bool observesChanges() const { return !observers_.isEmpty(); }
  // Runs when a load has been shown (tests, the main window's first show).
  std::function<void()> loadFinished;

  // Header buttons (GroupTableHeadViewDelegate): roomInfo holds the TagPtr.
  void pressedBroadcastBtn(const QVariant& roomInfo) override;
  void pressedAddTagBtn(const QVariant& roomInfo) override;
  void pressedDeleteTagBtn(const QVariant& roomInfo) override;
  // The service's delete, then the local one on status 1 or 800; another status shows "Error:%@".
  void deleteTag(const TagPtr& tag);

  void onAddTagButton();
  void cancelSearchAction();

  // ---- Row menu (TagListViewControllerMenu.cpp) ----
  // The entries' text keys for a row object, in order: "Open in seperate window" for every row;
  // a group adds its settings, the favourite entry (unless its relation is 0) and "Leave"; a
  // contact its room settings, the favourite entry (friends only), "item_contact_edit" and,
  // unless it is the official account, "block".
  static QStringList menuEntryKeys(const tags::TagListRow& row);
  // The menu of the table row (owned by the caller); null for no row.
  QMenu* createRowMenu(int row);
  void openInWindow(const tags::TagListRow& row);
  void updateFavorite(const tags::TagListRow& row);
  void leaveGroup(const tags::GroupRef& group);
  void showTransferRoot(const tags::GroupRef& group);
  void editContact(const tags::ContactRef& contact);
  void blockContact(const tags::ContactRef& contact);
  // The add menu's entries, in order (titles are text keys).
  QMenu* makeAddMenu();

 Q_SIGNALS:
  // ContactListViewControllerDelegate. A row object (TagPtr, ContactPtr or GroupInfoPtr as a
  // QVariant), or an invalid QVariant to clear the chat list's selection.
  void objectDidSelect(const QVariant& object);
  void onContactListSearchTextChange(const QString& text);
  void onContactListSearchCancelButton();
  void onContactButton();
  void onTagButton();
  // The chat of a tag (its broadcast list), a group or a contact's one-to-one room in a window of
  // its own; checkOpenNew is always false here.
  void openInNewWindow(const QVariant& object, bool checkOpenNew);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void setupUi();
  QWidget* makeNoDataContainView();
  void showRows();
  void tableViewSelectionDidChange();
  void setSelectRow(int row);
  void startObserving();
  void stopObserving();

  tags::TagListData data_;
  std::optional<int> selectRow_;
  bool reloading_ = false;
  quint64 loadGeneration_ = 0;
  QList<platform::NotificationCenter::ObserverToken> observers_;

  QWidget* searchContentView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  CursorButton* cancelSearchBtn_ = nullptr;
  CursorButton* addBtn_ = nullptr;
  CursorButton* contactButton_ = nullptr;
  CursorButton* tagButton_ = nullptr;
  QWidget* addTagContainView_ = nullptr;
  QListWidget* tableView_ = nullptr;
  QWidget* noDataContainView_ = nullptr;
};
