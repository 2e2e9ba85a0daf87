// The row menu's window, settings, favourite and edit actions.
#include "ui/contacts/ContactListActions.h"

#include "core/api/calls/ContactCalls.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/database/DataBaseManager.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/rooms/ChatRoom.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/NotificationCenter.h"
#include "ui/contacts/ContactListLater.h"
#include "ui/contacts/ContactListViewController.h"

using chatlist::ChatRoomActions;
using platform::DispatchQueue;

// The list is kept as a plain reference, so anything that runs later has to go through a QPointer
// to the list instead of list_ or this object.
ContactListActions::ContactListActions(ContactListViewController& list) : list_(list) {}

ContactListActions::~ContactListActions() = default;

// ---- Open in a window ----

void ContactListActions::openInWindow(const contactlist::Item& item) {
  // A group ends here, null or not, so std::get below is not reached with a group and cannot throw
  // for one. Groups need no lookup, since the row is made from the group record itself.
  if (const auto* group = std::get_if<GroupInfoPtr>(&item)) {
    if (*group) Q_EMIT list_.openInNewWindow(chatlist::ChatListRow(*group), false);
    return;
  }
  const ContactPtr contact = std::get<ContactPtr>(item);
  if (!contact) return;
  // A bot talks in a business room.
  const qint64 type = contact->isBotAccount() ? ChatRoom::kTypeBusiness : ChatRoom::kTypePerson;
  // The id and account name are copied out here, so the work on the other queue does not touch the
  // contact record.
  const std::optional<qint64> contactId = contact->contactId();
  const QString accountName = contact->accountName;
  QPointer<ContactListViewController> weakList(&list_);
  ChatRoomActions::queue()->async([weakList, contactId, type, accountName] {
    ChatRoomPtr room;
    // Looked up and made in one unit of work, so two quick clicks never make two rooms.
    if (const auto queue = DataBaseManager::instance().getDBQueue()) {
      // The block fills room by reference and the check after it reads the result at once, so this
      // relies on inDatabase running the block before it returns. The room is looked up by contact
      // id but created from the account name.
      queue->inDatabase([&](database::Connection& db) {
        room = ChatRoom::readByContactID(contactId, type, db);
        if (!room) room = ChatRoom::initWithAccount(accountName, type, db);
      });
    }
    // This catches three cases: no database queue, a room that could be neither read nor made, and
    // a room without an id.
    if (!room || !room->chatRoomId()) {
      DLogWarn("contact list: no room for %@", accountName);
      return;
    }
    // The list is a widget, so the weak pointer is tested and the signal emitted on the main
    // queue, where the list cannot vanish between the two.
    DispatchQueue::main()->async([weakList, room] {
      if (weakList) Q_EMIT weakList->openInNewWindow(chatlist::ChatListRow(room), false);
    });
  });
}

// ---- Settings ----

void ContactListActions::openChatroomSetting(const ContactPtr& contact) {
  if (!contact) return;
  // Contacts and groups use the same notification and keys; the two posts differ only in the type
  // wrapped under "roomInfo".
  platform::NotificationCenter::defaultCenter().post(
      foundation::kPopupAnonymousGroupAdminSettingNotification, QVariant(),
      {{QStringLiteral("roomInfo"), QVariant::fromValue(contact)}, {QStringLiteral("preIndex"), kSettingsPageIndex}});
}

void ContactListActions::openGroupSetting(const GroupInfoPtr& group) {
  if (!group) return;
  platform::NotificationCenter::defaultCenter().post(
      foundation::kPopupAnonymousGroupAdminSettingNotification, QVariant(),
      {{QStringLiteral("roomInfo"), QVariant::fromValue(group)}, {QStringLiteral("preIndex"), kSettingsPageIndex}});
}

// ---- Favourites ----

std::optional<ContactTarget> ContactListActions::favoriteTarget(const contactlist::Item& item) {
  if (const auto* contact = std::get_if<ContactPtr>(&item)) return ContactTarget::targetWithContact(*contact);
  if (const auto* group = std::get_if<GroupInfoPtr>(&item)) return ContactTarget::targetWithGroup(*group);
  return std::nullopt;
}

void ContactListActions::updateFavorite(const contactlist::Item& item) {
  if (contactlist::itemIsNull(item)) return;
  // The visit builds the object from whichever pointer the item holds; the null check above has to
  // come first.
  const ChatRoomActions::FavoriteObject object =
      std::visit([](const auto& record) { return ChatRoomActions::FavoriteObject(record); }, item);
  // The new value is worked out once, at the click, and used for both the request and the local
  // write. A marked item gives false here, and a change of the mark while the request is under way
  // cannot make the two disagree.
  const bool isFavorite = !ChatRoomActions::favoriteOf(object);
  QPointer<ContactListViewController> weakList(&list_);
  // The record is written only after the service agreed, so a failed request leaves the local mark
  // alone. The list is tested again in the inner callback because it may close during that write.
  updateFavoriteToServer(isFavorite, item, [weakList, object, isFavorite](bool success) {
    if (!success) return;
    ChatRoomActions::setFavorite(object, isFavorite, [weakList] {
      if (weakList) weakList->loadData();
    });
  });
}

void ContactListActions::updateFavoriteToServer(bool isFavorite, const contactlist::Item& item,
                                                FavoriteCompletion completion) {
  const std::optional<ContactTarget> target = favoriteTarget(item);
  if (!target) return;
  QPointer<ContactListViewController> weakList(&list_);
  const QVariantMap targetForm = target->toDictionary();
  LoginManager& login = LoginManager::instance();
  api::ContactCalls::instance().changeFavoriteContacts(
      {targetForm}, isFavorite, login.user_id(), login.token(),
      [weakList, completion = std::move(completion)](const api::ReplyData& data, const api::HttpResponse&,
                                                     const std::optional<platform::Error>& error) {
        // A null string means success. The tests use isNull and not isEmpty, so an empty but
        // non-null text still counts as a failure.
        const QString failure = ChatRoomActions::requestFailureText(error, data.json);
        if (!failure.isNull()) DLogWarn("contact list: favourite request failed: %@", failure);
        // The failure text is worked out where the reply arrives; the alert and the completion
        // wait for the main queue, in that order.
        DispatchQueue::main()->async([weakList, completion, failure] {
          // A reply for a list that is gone changes nothing.
          if (!weakList) return;
          if (!failure.isNull()) weakList->showAlert(failure);
          if (completion) completion(failure.isNull());
        });
      });
}

// ---- Editing ----

void ContactListActions::editContact(const ContactPtr& contact) {
  if (!contact) return;
  // The hook is copied out, so the test and the call use the same function. With none registered,
  // the action only logs.
  const auto hook = contactlistlater::later().editContact;
  if (!hook) {
    DLogDebug("contact list: no contact-edit window registered");
    return;
  }
  hook(list_, contact);
}
