#pragma once
// The chat list's right-click menu and its actions on one conversation (open it in a separate
// window, its settings, favourite, mute, a group with the contact, leaving a group with the
// owner's hand-over, deleting it), and the edit window in its delete and read modes.
//
// The chat list gives a host (ChatListMenuHost): its view controller shows the menu's alerts,
// confirmations and progress and parents its windows. One ChatListContextMenu lives per view
// controller, as its child, made on first use; it keeps the edit window for reuse. Actions that
// wait for an answer (a confirmation, a request) hold the view controller weakly and do nothing
// once it is gone. Main thread only.
//
// The owner-transfer chooser (ChooseContactViewController) is not part of this library: it is
// reached through setOwnerChooser(); until one is registered the hand-over is logged and not
// offered.
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>

#include "core/chatlist/ChatListRow.h"
#include "core/foundation/TextKeys.h"

class CustomTittleWindowController;
class DNMRAlertBaseViewController;
class EditChatListViewController;
class QMenu;
class QWidget;

// What the menu needs of the chat list.
class ChatListMenuHost {
 public:
  virtual ~ChatListMenuHost() = default;
  // The chat list's view controller (alerts, confirmations, progress mask, parent of windows).
  // The host lives as long as it.
  virtual DNMRAlertBaseViewController* menuViewController() = 0;
  // The whole list (not the search result), in list order.
  virtual QList<chatlist::ChatListRow> menuDataSource() const = 0;
  // Reload the list from the database (getChatRoomData).
  virtual void reloadChatList() = 0;
  // Repaint the rows as they are (after muting a room).
  virtual void reloadTableView() = 0;
  // The delegate's openInNewWindow(row, false).
  virtual void openInNewWindow(const chatlist::ChatListRow& row) = 0;
};

class ChatListContextMenu : public QObject {
  Q_OBJECT

 public:
  // Menu texts (keys of the language tables).
  static inline const QString kOpenInWindowKey = QStringLiteral("Open in seperate window");
  static inline const QString kGroupSettingsKey = QStringLiteral("Group Settings");
  static inline const QString kChatroomSettingsKey = QStringLiteral("Chatroom Settings");
  static inline const QString& kRemoveFavoriteKey = foundation::textkey::kRemoveFromFavorite;
  static inline const QString& kAddFavoriteKey = foundation::textkey::kAddToFavorite;
  static inline const QString kMuteOnKey = QStringLiteral("item_mute_turn_on");
  static inline const QString kMuteOffKey = QStringLiteral("item_mute_turn_off");
  static inline const QString kLeaveKey = QStringLiteral("Leave");
  static inline const QString kDeleteChatKey = QStringLiteral("item_delete_chat");
  static inline const QString kCreateGroupKey = QStringLiteral("item_create_a_group");
  static inline const QString kConfirmLeaveKey = QStringLiteral("confirm_leave_group");
  static inline const QString kAppointOwnerKey = QStringLiteral("You must appoint a new owner before you can leave");
  static inline const QString kDesignateOwnerKey = QStringLiteral("Designate a owner");
  static inline const QString kConfirmDeleteKey = QStringLiteral("confirm_delete_chat");
  static inline const QString kEditChatListKey = QStringLiteral("Edit chat list");
  static inline const QString kReadChatListKey = QStringLiteral("Read chat list");

  // The chooser of the group's new owner: shows `candidates` in a window titled `title` (a
  // confirm button titled `confirmTitle`) over `parent`, and calls `onChosen` with the chosen
  // members once the user confirms a choice (after its window closed). Registered by the
  // forwarding subsystem; an empty chooser removes it.
  using OwnerChooser = std::function<void(QWidget* parent, const QString& title, const QString& confirmTitle,
                                          const QList<ContactPtr>& candidates,
                                          std::function<void(const QList<ContactPtr>& chosen)> onChosen)>;
  static void setOwnerChooser(OwnerChooser chooser);

  ~ChatListContextMenu() override;

  // The menu of the host's view controller, made on first use.
  static ChatListContextMenu* forHost(ChatListMenuHost& host);

  // The right click: shows the row's menu at the screen position, or nothing for a row without
  // one (no record; a group the account has no relation to). Returns at once.
  static void popup(ChatListMenuHost& host, const chatlist::ChatListRow& row, const QPoint& globalPos);
  // The edit window in delete mode ("Edit chat list") or read mode ("Read chat list").
  static void editChatList(ChatListMenuHost& host);
  static void readChatList(ChatListMenuHost& host);

  // The row's menu (owned by the caller), or nullptr when the row gets none.
  QMenu* createMenu(const chatlist::ChatListRow& row, QWidget* parent = nullptr);

  // --- Actions (what the items do) ---
  void openInWindow(const chatlist::ChatListRow& row);
  void openGroupSetting(const chatlist::ChatListRow& row);
  void openChatroomSetting(const chatlist::ChatListRow& row);
  void cretaGroup(const chatlist::ChatListRow& row);
  void muteGroup(const chatlist::ChatListRow& row);
  void muteChatRoom(const chatlist::ChatListRow& row);
  void updateFavorite(const chatlist::ChatListRow& row);
  void leaveGroup(const chatlist::ChatListRow& row);
  void showRootLeaveAlert(const GroupInfoPtr& group);
  void showTransferRoot(const GroupInfoPtr& group);
  void deleteChats(const chatlist::ChatListRow& row);
  void openEditWindow(int editMode);

  // The edit window and its content (null before the first opening).
  CustomTittleWindowController* editChatListWindowViewController() const { return editWindow_; }
  EditChatListViewController* editChatListViewController() const { return editViewController_; }

 private:
  explicit ChatListContextMenu(ChatListMenuHost& host);
  DNMRAlertBaseViewController* viewController() const;

  ChatListMenuHost& host_;
  QPointer<CustomTittleWindowController> editWindow_;
  QPointer<EditChatListViewController> editViewController_;
};
