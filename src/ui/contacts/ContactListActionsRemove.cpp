// The row menu's unfriend and block: the styled question, the request, and the record written
// and announced once the service took it, whether or not the list is still there.
#include "core/api/calls/ContactCalls.h"
#include "core/chatlist/ChatRoomActions.h"
#include "core/foundation/BundleEx.h"
#include "core/foundation/Log.h"
#include "core/foundation/NotificationNames.h"
#include "core/session/LoginManager.h"
#include "platform/DispatchQueue.h"
#include "platform/Format.h"
#include "platform/NotificationCenter.h"
#include "ui/chat/ChatConfirmText.h"
#include "ui/contacts/ContactListActions.h"
#include "ui/contacts/ContactListMenu.h"
#include "ui/contacts/ContactListViewController.h"

using chatlist::ChatRoomActions;
using platform::DispatchQueue;

namespace {

// Both questions share this layout: for a contact named Ann the first line is the localized action
// followed by "Ann". A null contact leaves the name empty instead of being dereferenced.
RichText confirmText(const QString& actionKey, const ContactPtr& contact, const QString& infoKey) {
  return chatconfirm::twoLineConfirm(
      platform::stringWithFormat("%@ %@", foundation::localized(actionKey), contact ? contact->searchKey() : QString()),
      foundation::localized(infoKey));
}

// Hands a reply to the main queue: a failure is shown while the list is there; a success runs
// `succeeded` even when the list is gone.
api::DataCompletion replyHandler(QPointer<ContactListViewController> weakList, const char* what,
                                 std::function<void()> succeeded) {
  // The label is kept as a raw pointer until the reply arrives, so callers must pass a string
  // literal or something else that lives as long, as "unfriend" and "block" do.
  return [weakList, what, succeeded = std::move(succeeded)](const api::ReplyData& data, const api::HttpResponse&,
                                                            const std::optional<platform::Error>& error) {
    const QString failure = ChatRoomActions::requestFailureText(error, data.json);
    if (!failure.isNull()) DLogWarn("contact list: %@ request failed: %@", QString::fromLatin1(what), failure);
    // Success and failure are both handled on the main queue, so the functions passed as succeeded
    // may change records that the interface reads.
    DispatchQueue::main()->async([weakList, failure, succeeded] {
      // Success does not depend on the list: the service has already made the change, and the
      // local record has to follow even if the window was closed meanwhile.
      if (failure.isNull()) {
        succeeded();
      } else if (weakList) {
        weakList->showAlert(failure);
      }
    });
  };
}

// After the record's write: "kConatctDataUpdate" {"updateID"} and, while the list is there, a
// reload.
void announce(QPointer<ContactListViewController> weakList, const std::optional<qint64>& contactId) {
  // The callers are on the record queue at this point, while the notification and the reload
  // belong on the main queue. A contact without an id is announced as -1.
  DispatchQueue::main()->async([weakList, contactId] {
    platform::NotificationCenter::defaultCenter().post(
        foundation::kContactDataUpdateNotification, QVariant(),
        {{QString::fromLatin1(Contact::kUpdateIDKey), QVariant::fromValue(contactId.value_or(-1))}});
    if (weakList) weakList->loadData();
  });
}

}  // namespace

RichText ContactListActions::unfriendConfirmText(const ContactPtr& contact) {
  return confirmText(contactlistmenu::kUnfriendKey, contact, kUnfriendInfoKey);
}

RichText ContactListActions::blockConfirmText(const ContactPtr& contact) {
  return confirmText(contactlistmenu::kBlockKey, contact, kBlockInfoKey);
}

// The bot test decides both the target type and which id is sent, so the two have to be chosen
// together. Only a null contact gives no target.
std::optional<ContactTarget> ContactListActions::blockTarget(const ContactPtr& contact) {
  if (!contact) return std::nullopt;
  if (contact->isBotAccount()) return ContactTarget(ContactTargetTypeBot, contact->serverBusinessAccountID);
  return ContactTarget(ContactTargetTypePerson, contact->userId);
}

// ---- Unfriending ----

void ContactListActions::removeContact(const ContactPtr& contact) {
  if (!contact) return;
  QPointer<ContactListViewController> weakList(&list_);
  list_.showConfirmUseAttributedString(unfriendConfirmText(contact),
                                       [weakList, contact](PopupAlertViewController*, qint32 index) {
                                         // Button 0 is the yes. The captured contact keeps its
                                         // record alive while the question is open, and the
                                         // actions object is reached through the list that owns
                                         // it.
                                         if (weakList && index == 0) weakList->actions().unfriendConfirmed(contact);
                                       });
}

// The contact must not be null here; removeContact has checked it before asking. Nothing local
// changes until the reply reports success, so a failed request leaves the contact a friend.
void ContactListActions::unfriendConfirmed(const ContactPtr& contact) {
  QPointer<ContactListViewController> weakList(&list_);
  LoginManager& login = LoginManager::instance();
  api::DataCompletion completion = replyHandler(weakList, "unfriend", [weakList, contact] {
    // The fields are set before the writes are queued, because updateStatus and updateFriend are
    // called without values and depend on what the record holds.
    contact->status = kUnfriendedStatus;
    contact->isFriend = false;
    // Both writes come before the announcement in the same unit of work, so the reload it triggers
    // does not run between them and show a half-changed contact.
    ChatRoomActions::queue()->async([weakList, contact] {
      contact->updateStatus();
      contact->updateFriend();
      announce(weakList, contact->contactId());
    });
  });
  // Bots and people are removed through different calls, but the reply handling is the same. Only
  // one branch runs, so moving the completion in both is fine.
  if (contact->isBotAccount()) {
    api::ContactCalls::instance().removeBot(contact->accountName, login.loginAccountName(), login.token(),
                                            std::move(completion));
  } else {
    api::ContactCalls::instance().removeContact(contact->accountName, login.loginAccountName(), login.token(),
                                                std::move(completion));
  }
}

// ---- Blocking ----

void ContactListActions::blockContact(const ContactPtr& contact) {
  if (!contact) return;
  QPointer<ContactListViewController> weakList(&list_);
  list_.showConfirmUseAttributedString(blockConfirmText(contact),
                                       [weakList, contact](PopupAlertViewController*, qint32 index) {
                                         if (weakList && index == 0) weakList->actions().blockConfirmed(contact);
                                       });
}

// The path is the same as for unfriending: request, field, queued write, announcement. Blocking
// sets only the block mark and leaves the status and the friend flag alone.
void ContactListActions::blockConfirmed(const ContactPtr& contact) {
  const std::optional<ContactTarget> target = blockTarget(contact);
  if (!target) return;
  QPointer<ContactListViewController> weakList(&list_);
  LoginManager& login = LoginManager::instance();
  // The call takes a list of targets, here with a single one. It identifies the account by user
  // id, unlike the unfriend calls, which send the login account name.
  api::ContactCalls::instance().blockContacts({target->toDictionary()}, login.user_id(), login.token(),
                                              replyHandler(weakList, "block", [weakList, contact] {
                                                contact->isBlock = true;
                                                // The write goes to the same queue as the unfriend
                                                // writes, and the announcement follows it there, so
                                                // a reload comes after the stored mark.
                                                ChatRoomActions::queue()->async([weakList, contact] {
                                                  contact->updateBlock();
                                                  announce(weakList, contact->contactId());
                                                });
                                              }));
}
