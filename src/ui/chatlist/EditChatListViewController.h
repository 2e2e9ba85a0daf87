#pragma once
// The edit window's content: the conversations of the chat list with check boxes, a search field
// that narrows them, select all, the action button with the number ticked, and cancel. In delete
// mode (0) the ticked conversations are deleted with one delete-sync job; in read mode (1) they
// are marked read. The chat list makes it once and reuses it: each opening sets the mode and a
// fresh copy of the list; the search text survives, the ticks do not.
//
// It is the rows' display-name delegate, and shows its confirmation through its own alert (the
// alert base's showConfirm). Main thread only; the work itself runs in the
// background (ChatRoomActions) and the window closes when it is done.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/chatlist/ChatListDisplayNames.h"
#include "core/chatlist/ChatListRow.h"
#include "ui/chatlist/ChatTableViewCellDisplayNameDelegate.h"
#include "ui/foundation/LayerView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class ChatListItemDelegate;
class CursorButton;
class PopupAlertViewController;
class QLineEdit;
class QListView;

class EditChatListModel;

class EditChatListViewController : public DNMRAlertBaseViewController, public ChatTableViewCellDisplayNameDelegate {
  Q_OBJECT

 public:
  static constexpr int kEditModeDelete = 0;
  static constexpr int kEditModeRead = 1;
  static constexpr int kRowHeight = 64;
  static inline const QString kConfirmReadText =
      QStringLiteral("Are you sure you want to mark all conversation as read?");

  explicit EditChatListViewController(QWidget* parent = nullptr);
  ~EditChatListViewController() override;

  // Keeps a copy of the list (rooms and groups are shown; other rows never match a search), runs
  // the search again while a text is present and reloads the table.
  void setData(const QList<chatlist::ChatListRow>& rows);
  const QList<chatlist::ChatListRow>& dataSource() const { return dataSource_; }
  // Stores the mode and refreshes the action button.
  void setEditMode(int mode);
  int editMode() const { return editMode_; }

  // The rows shown now: the search result while searching, else the whole list.
  const QList<chatlist::ChatListRow>& shownRows() const { return searching_ ? searchResult_ : dataSource_; }
  bool searching() const { return searching_; }
  // Whether the conversation is ticked.
  bool isTicked(const chatlist::ChatListRow& row) const;
  int tickedCount() const;

  // The window opens at this size.
  QSize sizeHint() const override { return QSize(420, 600); }

  // Outlets.
  QListView* tableView() const { return tableView_; }
  CursorButton* selectAllButton() const { return selectAllButton_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  QWidget* searchContentView() const { return searchContentView_; }
  BVStyleButton* cancelButton() const { return cancelButton_; }
  BVStyleButton* deleteButton() const { return deleteButton_; }
  // The confirmation that is up (null when none).
  PopupAlertViewController* confirmViewController() const;

  // A click on the shown row: ticks or unticks its conversation.
  void toggleRow(int shownRow);
  void onSelectAllButton();
  void onDeleteButton();
  void onCancelButton();
  void updateDeleteButton();
  void searchDataSourceAndUpdateTableView();

  // ChatTableViewCellDisplayNameDelegate. Names follow the chat list's rules; photo keys are not
  // supplied (the rows draw initials).
  QString chatTableViewCellGetDisplayNameFromAccountName(const QString& accountName) override;
  QString chatTableViewCellGetPhotoKeyFromAccountName(const QString& accountName) override;

 Q_SIGNALS:
  // The ticked conversations were handled (deleted or marked read) and the window closed.
  void actionFinished();

 protected:
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupUi();
  void reloadTable();
  void closeWindow();
  void controlTextDidChange();
  // Ticks in list order.
  QList<chatlist::ChatListRow> tickedRows() const;

  QList<chatlist::ChatListRow> dataSource_;
  QList<chatlist::ChatListRow> searchResult_;
  // Ticked conversations by kind and id (a reload brings new records of the same conversations).
  QSet<QString> ticked_;
  bool searching_ = false;
  int editMode_ = kEditModeDelete;
  bool working_ = false;

  foundation::LayerView* searchContentView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  CursorButton* selectAllButton_ = nullptr;
  QListView* tableView_ = nullptr;
  EditChatListModel* model_ = nullptr;
  ChatListItemDelegate* itemDelegate_ = nullptr;
  BVStyleButton* cancelButton_ = nullptr;
  BVStyleButton* deleteButton_ = nullptr;
  chatlist::ChatListDisplayNames* displayNames_ = nullptr;
};
