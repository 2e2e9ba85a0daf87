#pragma once
// The chat tab's list of conversations: a search field with its clear button, the add and more
// menus, the tag button with the filter picker, the table of chats and the empty-list view. It
// turns clicks into chat selections for the main window, keeps the shown chat selected across
// reloads, loads the rows of the chosen filter through one background loader and follows the
// message hub's updates.
//
// Where the code lives: set-up, appearance, menus, tag button and picker, selection and clicks
// in ChatListViewController.cpp; the search field in ChatListViewControllerSearch.cpp; loading, filters, expiry marks
// and the draft list in ChatListViewControllerData.cpp; the message-hub observers and the reload and draft-sync
// notifications in ChatListViewControllerUpdates.cpp.
//
// Threads: everything runs on the main thread. Database work runs on the loader's serial queue
// from a snapshot of the filter state taken here, and only the newest result is applied here;
// observers deliver on the main queue and hold the controller weakly.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/chatlist/ChatListData.h"
#include "core/chatlist/ChatListRow.h"
#include "core/chatlist/TagModel.h"
#include "platform/NotificationCenter.h"
#include "ui/chatlist/ChatTableViewCellDisplayNameDelegate.h"
#include "ui/foundation/LayerView.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

class ChatListEventTableView;
class ChatListItemDelegate;
class ChatListModel;
class CursorButton;
class DisableDropDragImageView;
class DNMRIMWebServicer;
class QLabel;
class QLineEdit;
class QMenu;
class SelectTagViewController;
namespace chatlist {
class ChatListDisplayNames;
class ChatListLiveUpdate;
class ChatListLoader;
struct LiveUpdateDecision;
struct ChangedChat;
}  // namespace chatlist

class ChatListViewController : public DNMRAlertBaseViewController, public ChatTableViewCellDisplayNameDelegate {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 64;
  // Leading offsets of the tag button: the "All" filter, any other filter (back button shown).
  static constexpr int kTagButtonLeadingAll = 16;
  static constexpr int kTagButtonLeadingFilter = 40;

  // The draft area's request for the service's draft list, asked on every appearance with the
  // signed-in account's running web servicer. Registered by draft sync; until then no list is
  // fetched. It must return at once (the request runs in the background).
  using DraftListRequest = std::function<void(const std::shared_ptr<DNMRIMWebServicer>& servicer)>;
  static void setDraftListRequest(DraftListRequest request);

  explicit ChatListViewController(QWidget* parent = nullptr);
  ~ChatListViewController() override;

  // --- Called by the main window ---
  // Scrolls to the first row with unread messages, else to the top.
  void scrollToUnread();
  // Opens or closes the tag picker.
  void setSelectTagMode(bool selectTagMode);
  bool selectTagMode() const { return selectTagMode_; }
  // Deselects every row and forgets the shown chat, without telling the main window.
  void deselectAllItem();
  void focusSearchBar();
  // Hides the table while the main window's global search shows, shows it again after.
  void hideTableViewForToolTip(bool hide);
  // The chat shown in the right-hand pane (a null row when none).
  chatlist::ChatListRow selectRoom() const { return selectRoom_; }
  // Another chat tells the main window (chatroomOrGroupDidSelect); the same chat is only stored.
  void setSelectRoom(const chatlist::ChatListRow& row);
  // The chat the main window opened by another way (the previous chat, a search result, a
  // notification): its row is selected, or none when the list does not show it, without telling
  // the main window again.
  void showSelectionOf(const chatlist::ChatListRow& row);
  // The rows of the current filter, in display order.
  const QList<chatlist::ChatListRow>& dataSource() const { return dataSource_; }

  // --- Data ---
  // Loads the rows of the current filter in the background; the newest result is shown.
  void getChatRoomData();
  // Rebuilds the filter entries and their unread counts in the background.
  void getTagList();
  // Refreshes the expiry tables in the background and marks the shown rows.
  void getExpiredMessageDataAsync();
  // SelectTagViewControllerDelegate: switches to the chosen filter; rebuilds the entries.
  void didSelectTag(const TagModelPtr& tagModel);
  void reloadTagList();
  // Back to "All".
  void onTagBackButton();
  const QList<TagModelPtr>& arrTags() const { return arrTags_; }
  std::optional<int> tagIndex() const { return tagIndex_; }
  // Generation of the last load shown (0 before the first).
  quint64 appliedLoadGeneration() const { return appliedLoadGeneration_; }
  // How many top rows a load of "All" hands over first: more than any screen shows (64-px rows).
  static constexpr int kFirstRows = 40;
  chatlist::ChatListLoader& loader() const { return *loader_; }
  chatlist::ChatListLiveUpdate& liveUpdate() const { return *liveUpdate_; }
  // The edition switches the list follows (the running edition's at first).
  const chatlist::ChatListOptions& options() const { return options_; }
  void setOptions(const chatlist::ChatListOptions& options);

  // --- Search ---
  // With text: the rows whose shown name (chatlist::rowShownName) contains it, ignoring case;
  // without: every row.
  void searchDataSourceAndUpdateTableView();
  // Empties the field and the result and tells the main window.
  void cancelSearchAction();
  bool searching() const { return searching_; }
  const QList<chatlist::ChatListRow>& searchResult() const { return searchResult_; }

  // --- Menus ---
  // The add menu and the more menu as plusButtonAction/onMoreButton pop them up (owned by the
  // caller).
  QMenu* createAddMenu(QWidget* parent = nullptr);
  QMenu* createMoreMenu(QWidget* parent = nullptr);
  void plusButtonAction();
  void onMoreButton();
  void onSelectTagButton();
  void onEditChatList();
  void onReadChatList();

  // Shows the empty-list view while the list has no rows.
  void checkStartChatViewNeedShow();

  // --- Outlets ---
  foundation::LayerView* searchContentView() const { return searchContentView_; }
  QLineEdit* searchTextField() const { return searchTextField_; }
  CursorButton* cancelSearchBtn() const { return cancelSearchBtn_; }
  CursorButton* addBtn() const { return addBtn_; }
  CursorButton* moreButton() const { return moreButton_; }
  ChatListEventTableView* tableView() const { return tableView_; }
  ChatListModel* model() const { return model_; }
  QWidget* welcomeView() const { return welcomeView_; }
  QLabel* welcomeLabel1() const { return welcomeLabel1_; }
  QLabel* welcomeLabel2() const { return welcomeLabel2_; }
  QLabel* statusLabel() const { return statusLabel_; }
  // Shown while a search finds no row.
  QLabel* noResultLabel() const { return noResultLabel_; }
  QWidget* selectTagContainer() const { return selectTagContainer_; }
  // The tag picker, made on first use.
  SelectTagViewController* selectTagViewController();
  QWidget* tagButtonTitleView() const { return tagButtonTitleView_; }
  QLabel* tagButtonLabel() const { return tagButtonLabel_; }
  DisableDropDragImageView* tagButtonArrowImgView() const { return tagButtonArrowImgView_; }
  QString tagButtonArrowImageName() const { return tagButtonArrowImageName_; }
  CursorButton* selectTagButton() const { return selectTagButton_; }
  CursorButton* tagButtonViewBackButton() const { return tagButtonViewBackButton_; }
  int tagButtonTitleViewLeadingConstrains() const { return tagButtonTitleViewLeading_; }
  int selectTagButtonLeadingConstraints() const { return selectTagButtonLeading_; }
  int lastSelectRow() const { return lastSelectRow_; }

  // ChatTableViewCellDisplayNameDelegate. Photo keys are not supplied yet (rows draw initials).
  QString chatTableViewCellGetDisplayNameFromAccountName(const QString& accountName) override;
  QString chatTableViewCellGetPhotoKeyFromAccountName(const QString& accountName) override;

 Q_SIGNALS:
  // ChatListViewControllerDelegate.
  void chatroomOrGroupDidSelect(const chatlist::ChatListRow& row);
  void openInNewWindow(const chatlist::ChatListRow& row, bool checkOpenNew);
  void onChatListSearchTextChange(const QString& text);
  void onChatListSearchCancelButton();
  // A whole list (not only its top rows) was put on screen.
  void wholeListApplied(int rows);

 protected:
  // viewWillAppear and viewDidDisappear.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class MenuHost;

  void setupUi();
  // Pieces of setupUi: the search header (answered for the layout), the tag bar, the list area
  // and the signal wiring.
  QWidget* setupHeader();
  void setupTagBar();
  void setupListArea();
  void connectUi();
  void customUI();
  void configTagButtonView();
  void layoutTagButton();
  void layoutOverlays();

  // The rows the table shows: the search result while searching, else the list.
  const QList<chatlist::ChatListRow>& shownRows() const { return searching_ ? searchResult_ : dataSource_; }
  // Puts the rows into the table; the shown chat is selected again without telling anyone.
  void reloadTable();
  void selectShownRow(int row);
  void selectRowOfSelectRoom();
  void tableViewSelectionDidChange();
  void tableViewClickGestureClick(const QPoint& viewportPos);
  void tableViewClickGestureDoubleClick(const QPoint& viewportPos);
  void tableViewRightClick(const QPoint& viewportPos, const QPoint& globalPos);
  void controlTextDidChange(const QString& text);
  void searchFieldCommandDone();

  // Loading glue.
  chatlist::ChatListFilterSnapshot takeSnapshot() const;
  void applyLoadResult(const QList<chatlist::ChatListRow>& rows, quint64 generation);
  // The top rows of a load of "All", on top of the shown list until the whole list arrives.
  void applyFirstRows(const QList<chatlist::ChatListRow>& rows);

  void applyTagList(const QList<TagModelPtr>& entries);
  void applyExpiryTables(const chatlist::ExpiryTables& tables);
  void setTagButtonForFilter(const QString& label, bool filtered);
  void requestDraftList();

  // Observers.
  void setupMessageNotification();
  void setupMessageIncomingNotification();
  void setupMessageUpdateMutliNotification();
  void removeAppearanceObservers();
  void handleDecision(const chatlist::LiveUpdateDecision& decision);
  // The changed chat's row moved in place where that equals a whole load's list; else the load.
  void moveChangedChatOrReload(const chatlist::ChangedChat& chat);
  // The re-read top row: redrawn in place while the display order keeps it there, else moved to
  // its place; a whole load follows where that place is uncertain.
  void applyRefreshedTopRow(const chatlist::ChatListRow& fresh);
  // A list with one row moved in place, shown as a load's list is shown.
  void showMovedList(const QList<chatlist::ChatListRow>& rows);
  // A whole load; a chat named by the notification ("room") is moved in place where that is the
  // same (a saved draft).
  void chatListDataReloadNotify(const platform::Notification& notification);
  void notificationDraftSync();

  // Outlets.
  QWidget* topLIneView_ = nullptr;
  foundation::LayerView* searchContentView_ = nullptr;
  DisableDropDragImageView* searchImgView_ = nullptr;
  QLineEdit* searchTextField_ = nullptr;
  CursorButton* cancelSearchBtn_ = nullptr;
  CursorButton* addBtn_ = nullptr;
  CursorButton* moreButton_ = nullptr;
  QWidget* tagBar_ = nullptr;
  QWidget* tagButtonTitleView_ = nullptr;
  DisableDropDragImageView* tagButtonImgView_ = nullptr;
  QLabel* tagButtonLabel_ = nullptr;
  DisableDropDragImageView* tagButtonArrowImgView_ = nullptr;
  QString tagButtonArrowImageName_;
  CursorButton* selectTagButton_ = nullptr;
  CursorButton* tagButtonViewBackButton_ = nullptr;
  QWidget* listArea_ = nullptr;
  ChatListEventTableView* tableView_ = nullptr;
  ChatListModel* model_ = nullptr;
  ChatListItemDelegate* itemDelegate_ = nullptr;
  QWidget* welcomeView_ = nullptr;
  DisableDropDragImageView* welcomeImageView_ = nullptr;
  QLabel* welcomeLabel1_ = nullptr;
  QLabel* welcomeLabel2_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* noResultLabel_ = nullptr;
  QWidget* selectTagContainer_ = nullptr;
  SelectTagViewController* selectTagViewController_ = nullptr;
  int tagButtonTitleViewLeading_ = kTagButtonLeadingAll;
  int selectTagButtonLeading_ = kTagButtonLeadingAll;

  // State.
  QList<chatlist::ChatListRow> dataSource_;
  QList<chatlist::ChatListRow> searchResult_;
  bool searching_ = false;
  chatlist::ChatListRow selectRoom_ = ChatRoomPtr();
  int lastSelectRow_ = -1;
  bool selectTagMode_ = false;
  // Set while the table reloads: the selection it loses is not a choice.
  bool reloadingTable_ = false;
  QList<TagModelPtr> arrTags_;
  std::optional<int> tagIndex_;
  std::optional<chatlist::ExpiryTables> expiry_;
  chatlist::ChatListOptions options_;
  quint64 appliedLoadGeneration_ = 0;
  std::unique_ptr<chatlist::ChatListLoader> loader_;
  std::unique_ptr<chatlist::ChatListLiveUpdate> liveUpdate_;
  chatlist::ChatListDisplayNames* displayNames_ = nullptr;
  std::unique_ptr<MenuHost> menuHost_;

  // Observer tokens (0: not registered).
  platform::NotificationCenter::ObserverToken imMessageUpdateNotificationObject_ = 0;
  platform::NotificationCenter::ObserverToken imMessageIncomingNotificationObject_ = 0;
  platform::NotificationCenter::ObserverToken imMessageUpdateMutliNotificationObject_ = 0;
  platform::NotificationCenter::ObserverToken chatlistDataUpdateToken_ = 0;
  platform::NotificationCenter::ObserverToken draftSyncToken_ = 0;
};
