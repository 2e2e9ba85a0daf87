#pragma once
// Work of the contact tab built elsewhere: the list calls each hook at its moment; an unset hook
// is logged and does nothing. Registered once at start on the GUI thread.
#include <QList>
#include <functional>

#include "core/rooms/Contact.h"

class ContactListViewController;

namespace contactlistlater {

struct Later {
  // The suggested friends as they come (SuggestedFriendManager::getSuggestedFriendList). Called on
  // the list's loader queue during every load; unset: no suggested friends.
  std::function<QList<ContactPtr>()> getSuggestedFriendList;
  // The row menu's "item_contact_edit": the contact-edit window for the row's contact, made by
  // the list on first use and reused until it closes. Unset: logged, nothing opens.
  std::function<void(ContactListViewController&, const ContactPtr&)> editContact;
};

void setLater(Later later);
// A copy of the registered hooks.
Later later();

}  // namespace contactlistlater
