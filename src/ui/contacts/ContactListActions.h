#pragma once
// What the contact list's row menu does: opens a chat in a window of its own (making the
// one-to-one room first when there is none), opens a room's settings, adds to or removes from
// favourites, hands a contact to the edit window, unfriends, blocks, and leaves a group (an owner
// of a group with other members appoints a new owner first, who takes it over as the account
// leaves).
//
// One per list, owned by it. Every request holds the list weakly: once the list is gone nothing
// is shown; a favourite reply then changes nothing, while unfriend, block and leave replies still
// write the records and post their notifications. Replies of the favourite, unfriend and block
// requests become one message each (ChatRoomActions::requestFailureText). Main thread only:
// requests run on the service client, record work on the chat-list actions' queue, and every
// answer comes back on the main queue.
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "core/contacts/ContactTarget.h"
#include "ui/cells/RichText.h"
#include "ui/contacts/ContactListData.h"
#include "ui/forward/ChooseContactViewController.h"

class ContactListViewController;

class ContactListActions {
 public:
  // Texts of the confirms and windows (keys of the language tables).
  static inline const QString kUnfriendInfoKey =
      QStringLiteral("After unfriending, you can still send messages and invite the other party to be friends again");
  static inline const QString kBlockInfoKey = QStringLiteral("block_action_alert");
  static inline const QString kConfirmLeaveKey = QStringLiteral("confirm_leave_group");
  static inline const QString kAppointOwnerKey = QStringLiteral("You must appoint a new owner before you can leave");
  static inline const QString kDesignateOwnerKey = QStringLiteral("Designate a owner");
  // The status an unfriended contact keeps.
  static constexpr qint64 kUnfriendedStatus = 3;
  // The settings window's first page.
  static constexpr int kSettingsPageIndex = 1;

  explicit ContactListActions(ContactListViewController& list);
  ~ContactListActions();

  // The chat of a contact (its one-to-one room, type 3 for a bot, made when missing) or of a
  // group, in a window of its own.
  void openInWindow(const contactlist::Item& item);
  // The room settings window on its first page, for a contact or a group.
  void openChatroomSetting(const ContactPtr& contact);
  void openGroupSetting(const GroupInfoPtr& group);

  // Flips the favourite mark: the service first, then the record and a reload.
  void updateFavorite(const contactlist::Item& item);
  // Sends the change; `completion` (main queue, only while the list is there) tells whether the
  // service took it, after showing the failure text. Nothing is sent and `completion` is never
  // called for an object without a target, or when the request cannot be sent (no token).
  using FavoriteCompletion = std::function<void(bool success)>;
  void updateFavoriteToServer(bool isFavorite, const contactlist::Item& item, FavoriteCompletion completion);
  // The favourite request's target: a bot by its business id, the hideout by the account's own
  // user id, a person by user id, a group by group id; nullopt for a null record.
  static std::optional<ContactTarget> favoriteTarget(const contactlist::Item& item);
  // The block request's target: a bot by its business id, anyone else by user id.
  static std::optional<ContactTarget> blockTarget(const ContactPtr& contact);

  // The edit window (the list's hook) for the contact.
  void editContact(const ContactPtr& contact);

  // Unfriend and block: a styled yes/no question first; yes sends the request.
  void removeContact(const ContactPtr& contact);
  void blockContact(const ContactPtr& contact);
  // Their questions: "<Unfriend|block> <name>" large and dark, then the explanation below it.
  static RichText unfriendConfirmText(const ContactPtr& contact);
  static RichText blockConfirmText(const ContactPtr& contact);

  // Leave: the appoint-owner question for an owner of a group with other members, else the leave
  // question; yes leaves.
  void leaveGroup(const GroupInfoPtr& group);
  void showRootLeaveAlert(const GroupInfoPtr& group);
  // The owner chooser: every member but the owner; the first chosen member takes the group over.
  void showTransferRoot(const GroupInfoPtr& group);
  // The chooser the list holds (null before the first hand-over or after its window closed).
  ChooseContactViewController* transferChooser() const { return transferChooser_; }

 private:
  void unfriendConfirmed(const ContactPtr& contact);
  void blockConfirmed(const ContactPtr& contact);

  ContactListViewController& list_;
  QPointer<ChooseContactViewController> transferChooser_;
};
