#pragma once
// Work of the contact tab built elsewhere: the list calls each hook at its moment; an unset hook
// is logged and does nothing. Registered once at start on the GUI thread.
#include <QList>
#include <QPoint>
#include <functional>

#include "core/rooms/Contact.h"

class ContactListViewController;

namespace contactlistlater {

struct Later {
  // The suggested friends as they come (SuggestedFriendManager::getSuggestedFriendList). Called on
  // the list's loader queue during every load; unset: no suggested friends.
  std::function<QList<ContactPtr>()> getSuggestedFriendList;
  // A right click on the table at a row (-1: below the last row), with the screen position: the
  // row's context menu and its actions.
  std::function<void(ContactListViewController&, int row, const QPoint& globalPos)> tableViewRightClick;
};

void setLater(Later later);
// A copy of the registered hooks.
Later later();

}  // namespace contactlistlater
