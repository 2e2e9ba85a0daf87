#pragma once
// The group chat view's settings menu and header actions: mute, invite, link, group settings,
// favourite, photos, delete all, leave, report, the kanban and its red dot, the contact card,
// closing the view's sub-windows, and the members' read record. Owned by the view; GUI thread
// only: service calls and database work run off it and come back holding the view weakly.
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

#include "core/foundation/NotificationNames.h"
#include "core/foundation/TextKeys.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/BaseMessageViewControllerSpecialItems.h"
#include "ui/chat/ChatHeadMenu.h"
#include "ui/shell/CustomTittleWindowController.h"

class GroupIMViewController;
class QAction;

namespace groupheadmenu {

// Interface-text keys of the menu, in its order.
extern const QString kOpenInWindowKey;
extern const QString kInviteFriendsKey;
extern const QString kGroupSettingsKey;
extern const QString kSecretChatSettingsKey;
inline const QString& kRemoveFavoriteKey = foundation::textkey::kRemoveFromFavorite;
inline const QString& kAddFavoriteKey = foundation::textkey::kAddToFavorite;
extern const QString kMuteOnKey;
extern const QString kMuteOffKey;
extern const QString kCopyLinkKey;
extern const QString kPhotosKey;
extern const QString kDeleteAllChatsKey;
extern const QString kLeaveKey;
extern const QString kReportKey;
// The questions and refusals.
extern const QString kConfirmLeaveKey;
extern const QString kDeleteAllInfoKey;
extern const QString kLeaveRefusedKey;

// Notifications to the main window.
using foundation::kShowKanbanNotification;
inline const QString kShowKanbanRoomIdKey = QString::fromLatin1(chatspecial::kShowKanbanRoomIdKey);
inline const QString& kGroupSettingNotification = foundation::kPopupAnonymousGroupAdminSettingNotification;
using foundation::kShowGalleryNotification;

// The group's "member_admin_level" bit that lets members of an anonymous group invite by link.
inline constexpr qint64 kMemberInviteBit = 0x10;
// The settings window's page the menu opens.
inline constexpr int kSettingsPreIndex = 1;
// The service's leave answers that mean the account is out of the group: left, or not (any
// longer) a member. 31 is a refusal (no permission, or an owner who must hand over first).
inline constexpr qint64 kLeaveRefusedStatus = 31;
bool leaveStatusMeansLeft(qint64 status);

}  // namespace groupheadmenu

class GroupHeadMenu {
 public:
  explicit GroupHeadMenu(GroupIMViewController& view) : vc_(view) {}

  // The settings button: the menu pops up at the pointer (nothing while the account is only
  // invited).
  void onHeadViewSettingButton();
  // Every item in display order, owned by `owner`; built anew on every press.
  QList<QAction*> createMenuItems(QObject* owner);
  QMenu* settingMenuForTesting() const { return settingMenu_; }

  // Muting is this device's own: the flag is stored and the room announced as changed.
  void onMenuMuteButton();
  // An anonymous group's invitation link to targets the user chooses.
  void onMenuInviteButton();
  // The invitation text with its link as plain text, when every link in it may be opened.
  void onMenuCopyLinkButton();
  void onMenuGroupAdminButton();
  // Asked of the service first; only its yes changes the flag.
  void onFavoriteButton();
  // The group's media gallery.
  void onGalleryButton();
  // Asks, then hides every message of the group here and tells the account's other devices.
  void onMenuDeleteAllChatsButton();
  // An owner of a group with others in it hands it over first; otherwise asks, then leaves.
  void onMenuLeaveButton();
  void onReportButton();

  // The group's kanban.
  void openKanbn();
  // The header's kanban dot (never for a group whose kanban is barred).
  void onBadgeUpdate();
  // Contact cards into the group.
  void onContactInfoButton();
  void closeAllSubWindow();

  // The members' read record, read off the GUI thread into the view's groupRead; the newest read
  // wins.
  void loadGroupRead();
  // "NOTIFICATION_GROUP_READ_UPDATE" {"groupID"}: reloads for this group only.
  void handleGroupReadUpdate(const platform::Notification& notification);

  CustomTittleWindowController* illegalReportWindowViewController() const { return reportWindow_; }

 private:
  QList<chathead::Entry> entries();
  void leaveConfirmed();
  void deleteAllChatsConfirmed();
  QString roomIdText() const;

  GroupIMViewController& vc_;
  QPointer<QMenu> settingMenu_;
  QPointer<CustomTittleWindowController> reportWindow_;
  QPointer<QWidget> reportContent_;
  quint64 groupReadGeneration_ = 0;
};
