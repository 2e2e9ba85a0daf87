#pragma once
// The contact tab's list: a search bar with a plus button, the contact and tag tab buttons, the
// user's own hideout entry and a table of collapsible sections (suggested friends, new contacts
// and groups, favourites, bots, official groups, groups not joined, groups, secret chats,
// contacts). A click on an item tells the main window, which shows that chat; a click on a header
// opens or closes its section; the search text goes to the main window's global search.
//
// Where the code lives: set-up, appearance, selection, search, plus menu and tab buttons here;
// loading, appearance hooks and notifications in ContactListViewControllerData.cpp.
//
// Threads: GUI thread. Loads run on the list's one serial loader (ContactListLoader) and only the
// newest result is installed; observers deliver on the main queue and hold the list weakly.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

#include "core/chatlist/ChatListRow.h"
#include "platform/NotificationCenter.h"
#include "ui/cells/RichText.h"
#include "ui/contacts/ContactListData.h"
#include "ui/foundation/RightClickEventTableView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class BVGradientView;
class ContactListActions;
class ContactListItemDelegate;
class ContactListModel;
class CursorButton;
class DisableDropDragImageView;
class QLabel;
class QLineEdit;
class QMenu;
namespace foundation {
class LayerView;
}
namespace contactlist {
class ContactListLoader;
}

class ContactListViewController : public DNMRAlertBaseViewController, public RightClickEventTableViewDelegate {
  Q_OBJECT

 public:
  static constexpr int kHeaderRowHeight = 30;
  static constexpr int kItemRowHeight = 64;

  explicit ContactListViewController(QWidget* parent = nullptr);
  ~ContactListViewController() override;

  // A list for the main window (its host): the host's ContactListViewControllerDelegate slots
  // (objectDidSelect, objectDidSelectContact, openInNewWindow, onContactListSearchTextChange,
  // onContactListSearchCancelButton, contactListViewControllerOnContactButton and
  // ...OnTagButton) are connected by name. The host's factory hook answers it.
  static ContactListViewController* makeForHost(QWidget* host);

  // --- State ---
  const contactlist::Lists& lists() const { return lists_; }
  const QList<contactlist::Row>& rows() const { return rows_; }
  const QSet<int>& collapsedSections() const { return collapsedSections_; }
  const contactlist::Item& selectOjbect() const { return selectOjbect_; }
  ContactPtr secretBaseContact() const { return lists_.secretBaseContact; }
  contactlist::ContactListLoader& loader() const { return *loader_; }
  // Generation of the last load installed (0 before the first).
  quint64 appliedLoadGeneration() const { return appliedLoadGeneration_; }
  // The header text of a row that is a header; empty otherwise.
  QString headerTextForRow(int row) const;

  // Remembers the item; another item than the one remembered is reported (objectDidSelect).
  void setSelectOjbect(const contactlist::Item& item);

  // --- Outlets ---
  RightClickEventTableView* tableView() const { return tableView_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  CursorButton* cancelSearchBtn() const { return cancelSearchBtn_; }
  CursorButton* addBtn() const { return addBtn_; }
  CursorButton* contactButton() const { return contactButton_; }
  CursorButton* tagButton() const { return tagButton_; }
  BVGradientView* contactLine() const { return contactLine_; }
  QWidget* tagLine() const { return tagLine_; }
  foundation::LayerView* secretBaseView() const { return secretBaseView_; }
  QLabel* sbLabel() const { return sbLabel_; }
  CursorButton* sbButton() const { return sbButton_; }

  // The plus menu as plusButtonAction pops it up (owned by the caller).
  QMenu* createPlusMenu(QWidget* parent = nullptr);
  // The edition's switch for secret chats (FeatureControl's at first).
  void setDisableSB(bool disable) { disableSB_ = disable; }

  // RightClickEventTableViewDelegate: the menu of the row under the pointer (ContactListMenu).
  void tableViewRightClick(QMouseEvent* event) override;
  QObject* delegateObject() override { return this; }
  // What the row menu's items do.
  ContactListActions& actions() { return *actions_; }

  // The list's own alerts, one at a time (a request while one is up is dropped). The yes/no
  // question with styled text: button 0 "btn_yes", 1 "btn_no".
  void showConfirmUseAttributedString(const RichText& message, ConfirmCallback callback);
  // The one contact-edit window: made by the editContact hook on first use and kept here for
  // reuse; forgotten when it closes (null when none).
  CustomTittleWindowController* editContactWindowController() const { return editContactWindowController_; }
  void setEditContactWindowController(CustomTittleWindowController* window);
  // The owner chooser's window, held as the list's one chooser window.
  void holdChooseForwardWindow(CustomTittleWindowController* window) { setChooseForwardWindowController(window); }
  void forgetChooseForwardWindow() { setChooseForwardWindowController(nullptr); }

 public Q_SLOTS:
  // CustomTittleWindowControllerDelegate: forgets the edit window when it closes.
  void didCloseWindow(CustomTittleWindowController* windowController) override;

  // Called by the main window (also by name).
  void refreshContactList();
  void deselectAllItem();
  void focusSearchBar();
  void cancelSearchAction();
  void hideTableViewForToolTip(bool hide);

  // Reloads the lists on the loader (every trigger runs a full load).
  void loadData();

  // The list's own controls.
  void plusButtonAction();
  void onContactButton();
  void onTagButton();
  void onSbButton();

 Q_SIGNALS:
  // ContactListViewControllerDelegate.
  void objectDidSelect(const contactlist::Item& item);
  void onContactListSearchTextChange(const QString& text);
  void onContactListSearchCancelButton();
  void onContactButtonPressed(ContactListViewController* list, QWidget* button);
  void onTagButtonPressed(ContactListViewController* list, QWidget* button);
  // The row's chat (a one-to-one room or a group) in a window of its own; checkOpenNew false.
  void openInNewWindow(const chatlist::ChatListRow& row, bool checkOpenNew);

 protected:
  // viewWillAppear / viewWillDisappear and viewDidDisappear.
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setupUi();
  QWidget* setupSearchBar();
  QWidget* setupContactTagContainView();
  QWidget* setupSecretBaseView();
  void customUI();

  void reloadTable();
  void tableViewSelectionDidChange();
  void controlTextDidChange(const QString& text);
  void applyLoad(const contactlist::Lists& lists, quint64 generation);
  void groupInfoUpdate(const platform::Notification& notification);
  void addAppearanceObserver();
  void removeAppearanceObserver();

  // Outlets.
  QWidget* topLineView_ = nullptr;
  foundation::LayerView* searchContentView_ = nullptr;
  DisableDropDragImageView* searchImgView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  CursorButton* cancelSearchBtn_ = nullptr;
  CursorButton* addBtn_ = nullptr;
  QWidget* contactTagContainView_ = nullptr;
  CursorButton* contactButton_ = nullptr;
  BVGradientView* contactLine_ = nullptr;
  CursorButton* tagButton_ = nullptr;
  QWidget* tagLine_ = nullptr;
  foundation::LayerView* secretBaseView_ = nullptr;
  DisableDropDragImageView* sbImageView_ = nullptr;
  QLabel* sbLabel_ = nullptr;
  CursorButton* sbButton_ = nullptr;
  RightClickEventTableView* tableView_ = nullptr;
  ContactListModel* model_ = nullptr;
  ContactListItemDelegate* itemDelegate_ = nullptr;

  // State.
  contactlist::Lists lists_;
  QList<contactlist::Row> rows_;
  QSet<int> collapsedSections_;
  contactlist::Item selectOjbect_;
  bool disableSB_ = false;
  bool clearingSelection_ = false;
  quint64 appliedLoadGeneration_ = 0;
  std::unique_ptr<contactlist::ContactListLoader> loader_;
  std::unique_ptr<ContactListActions> actions_;
  QPointer<CustomTittleWindowController> editContactWindowController_;

  platform::NotificationCenter::ObserverToken groupInfoUpdateToken_ = 0;
  platform::NotificationCenter::ObserverToken contactDataUpdateToken_ = 0;
};
