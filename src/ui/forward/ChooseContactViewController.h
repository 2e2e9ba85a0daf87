#pragma once
// The one window content with which the user picks contacts and groups anywhere in the client:
// forward targets, contact cards, a group's new owner or admins, kanban and post sharing. It
// lists the account's contacts and groups in collapsible sections (ChooseContactData.h), filters
// them while the user types, keeps a multiple selection in the order of choosing and hands it to
// the callback the caller installs.
//
// Use: make it, put it into a CustomTittleWindowController, set the options, call
// reloadDataSource(), install the callbacks, show the window. Lists are read off the GUI thread
// (the account's database) and shown when they arrive, while the controller lives. GUI thread
// only.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "core/foundation/TextKeys.h"
#include "ui/forward/ChooseContactData.h"
#include "ui/forward/ContactChooseCellView.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVStyleButton;
class ChooseContactListDelegate;
class ChooseContactListModel;
class CursorButton;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;

class ChooseContactViewController : public DNMRAlertBaseViewController, public ContactChooseCellViewDelegate {
  Q_OBJECT

 public:
  static inline const QString kNibName = QStringLiteral("ChooseContactViewController");
  // Interface-text keys.
  static inline const QString& kSendKey = foundation::textkey::kSend;
  static inline const QString& kCancelKey = foundation::textkey::kCancel;
  static inline const QString kSearchHolderKey = QStringLiteral("search_holder");
  static inline const QString kNeedSelectKey = QStringLiteral("msg_need_select_contact");
  static inline const QString kDefaultOptionKey = QStringLiteral("Friends can edit Kanban");
  static inline const QString kFavoriteKey = QStringLiteral("section_favorite");
  static inline const QString kRecentKey = QStringLiteral("section_recent");
  static inline const QString kGroupKey = QStringLiteral("section_group");
  static inline const QString kAnonymousKey = QStringLiteral("Secret Chat");
  static inline const QString kContactKey = QStringLiteral("section_contact");
  static constexpr int kOptionViewHeight = 52;
  static constexpr int kButtonBarHeight = 64;
  static constexpr int kHeaderHeight = 30;

  explicit ChooseContactViewController(QWidget* parent = nullptr);
  ~ChooseContactViewController() override;

  // --- Options (set before reloadDataSource) ---
  int chooseType = 0;
  bool allowEmptySelection = false;
  bool showOptionView = false;
  QString customOptionViewTitle;  // null: none
  bool showSBcontact = false;
  bool hideRecent = false;
  bool hideGroup = false;
  bool hideBot = false;
  bool hideFavorite = false;
  bool hideSecretGroup = false;
  // The contact section's entries; set before a load, the list is shown as given (it may hold
  // groups). Unset: the living contacts are loaded once.
  std::optional<QList<choose::Entry>> contacts;
  // The selection, in the order of choosing; a caller may preset it after reloadDataSource().
  QList<choose::Entry> selectedContacts;

  QString confirmButtonStr() const { return confirmButtonStr_; }
  // Retitles the confirm button at once.
  void setConfirmButtonStr(const QString& title);

  // --- Callbacks ---
  std::function<void()> closeWindowCompletion;
  std::function<void(const QList<choose::Entry>& selected)> onSendButton;
  // Called instead of onSendButton when set and the option strip is shown.
  std::function<void(const QList<choose::Entry>& selected, bool optionChecked)> onShareKanbanButton;

  // --- Operations ---
  // Applies the option strip's visibility and label, empties the selection, then loads.
  void reloadDataSource();
  // Queues a load on the GUI thread; the lists are read off it and shown when they arrive.
  void loadData();
  void reloadAllTable();
  // Section 0 to 5 of a row, and its entry (none for a header row or a row out of range).
  int getSectionByRow(int row) const;
  std::optional<choose::Entry> getObjectByRow(int row) const;
  std::optional<choose::Entry> selectedContactsContainObj(const choose::Entry& entry) const;
  void selectedContactsAddObj(const choose::Entry& entry);
  void selectedContactsRemoveObj(const choose::Entry& entry);

  void okBtnAction();
  void cancelBtnAction();
  void cancelSearchBtnAction();
  void onOptionCheck();

  // ContactChooseCellViewDelegate: toggles the entry of the cell's row.
  void contactChooseCellCheckBoxBtnAction(ContactChooseCellView* cell) override;
  // What a change of the table's selection does (also reached by a click on a row).
  void tableViewSelectionDidChange(int row);
  // The search field's text changed.
  void controlTextDidChange(const QString& text);
  void searchDataSourceAndUpdateTableView();

  // --- State, for the list and for tests ---
  bool searching() const { return searching_; }
  const choose::Lists& lists() const { return lists_; }
  const choose::SearchResults& searchResults() const { return results_; }
  const QSet<int>& collapsedSections() const { return collapsed_; }
  const QSet<int>& searchCollapsedSections() const { return searchCollapsed_; }
  const QList<choose::Row>& rows() const { return rows_; }
  bool optionChecked() const { return optionChecked_; }
  // The header text of a section, with its count.
  QString headerText(int section) const;
  // The height of a row: 64 for entries; 30 for headers, 0 when chooseType is 1 or 3.
  int rowHeight(int row) const;

  QListView* tableView() const { return tableView_; }
  QLineEdit* searchField() const { return searchField_; }
  QPushButton* cancelSearchButton() const { return cancelSearchButton_; }
  QWidget* optionView() const { return optionView_; }
  CursorButton* optionCheckBox() const { return optionCheckBox_; }
  QLabel* optionLabel() const { return optionLabel_; }
  BVStyleButton* cancelButton() const { return cancelButton_; }
  BVStyleButton* okButton() const { return okButton_; }
  // The button bar (0 high hides it, for the shared-groups list).
  QWidget* bottomView() const { return bottomView_; }
  // The number of lists read so far (tests wait for it).
  int loadCount() const { return loadCount_; }

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void customUI();
  void runLoadStep();
  void applyLoaded(choose::Lists lists, bool contactsWereSet);
  void toggleEntry(const choose::Entry& entry);
  void toggleRow(int row);
  void closeWindow();
  void updateOptionCheckImage();
  choose::Options currentOptions() const;

  QString confirmButtonStr_;
  choose::Lists lists_;
  choose::SearchResults results_;
  QString searchText_;
  bool searching_ = false;
  QSet<int> collapsed_;
  QSet<int> searchCollapsed_;
  QList<choose::Row> rows_;
  bool loadQueued_ = false;
  int loadGeneration_ = 0;
  int loadCount_ = 0;
  bool optionChecked_ = true;

  QLineEdit* searchField_ = nullptr;
  QPushButton* cancelSearchButton_ = nullptr;
  QListView* tableView_ = nullptr;
  ChooseContactListModel* model_ = nullptr;
  ChooseContactListDelegate* delegate_ = nullptr;
  QWidget* optionView_ = nullptr;
  CursorButton* optionCheckBox_ = nullptr;
  QLabel* optionLabel_ = nullptr;
  QWidget* bottomView_ = nullptr;
  BVStyleButton* cancelButton_ = nullptr;
  BVStyleButton* okButton_ = nullptr;
};
