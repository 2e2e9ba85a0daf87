/*
 * Builds the context menu of a chat-list row, carries out its items, and opens the window in which
 * the list is edited or marked as read. The static entry points go through forHost, which keeps
 * one helper per view controller as that controller's child. An action takes the row copied when
 * the menu was built, then posts a notification or hands the work to ChatRoomActions.
 * Confirmations and answers arrive later, so their callbacks hold the helper weakly and check it
 * before they reload the list or show an alert.
 */
#include "ui/chatlist/ChatListContextMenu.h"

#include <QAction>
#include <QMenu>

#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "core/groups/GroupContactsRead.h"
#include "core/session/LoginManager.h"
#include "platform/NotificationCenter.h"
#include "ui/chatlist/EditChatListViewController.h"
#include "ui/shell/CustomTittleWindowController.h"
#include "ui/shell/DNMRAlertBaseViewController.h"

using chatlist::ChatListRow;
using chatlist::ChatRoomActions;

namespace {

// A static inside the function is built on first use, so a chooser can be registered during static
// initialisation whatever the order of the source files. All helpers share it.
ChatListContextMenu::OwnerChooser& ownerChooser() {
  static ChatListContextMenu::OwnerChooser chooser;
  return chooser;
}

QString textOf(const QString& key) {
  return foundation::localized(key);
}

void postPopup(const QString& name, const QVariantMap& userInfo) {
  platform::NotificationCenter::defaultCenter().post(name, QVariant(), userInfo);
}

}  // namespace

// An empty chooser is accepted; handing over a group then ends with a log line in
// showTransferRoot.
void ChatListContextMenu::setOwnerChooser(OwnerChooser chooser) {
  ownerChooser() = std::move(chooser);
}

// The view controller becomes the parent and so owns the helper. The object name is the key
// forHost searches by: if the two strings differed, every call would make another helper.
ChatListContextMenu::ChatListContextMenu(ChatListMenuHost& host) : QObject(host.menuViewController()), host_(host) {
  setObjectName(QStringLiteral("ChatListContextMenu"));
}

// Deleting does nothing when no edit window exists.
ChatListContextMenu::~ChatListContextMenu() {
  // The edit window is a window of its own: it goes with the chat list.
  delete editWindow_.data();
}

ChatListContextMenu* ChatListContextMenu::forHost(ChatListMenuHost& host) {
  DNMRAlertBaseViewController* controller = host.menuViewController();
  if (!controller) return nullptr;
  // Only direct children count, so the helper of a controller nested inside this one is not taken
  // by mistake. A helper found here keeps the host it was made with; the argument then serves only
  // to reach the controller.
  if (auto* existing = controller->findChild<ChatListContextMenu*>(QStringLiteral("ChatListContextMenu"),
                                                                   Qt::FindDirectChildrenOnly)) {
    return existing;
  }
  return new ChatListContextMenu(host);
}

// Can be null while the helper still exists, for example when the controller is being destroyed
// and only its base part is left. Callbacks therefore test this as well as their weak pointer.
DNMRAlertBaseViewController* ChatListContextMenu::viewController() const {
  return qobject_cast<DNMRAlertBaseViewController*>(parent());
}

void ChatListContextMenu::popup(ChatListMenuHost& host, const ChatListRow& row, const QPoint& globalPos) {
  ChatListContextMenu* menus = forHost(host);
  if (!menus) return;
  QMenu* menu = menus->createMenu(row, host.menuViewController());
  if (!menu) return;
  // popup returns at once and nobody keeps the menu, so closing it has to free it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(globalPos);
}

void ChatListContextMenu::editChatList(ChatListMenuHost& host) {
  if (ChatListContextMenu* menus = forHost(host)) menus->openEditWindow(EditChatListViewController::kEditModeDelete);
}

void ChatListContextMenu::readChatList(ChatListMenuHost& host) {
  if (ChatListContextMenu* menus = forHost(host)) menus->openEditWindow(EditChatListViewController::kEditModeRead);
}

// Returns null when the row has nothing to offer: a null row, or a group whose relation is 0.
// Otherwise the first matching branch below decides the items, so their order matters: a contact
// that is both an SB account and blocked gets the SB account's items, not just the delete item.
QMenu* ChatListContextMenu::createMenu(const ChatListRow& row, QWidget* parent) {
  if (chatlist::rowIsNull(row)) return nullptr;
  const GroupInfoPtr group = chatlist::rowGroup(row);
  if (group && group->relation == 0) return nullptr;
  const ChatRoomPtr room = chatlist::rowRoom(row);
  const ContactPtr contact = room ? room->ownContact : nullptr;

  auto* menu = new QMenu(parent);
  QPointer<ChatListContextMenu> self(this);
  // Ties a label to a member function. This lambda captures by reference and is called only while
  // the menu is being built; the inner one copies the row, because the caller's reference need not
  // outlive the open menu.
  auto item = [&](const QString& key, void (ChatListContextMenu::*action)(const ChatListRow&)) {
    QAction* added = menu->addAction(textOf(key));
    // Each item keeps its row; the action runs only while the chat list is there.
    connect(added, &QAction::triggered, this, [self, row, action] {
      if (self) (self->*action)(row);
    });
  };
  // Read once for the label, which names the opposite of the present state. updateFavorite asks
  // again when chosen and flips the state of that moment.
  const bool favorite = ChatRoomActions::favoriteOf(ChatRoomActions::favoriteObject(row));
  const QString favoriteKey = favorite ? kRemoveFavoriteKey : kAddFavoriteKey;

  item(kOpenInWindowKey, &ChatListContextMenu::openInWindow);
  menu->addSeparator();
  if (group) {
    item(kGroupSettingsKey, &ChatListContextMenu::openGroupSetting);
    item(favoriteKey, &ChatListContextMenu::updateFavorite);
    item(group->mute ? kMuteOnKey : kMuteOffKey, &ChatListContextMenu::muteGroup);
    menu->addSeparator();
    item(kLeaveKey, &ChatListContextMenu::leaveGroup);
    item(kDeleteChatKey, &ChatListContextMenu::deleteChats);
  } else if (room && contact && contact->isSBAccount()) {
    item(kChatroomSettingsKey, &ChatListContextMenu::openChatroomSetting);
    item(favoriteKey, &ChatListContextMenu::updateFavorite);
    item(kDeleteChatKey, &ChatListContextMenu::deleteChats);
  } else if (room && contact && contact->isBlock) {
    // For a blocked contact, opening and deleting are all that remains.
    item(kDeleteChatKey, &ChatListContextMenu::deleteChats);
  } else if (room) {
    item(kChatroomSettingsKey, &ChatListContextMenu::openChatroomSetting);
    if (room->type == ChatRoom::kTypePerson) item(kCreateGroupKey, &ChatListContextMenu::cretaGroup);
    if (contact && contact->isFriend) item(favoriteKey, &ChatListContextMenu::updateFavorite);
    // The room may have no contact here, hence the test before mute is read; such a room gets the
    // label of an unmuted one and no favourite item.
    item(contact && contact->mute ? kMuteOnKey : kMuteOffKey, &ChatListContextMenu::muteChatRoom);
    menu->addSeparator();
    item(kDeleteChatKey, &ChatListContextMenu::deleteChats);
  } else if (chatlist::rowTag(row)) {
    // A tag row can be opened or deleted, nothing more.
    item(kDeleteChatKey, &ChatListContextMenu::deleteChats);
  }
  return menu;
}

// ---- Actions ----

void ChatListContextMenu::openInWindow(const ChatListRow& row) {
  host_.openInNewWindow(row);
}

void ChatListContextMenu::openGroupSetting(const ChatListRow& row) {
  if (const GroupInfoPtr group = chatlist::rowGroup(row))
    postPopup(foundation::kPopupAnonymousGroupAdminSettingNotification,
              {{QStringLiteral("roomInfo"), QVariant::fromValue(group)}, {QStringLiteral("preIndex"), 1}});
}

void ChatListContextMenu::openChatroomSetting(const ChatListRow& row) {
  const ChatRoomPtr room = chatlist::rowRoom(row);
  // The settings are opened for the contact, not the room, so a room without one posts nothing.
  if (!room || !room->ownContact) return;
  postPopup(foundation::kPopupAnonymousGroupAdminSettingNotification,
            {{QStringLiteral("roomInfo"), QVariant::fromValue(room->ownContact)},
             {QStringLiteral("preIndex"), room->ownContact->isSBAccount() ? 2 : 1}});
}

void ChatListContextMenu::cretaGroup(const ChatListRow& row) {
  const ChatRoomPtr room = chatlist::rowRoom(row);
  if (!room) return;
  postPopup(foundation::kPopupCreateGroupNotification,
            {{QStringLiteral("type"), QStringLiteral("normal")},
             {QStringLiteral("contact"), QVariant::fromValue(room->ownContact)}});
}

void ChatListContextMenu::muteGroup(const ChatListRow& row) {
  // The list hears of it through the hub's room update.
  ChatRoomActions::muteGroup(chatlist::rowGroup(row), {});
}

// Unlike muteGroup, this asks for a table redraw itself once the change is done; the list is not
// loaded again.
void ChatListContextMenu::muteChatRoom(const ChatListRow& row) {
  QPointer<ChatListContextMenu> self(this);
  ChatRoomActions::muteChatRoom(chatlist::rowRoom(row), [self] {
    if (self) self->host_.reloadTableView();
  });
}

// The service is asked first and the local state follows only on success, so a refused change
// leaves the list as it was. A row that is no favourite now sends true, and the same true is then
// stored.
void ChatListContextMenu::updateFavorite(const ChatListRow& row) {
  const ChatRoomActions::FavoriteObject object = ChatRoomActions::favoriteObject(row);
  const bool isFavorite = !ChatRoomActions::favoriteOf(object);
  QPointer<ChatListContextMenu> self(this);
  ChatRoomActions::updateFavoriteToServer(isFavorite, object, [self, object, isFavorite](const QString& failure) {
    if (!self || !self->viewController()) return;
    // Success is a null string, not an empty one: an empty text that is not null still counts as a
    // failure and shows an alert.
    if (!failure.isNull()) {
      self->viewController()->showAlert(failure);
      return;
    }
    ChatRoomActions::setFavorite(object, isFavorite, [self] {
      if (self) self->host_.reloadChatList();
    });
  });
}

void ChatListContextMenu::leaveGroup(const ChatListRow& row) {
  const GroupInfoPtr group = chatlist::rowGroup(row);
  DNMRAlertBaseViewController* controller = viewController();
  if (!group || !controller) return;
  // A group that needs a new owner first takes the other path; the plain leave below is not
  // offered for it.
  if (ChatRoomActions::mustAppointNewOwner(group)) {
    showRootLeaveAlert(group);
    return;
  }
  QPointer<ChatListContextMenu> self(this);
  controller->showConfirm(textOf(kConfirmLeaveKey), false, [self, group](PopupAlertViewController*, qint32 index) {
    // Index 0 is the confirming answer in all the dialogs here; any other index ends the action
    // without a change.
    if (!self || index != 0) return;
    ChatRoomActions::leaveGroup(group, [self](qint64 status) {
      if (!self || !self->viewController()) return;
      // Some statuses other than plain success may also call for a reload, so the decision is left
      // to ChatRoomActions; the rest are turned into an error text.
      if (ChatRoomActions::leaveStatusReloads(status)) {
        self->host_.reloadChatList();
      } else {
        self->viewController()->showAlert(LoginManager::getErrorMsgFromState(status));
      }
    });
  });
}

void ChatListContextMenu::showRootLeaveAlert(const GroupInfoPtr& group) {
  DNMRAlertBaseViewController* controller = viewController();
  if (!controller) return;
  QPointer<ChatListContextMenu> self(this);
  controller->showConfirm(textOf(kAppointOwnerKey), false, [self, group](PopupAlertViewController*, qint32 index) {
    if (self && index == 0) self->showTransferRoot(group);
  });
}

// Can run twice for one hand-over: first to start reading the members, then again once they are
// there. The chooser is checked before the read, so nothing is loaded that could not be shown.
void ChatListContextMenu::showTransferRoot(const GroupInfoPtr& group) {
  DNMRAlertBaseViewController* controller = viewController();
  if (!controller || !group) return;
  // A copy, so that registering another chooser while this one runs does not destroy the function
  // being executed.
  const OwnerChooser chooser = ownerChooser();
  if (!chooser) {
    DLogWarn("hand over group %@: no contact chooser is registered", group->groupId.value_or(-1));
    return;
  }
  QPointer<ChatListContextMenu> self(this);
  if (!groupcontacts::inRecord(*group)) {
    // The candidates are the member contacts, read off the GUI thread: the chooser opens once
    // they are in, with the list's mask up meanwhile.
    QPointer<DNMRAlertBaseViewController> weakController(controller);
    // The callback enters this method again from the top, so the controller and the chooser are
    // checked afresh after the wait. The group is held by the callback and stays alive meanwhile.
    groupcontacts::whenRead(
        group, weakController,
        [self, group] {
          if (self) self->showTransferRoot(group);
        },
        [weakController](bool loading) { weakController->hudShow(loading); });
    return;
  }
  chooser(controller, textOf(kDesignateOwnerKey), textOf(foundation::textkey::kOk),
          ChatRoomActions::ownerCandidates(group), [self, group](const QList<ContactPtr>& chosen) {
            // An empty choice means no new owner, and the user stays in the group.
            if (!self || !self->viewController() || chosen.isEmpty()) return;
            ChatRoomActions::HandOverCallbacks callbacks;
            callbacks.dataLoading = [self](bool loading) {
              if (self && self->viewController()) self->viewController()->hudShow(loading);
            };
            callbacks.errorAlert = [self](const QString& text) {
              if (self && self->viewController()) self->viewController()->showAlert(text);
            };
            callbacks.completion = [self] {
              if (self) self->host_.reloadChatList();
            };
            // Only the first chosen contact counts, even if the chooser returns several. Handing
            // over and leaving are one operation here, so the list is reloaded once, by
            // completion.
            ChatRoomActions::doTranferRootAndLeaveTo(chosen.first(), group, callbacks);
          });
}

void ChatListContextMenu::deleteChats(const ChatListRow& row) {
  DNMRAlertBaseViewController* controller = viewController();
  if (!controller) return;
  QPointer<ChatListContextMenu> self(this);
  // The row is copied because the answer comes after this call has returned, when the caller's
  // reference may be gone.
  controller->showConfirm(textOf(kConfirmDeleteKey), true, [self, row](PopupAlertViewController*, qint32 index) {
    if (!self || index != 0) return;
    ChatRoomActions::deleteChat(row, [self] {
      if (self) self->host_.reloadChatList();
    });
  });
}

// One window serves both modes: the first call creates it with its content, later calls reuse it
// and only change the title, so switching from editing to reading does not open a second window.
void ChatListContextMenu::openEditWindow(int editMode) {
  const QString title =
      textOf(editMode == EditChatListViewController::kEditModeRead ? kReadChatListKey : kEditChatListKey);
  if (editWindow_) {
    editWindow_->setTitleStr(title);
  } else {
    editWindow_ = new CustomTittleWindowController(title);
    editViewController_ = new EditChatListViewController();
    editWindow_->setContentViewController(editViewController_);
  }
  if (!editViewController_) return;
  // Mode and data are set at every opening; otherwise a reused window would still show the mode
  // and rows of the last time.
  editViewController_->setEditMode(editMode);
  editViewController_->setData(host_.menuDataSource());
  editWindow_->show();
  // Showing a window that is already visible does not bring it forward, so it is raised and
  // activated as well.
  editWindow_->raise();
  editWindow_->activateWindow();
}
